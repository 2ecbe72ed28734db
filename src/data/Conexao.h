#pragma once
// ODBC connect strings as attribute lists: "KEY=value" pairs separated by ";", a value in braces
// taken whole (";" and "=" inside it included, "}}" standing for one "}"). The text comes from
// the front-end file, which anybody may have edited, so every input must be survivable: fuzzed.

#include <QString>
#include <QStringList>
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
/// manager reads keys; "SERVER" is not "MYSERVER"); "" when there is none.
QString fValorConexao(const QString& conexao, const QString& chave);

/// The text with every password attribute ("PWD=" or "PASSWORD=", any case, braced or not,
/// with the ";" before it) and every occurrence of the passwords given removed, so that no
/// logged or shown text carries one.
QString fSemSenhas(const QString& texto, const QStringList& senhas = {});

}  // namespace vvz
