#pragma once
// ODBC connect strings as attribute lists, read by the engine's one reader of connect strings
// (motor::paresDaConexao): "KEY=value" items separated by ";", a value in braces taken whole
// (";" and "=" inside it included, "}}" standing for one "}"). The text comes from the
// front-end file, which anybody may have edited, so every input must be survivable: fuzzed.

#include <QString>
#include <vector>

namespace vvz {

struct AtributoConexao {
    QString chave;  ///< as written, spaces around it dropped
    QString valor;  ///< braces removed
};

/// The attributes in the order written. A part without "=" (the leading "ODBC" of a linked
/// table's connect string) is not an attribute.
std::vector<AtributoConexao> fAtributosConexao(const QString& conexao);

/// The value of the attribute whose key is exactly that one (case ignored, as the driver
/// manager reads keys; "SERVER" is not "MYSERVER"); "" when there is none. A connect string
/// that repeats a key never connects (the engine refuses it), so the first is the only one.
QString fValorConexao(const QString& conexao, const QString& chave);

/// What a removed secret shows as.
inline constexpr const char* kSenhaMascarada = "****";

/// The text with the value of every password item masked as "****", read as the items of a
/// connect string: a key "PWD" or "PASSWORD" (any case), alone or as the last word before the
/// "=" in a sentence, braced or not. Nothing else changes: the text reads as the same items,
/// and a password's text elsewhere (a file named like it) stays.
QString fSemSenhas(const QString& texto);

}  // namespace vvz
