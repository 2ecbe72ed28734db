#pragma once
// A small lexer of SQL text, enough to find the names a statement uses without being fooled by
// quotes or comments: the front-end reads it to send a statement on linked tables to their
// server with the linked names put back as the server's own.

#include <QString>
#include <vector>

namespace vvz::motor {

struct SimboloSql {
    enum class Tipo {
        palavra,     ///< a bare name or keyword
        nomeCitado,  ///< "name", [name] or `name`
        texto,       ///< 'text'
        numero,
        sinal,  ///< any other character: , ( ) . ; = ? ...
    };
    Tipo tipo;
    qsizetype inicio;   ///< position in the statement
    qsizetype tamanho;  ///< characters in the statement, quotes included
    QString nome;       ///< the name without its quotes (palavra, nomeCitado), else the text
};

/// The symbols of a statement, blanks and comments left out. An unclosed quote or comment runs
/// to the end of the text; nothing is ever rejected.
std::vector<SimboloSql> fSimbolosSql(const QString& sql);

/// The name of the primary key in a table's definition ("CONSTRAINT name PRIMARY KEY", beside
/// a column or after them); "" when the key has no name or there is none.
QString fNomeDaChavePrimaria(const QString& definicaoTabela);

}  // namespace vvz::motor
