#pragma once
// Errors from core code: a number and a description, turned into the operator's message by the
// routine that owns the window. The database engine reports its failures in the same shape.

#include <QString>
#include <optional>
#include <system_error>

namespace vvz {

struct Erro {
    long numero = 0;
    QString descricao;

    bool ocorreu() const { return numero != 0; }
    explicit operator bool() const { return ocorreu(); }
};

/// The numbers of the errors that core code raises itself, in the numbering the operator knows
/// from the old runtime and data-access libraries.
namespace erros {
inline constexpr long kChamadaInvalida = 5;           ///< invalid procedure call or argument
inline constexpr long kEstouro = 6;                   ///< a number too large for its type
inline constexpr long kSubscritoForaDoIntervalo = 9;  ///< a field or item that is not there
inline constexpr long kTiposIncompativeis = 13;       ///< a text that is not a number
inline constexpr long kAcessoAoCaminho = 75;          ///< path/file access error
inline constexpr long kCaminhoNaoEncontrado = 76;
inline constexpr long kArgumentoInvalido = 3001;
inline constexpr long kSemRegistroAtual = 3021;  ///< BOF or EOF, or the record was deleted
inline constexpr long kConexaoInutilizavel = 3709;
inline constexpr long kChaveNaoUnica = 35602;    ///< a tree key used twice
inline constexpr long kErroGeral = -2147467259;  ///< the data-access library's general failure
}  // namespace erros

/// The error of a tree key that is already used.
Erro erroChaveNaoUnica();

/// "Ocorreu o erro N - description!", or with " - Linha: L" instead of "!" when the routine
/// numbers its statements (any L, 0 included); a caller's own sentence, when given, comes first
/// on a line of its own.
QString fTextoErro(const Erro& erro, std::optional<int> linha = std::nullopt,
                   const QString& frase = {});

/// A file-system failure as the numbered error the operator sees (75: path/file access error,
/// 76: path not found), naming the path and the system's own reason.
Erro erroDeArquivo(const std::error_code& codigo, const QString& caminho);

}  // namespace vvz
