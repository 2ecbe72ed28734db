#pragma once
// The main window as its tests open it: over an AplicacaoDeTeste's start folder, started up as
// the program starts it, its controls found by name.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "app/gui/Principal.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <memory>

namespace vvz::teste {

struct PrincipalDeTeste : AplicacaoDeTeste {
    /// Starts the window up on the start folder and shows it; a failed start-up fails the test.
    void abrirPrincipal() {
        principal = std::make_unique<Principal>(app);
        ASSERT_TRUE(principal->carregar());
        principal->show();
    }

    template <typename T>
    T* controle(const char* nome) {
        auto* w = principal->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }

    /// A Magnus installation in that folder of the start folder, with a real executable of
    /// version 11.01.0123; its path.
    QString loja(const QString& nome) {
        QDir(dir.path()).mkpath(nome);
        const QString pasta = dir.filePath(nome);
        QFile::copy(caminhoDeDados(QStringLiteral("pe/normal32.exe")),
                    pasta + QStringLiteral("/TALVO.EXE"));
        return pasta;
    }

    std::unique_ptr<Principal> principal;
};

}  // namespace vvz::teste
