#include "PainelBackups.h"

#include "Aplicacao.h"
#include "Programas.h"
#include "Regras.h"
#include "platform/Plataforma.h"
#include "update/Utilitarios.h"

namespace vvz {

namespace {

int programaDoExecutavel(const QString& nome) {
    const QString n = nome.toUpper();
    for (const Programa& p : programas())
        if (p.executavel == n) return p.numero;
    return -1;
}

}  // namespace

void pCarregarBackups(Aplicacao& app) {
    Ambiente& amb = app.ambiente();
    Estado& e = amb.estado;
    ModeloArvore& arvore = app.tvBackups();
    amb.interacao.ponteiroOcupado(true);
    Q_EMIT arvore.visibilidadePedida(false);
    arvore.limpar();
    auto terminar = [&] {
        Q_EMIT arvore.visibilidadePedida(true);
        amb.interacao.ponteiroOcupado(false);
    };

    const QChar sep = QLatin1Char(plataforma::separador());
    int numeroPasta = -1;
    QStringList pastas = fListarPastas(e.PastaBackups);
    // From the last to the first: the highest version on top.
    for (auto it = pastas.crbegin(); it != pastas.crend(); ++it) {
        const QString& pasta = *it;
        const QStringList arquivos = fListarArquivos(pasta, QStringLiteral("*.EXE"));
        const QString versao = pasta.right(7);
        if (arquivos.isEmpty() || !versao.startsWith(QStringLiteral("11"))) continue;
        ++numeroPasta;
        const QString chavePasta = QStringLiteral("P%1").arg(numeroPasta, 2, 10, QLatin1Char('0'));
        ModeloArvore::No* noPasta = arvore.adicionar(
            {}, chavePasta, QStringLiteral("Versão ") + fFormatarVersao(versao), 6);
        if (!noPasta) {
            terminar();
            amb.interacao.mensagem(
                fTextoErro({35602, QStringLiteral("A chave não é única na coleção")}), Icone::aviso,
                Botoes::ok);
            return;
        }
        arvore.definirTag(noPasta, pasta.right(6));
        for (int numeroArquivo = 0; numeroArquivo < arquivos.size(); ++numeroArquivo) {
            const QString& nome = arquivos[numeroArquivo];
            const int programa = programaDoExecutavel(nome);
            if (programa < 0 || !e.ProgramaComLocal[static_cast<std::size_t>(programa)]) continue;
            const QString chave = QStringLiteral("F%1%2")
                                      .arg(numeroPasta, 2, 10, QLatin1Char('0'))
                                      .arg(numeroArquivo, 2, 10, QLatin1Char('0'));
            ModeloArvore::No* no = arvore.adicionar(
                chavePasta, chave, programas()[static_cast<std::size_t>(programa)].nome,
                programa + 1);
            arvore.definirTag(no, pasta + (pasta.endsWith(sep) ? QString() : QString(sep)) + nome);
        }
    }
    pHabilitarRestaurar(app);
    terminar();
}

}  // namespace vvz
