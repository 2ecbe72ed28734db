// Any SQL text through the front-end's lexer, and any text as an ODBC connect string: the
// symbols lie inside the text in order without overlapping, a table definition's primary key
// name comes from a definition that names a key, and leaving the password out of a connect
// string leaves no password item behind.

#include "Verificar.h"
#include "engine/LexicoSql.h"
#include "engine/Odbc.h"

#include <cstddef>
#include <cstdint>

using vvz::fuzz::verificar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto =
        QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));

    qsizetype fim = 0;
    for (const vvz::motor::SimboloSql& s : vvz::motor::fSimbolosSql(texto)) {
        verificar(s.inicio >= fim && s.tamanho > 0 && s.inicio + s.tamanho <= texto.size());
        fim = s.inicio + s.tamanho;
    }

    const QString chave = vvz::motor::fNomeDaChavePrimaria(texto);
    verificar(chave.isEmpty() ||
              (texto.contains(QStringLiteral("CONSTRAINT"), Qt::CaseInsensitive) &&
               texto.contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)));

    for (const vvz::motor::ParConexao& par : vvz::motor::paresDaConexao(texto))
        verificar(texto.contains(par.texto));
    const QString semSenha = vvz::motor::conexaoSemSenha(texto);
    for (const vvz::motor::ParConexao& par : vvz::motor::paresDaConexao(semSenha))
        verificar(par.chave.compare(QStringLiteral("PWD"), Qt::CaseInsensitive) != 0 &&
                  par.chave.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) != 0);
    return 0;
}
