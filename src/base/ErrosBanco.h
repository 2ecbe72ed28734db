#pragma once
// The database error numbers that the suite's data-access layer tells apart, in the numbering
// of the old engine (and, for the server's own failures, of the server), and the classes its
// error treatment sorts them into.

#include <algorithm>
#include <array>

namespace vvz::erros {

inline constexpr long kChaveDuplicadaBanco = 3022;  ///< duplicate value in an index or key
inline constexpr long kBancoNaoEncontrado = 3024;   ///< the database file is not there
inline constexpr long kSenhaBancoInvalida = 3031;   ///< not a valid password
inline constexpr long kErroAcessoBanco = 3043;      ///< disk or network error
inline constexpr long kBancoPrecisaReparo = 3049;   ///< the file is damaged
inline constexpr long kChamadaOdbcFalhou = 3146;   ///< ODBC call failed: the detail is the server's
inline constexpr long kConexaoOdbcPerdida = 3151;  ///< ODBC connection failed
inline constexpr long kFormatoBancoInvalido = 3343;  ///< unrecognised database format
inline constexpr long kBancoAbertoExclusivo = 3356;  ///< opened exclusively by another user
inline constexpr long kVitimaDeadlock = 1205;  ///< the server chose this work as deadlock victim
inline constexpr long kChaveDuplicadaUnica = 2601;  ///< duplicate key in a unique index (server)
inline constexpr long kConexaoRompida = 10054;      ///< the server's connection was reset

/// Locked or busy: worth asking the operator whether to repeat.
inline constexpr std::array<long, 13> kBloqueioOuOcupado = {
    3008, 3046, 3072, 3158, 3186, 3187, 3188, 3189, 3197, 3218, 3260, 3261, 3263};

inline constexpr bool fBloqueioOuOcupado(long numero) {
    return std::find(kBloqueioOuOcupado.begin(), kBloqueioOuOcupado.end(), numero) !=
           kBloqueioOuOcupado.end();
}

/// A database that someone else holds, as a schema change meets it: the old engine's three
/// numbers and the file engine's lock failure.
inline constexpr bool fBancoOcupadoNaEstrutura(long numero) {
    return numero == 3211 || numero == 3262 || numero == 3218 || numero == 3260;
}

/// The server connection is gone: the program cannot go on.
inline constexpr bool fConexaoPerdida(long numero) {
    return numero == kConexaoOdbcPerdida || numero == kConexaoRompida;
}

}  // namespace vvz::erros
