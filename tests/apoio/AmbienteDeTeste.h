#pragma once
// What the in-process tests of the panes and runs work with: a temporary start folder, the
// operator and the clock as tests play them, the environment made of them, and the theme's and
// the data layer's state, fresh for the test and gone with it.

#include "InteracaoTeste.h"
#include "RelogioTeste.h"
#include "app/Aplicacao.h"
#include "base/Ambiente.h"
#include "data/EstadoCamada.h"
#include "ui/Temas.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace vvz::teste {

struct AmbienteDeTeste {
    // A name of our own: the default one is named after the test executable, and a name such
    // as teste_cookies would put "COOKIES" in every path under it.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vvz-XXXXXX")};
    InteracaoTeste interacao;
    RelogioTeste relogio;
    Ambiente amb{interacao, relogio};
    // After the environment, which the layer's shared instance holds on to.
    ui::EstadoTema estadoTema;
    EstadoCamada estadoCamada;

    QString em(const QString& nome) const { return dir.filePath(nome); }
};

/// The same with the program's core over it: the three panes, the shared state, the runs.
struct AplicacaoDeTeste : AmbienteDeTeste {
    Aplicacao app{amb};
};

}  // namespace vvz::teste
