#include "PainelBackups.h"

#include "Aplicacao.h"
#include "base/Caminhos.h"
#include "base/Nos.h"
#include "base/Programas.h"
#include "base/Versoes.h"
#include "update/Utilitarios.h"

namespace vvz {

void pCarregarBackups(Aplicacao& app) {
    Ambiente& amb = app.ambiente();
    Estado& e = amb.estado;
    ModeloArvore& arvore = app.tvBackups();
    // Its end, whichever way the fill ends, sets the run buttons by what the panes then hold.
    const Aplicacao::Ocupacao ocupacao(app);
    amb.interacao.ponteiroOcupado(true);
    Q_EMIT arvore.visibilidadePedida(false);
    arvore.limpar();
    auto terminar = [&] {
        Q_EMIT arvore.visibilidadePedida(true);
        amb.interacao.ponteiroOcupado(false);
    };

    int numeroPasta = -1;
    QStringList pastas = fListarPastas(e.PastaBackups);
    // From the last to the first: the highest version on top.
    for (auto it = pastas.crbegin(); it != pastas.crend(); ++it) {
        const QString& pasta = *it;
        const QStringList arquivos = fListarArquivos(pasta, QStringLiteral("*.EXE"));
        const QString versao = pasta.right(7);
        if (arquivos.isEmpty() || !versao.startsWith(QStringLiteral("11"))) continue;
        ++numeroPasta;
        const QString chavePasta = chavePastaBackup(numeroPasta);
        ModeloArvore::No* noPasta =
            arvore.adicionar({}, chavePasta, QStringLiteral("Versão ") + fFormatarVersao(versao),
                             imagens::kVersaoBackup);
        if (!noPasta) {
            terminar();
            amb.interacao.mensagem(fTextoErro(erroChaveNaoUnica()), Icone::aviso, Botoes::ok);
            return;
        }
        arvore.definirTag(noPasta, pasta.right(6));
        for (int numeroArquivo = 0; numeroArquivo < arquivos.size(); ++numeroArquivo) {
            const QString& nome = arquivos[numeroArquivo];
            const Programa* programa = programaDoExecutavel(nome);
            if (!programa || !e.ProgramaComLocal[static_cast<std::size_t>(programa->numero)])
                continue;
            ModeloArvore::No* no =
                arvore.adicionar(chavePasta, chaveArquivoBackup(numeroPasta, numeroArquivo),
                                 programa->nome, imagemDoPrograma(programa->numero));
            arvore.definirTag(no, juntarCaminho(pasta, nome));
        }
    }
    terminar();
}

}  // namespace vvz
