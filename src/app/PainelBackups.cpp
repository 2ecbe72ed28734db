#include "PainelBackups.h"

#include "Aplicacao.h"
#include "base/Caminhos.h"
#include "base/Nos.h"
#include "base/Programas.h"
#include "base/Versoes.h"
#include "update/Utilitarios.h"

#include <algorithm>
#include <vector>

namespace vvz {

namespace {

/// A version folder that the pane lists, with the executables it holds.
struct PastaListada {
    QString caminho;
    PastaBackup pasta;
    QStringList arquivos;
};

/// The version folders named as the update names them, of major 11 or of executables without a
/// version, that hold executables: the highest version first, and of one version the first
/// copy first.
std::vector<PastaListada> pastasListadas(const QString& pastaBackups) {
    std::vector<PastaListada> listadas;
    for (const QString& caminho : fListarPastas(pastaBackups)) {
        const std::optional<PastaBackup> pasta =
            fLerPastaBackup(caminho.section(separadorCaminho(), -1));
        if (!pasta || !(pasta->codigo.isEmpty() || pasta->codigo.startsWith(QStringLiteral("11"))))
            continue;
        const QStringList arquivos = fListarArquivos(caminho, QStringLiteral("*.EXE"));
        if (!arquivos.isEmpty()) listadas.push_back({caminho, *pasta, arquivos});
    }
    std::stable_sort(listadas.begin(), listadas.end(),
                     [](const PastaListada& a, const PastaListada& b) {
                         if (a.pasta.codigo != b.pasta.codigo)
                             return a.pasta.codigo > b.pasta.codigo;
                         return a.pasta.copia < b.pasta.copia;
                     });
    return listadas;
}

/// "Versão 11.01.123", or "Sem versão"; a further copy of a version adds its number: " (2)".
QString textoDaPasta(const PastaBackup& pasta) {
    QString texto = pasta.codigo.isEmpty()
                        ? QStringLiteral("Sem versão")
                        : QStringLiteral("Versão ") + fFormatarVersao(pasta.codigo);
    if (pasta.copia > 1) texto += QStringLiteral(" (%1)").arg(pasta.copia);
    return texto;
}

}  // namespace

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

    const std::vector<PastaListada> pastas = pastasListadas(e.PastaBackups);
    // The numbers in the keys are as wide as the pane needs, so that no two keys meet.
    const int larguraPasta = fLarguraDosNumeros(static_cast<int>(pastas.size()));
    for (int numeroPasta = 0; numeroPasta < static_cast<int>(pastas.size()); ++numeroPasta) {
        const PastaListada& pasta = pastas[static_cast<std::size_t>(numeroPasta)];
        const QString chavePasta = chavePastaBackup(numeroPasta, larguraPasta);
        ModeloArvore::No* noPasta =
            arvore.adicionar({}, chavePasta, textoDaPasta(pasta.pasta), imagens::kVersaoBackup);
        if (!noPasta) {
            terminar();
            amb.interacao.mensagem(fTextoErro(erroChaveNaoUnica()), Icone::aviso, Botoes::ok);
            return;
        }
        arvore.definirTag(noPasta, pasta.pasta.codigo.right(6));
        const int larguraArquivo = fLarguraDosNumeros(static_cast<int>(pasta.arquivos.size()));
        for (int numeroArquivo = 0; numeroArquivo < pasta.arquivos.size(); ++numeroArquivo) {
            const QString& nome = pasta.arquivos[numeroArquivo];
            const Programa* programa = programaDoExecutavel(nome);
            if (!programa || !e.ProgramaComLocal[static_cast<std::size_t>(programa->numero)])
                continue;
            ModeloArvore::No* no = arvore.adicionar(
                chavePasta,
                chaveArquivoBackup(numeroPasta, numeroArquivo, larguraPasta, larguraArquivo),
                programa->nome, imagemDoPrograma(programa->numero));
            arvore.definirTag(no, juntarCaminho(pasta.caminho, nome));
        }
    }
    terminar();
}

}  // namespace vvz
