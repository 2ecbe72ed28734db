/*
 * Builds error values and the operator's message text for core code.
 */
#include "Erro.h"

namespace vvz {

Erro erroChaveNaoUnica() {
    return {erros::kChaveNaoUnica, QStringLiteral("A chave não é única na coleção")};
}

QString fTextoErro(const Erro& erro, std::optional<int> linha, const QString& frase) {
    QString texto = QStringLiteral("Ocorreu o erro %1 - %2").arg(erro.numero).arg(erro.descricao);
    texto += linha ? QStringLiteral(" - Linha: %1").arg(*linha) : QStringLiteral("!");
    return frase.isEmpty() ? texto : frase + QStringLiteral("\r\n") + texto;
}

Erro erroDeArquivo(const std::error_code& codigo, const QString& caminho) {
    // A missing entry or a non-folder in the path counts as 76, and every other code becomes 75.
    const bool naoEncontrado =
        codigo == std::errc::no_such_file_or_directory || codigo == std::errc::not_a_directory;
    Erro erro;
    erro.numero = naoEncontrado ? erros::kCaminhoNaoEncontrado : erros::kAcessoAoCaminho;
    erro.descricao =
        (naoEncontrado ? QStringLiteral("Caminho não encontrado")
                       : QStringLiteral("Erro de acesso ao caminho/arquivo")) +
        QStringLiteral(" (%1: %2)").arg(caminho, QString::fromLocal8Bit(codigo.message().c_str()));
    return erro;
}

}  // namespace vvz
