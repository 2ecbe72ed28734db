/*
 * File and folder checks over the platform layer. The file test lets the window process pending
 * messages first, and deletion retries until it works or the time limit runs out.
 */
#include "Disco.h"

#include "base/Espera.h"
#include "platform/Plataforma.h"

namespace vvz {

namespace plat = plataforma;

namespace {

std::string nativo(const QString& caminho) {
    return caminho.toStdString();
}

}  // namespace

bool fExistePasta(const QString& caminho) {
    return plat::existePasta(nativo(caminho));
}

bool fExisteArquivo(Ambiente& amb, const QString& caminho) {
    // The deletion loop calls this on every try, so the window keeps processing messages while it
    // waits.
    amb.interacao.processarMensagens();
    return plat::abreParaLeitura(nativo(caminho));
}

void pExcluirArquivo(Ambiente& amb, const QString& caminho) {
    const double inicio = amb.relogio.segundos();
    // Stops once the file can no longer be opened for reading, or after kTempoExclusao seconds
    // (15). A file still present when time runs out is left without any error.
    while (fExisteArquivo(amb, caminho) && amb.relogio.segundos() - inicio < kTempoExclusao) {
        plat::tornarNormal(nativo(caminho));
        amb.interacao.processarMensagens();
        if (plat::excluir(nativo(caminho))) break;
        // A short pause between tries instead of spinning the processor for 15 seconds.
        pEsperar(amb, kIntervaloExclusao);
    }
}

Erro pCriarPasta(const QString& caminho) {
    if (fExistePasta(caminho)) return {};
    const std::error_code codigo = plat::criarPasta(nativo(caminho));
    if (!codigo) return {};
    return erroDeArquivo(codigo, caminho);
}

}  // namespace vvz
