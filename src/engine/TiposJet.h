#pragma once
// The old engine's type words on SQLite files. SQLite keeps a declared type as written and takes
// only its affinity from it, so what the words promise is kept by triggers the engine makes
// beside every table, from the declared types, whenever a statement makes or changes the table:
//
// - COUNTER and AUTOINCREMENT (optionally "(seed, step)"): a row added without a number takes the
//   next one of a count kept in the file's reserved table _vvz_contadores, so a number is never
//   given twice, not even after the last row was deleted, the file was opened again, or the table
//   was renamed or rebuilt; a number given by hand moves the count past it. A trigger and a count
//   serve every counter, key or not: SQLite's own AUTOINCREMENT works only on an INTEGER PRIMARY
//   KEY (the old engine's counter is often a plain field with the key elsewhere, or made a key
//   later), and it would hide the declared word from the field list and from the rebuilds, which
//   copy declared types.
// - TEXT(n) and its synonyms: a longer value is refused (3163) before anything is stored, on
//   insert and on update. Triggers rather than CHECK constraints, so the table's definition keeps
//   the words the layer's rebuilds read back.
// - YESNO, BIT, LOGICAL, BOOLEAN: any value other than 0 is stored as -1, the old engine's True.

#include <QString>
#include <QStringList>
#include <vector>

namespace vvz::motor {

/// What a declared column type asks of the engine.
struct TipoJet {
    enum class Tipo { outro, contador, texto, simNao };
    Tipo tipo = Tipo::outro;
    qint64 tamanho = 0;  ///< texto: the most characters it holds
    qint64 semente = 1;  ///< contador: the first number
    qint64 passo = 1;    ///< contador: the step between numbers
};

/// Reads a declared type ("COUNTER", "counter(100, 5)", "TEXT(50)", "YESNO", ...). A counter's
/// seed and step must be whole numbers, the step above zero; a text's size 1 to 255; anything
/// else is `outro`.
TipoJet fTipoJet(const QString& vDeclarado);

/// A statement that makes or changes a table, as far as the type words care.
struct ComandoEstrutura {
    enum class Tipo { nenhum, criar, alterar };
    Tipo tipo = Tipo::nenhum;
    QString tabela;     ///< the table it makes or changes, without quotes
    QString novoNome;   ///< ALTER TABLE ... RENAME TO: the new name
    QString campo;      ///< ALTER TABLE ... RENAME [COLUMN] a TO b: the field's name
    QString novoCampo;  ///< and its new one
};

/// Reads "CREATE TABLE [IF NOT EXISTS] name" and "ALTER TABLE name ..." (a schema before the
/// name is passed over); a temporary table, or any other statement, is `nenhum`.
ComandoEstrutura fComandoEstrutura(const QString& vSql);

/// A statement that makes a table or adds a field, with AUTOINCREMENT as a field's type word
/// (a keyword SQLite refuses there) written COUNTER; SQLite's own "INTEGER PRIMARY KEY
/// AUTOINCREMENT" and any other text come back unchanged.
QString fTrocarPalavrasDeTipo(const QString& vSql);

/// A column as the engine reads it back from the table.
struct ColunaJet {
    QString nome;
    TipoJet tipo;
};

/// The statements that bring a table in line with its columns' type words, in order (none when no
/// column needs one): the count of each counter (past the numbers its rows hold, rows without one
/// numbered), yes/no values other than 0 made -1, and the triggers. The table must have none of
/// the engine's triggers when they run.
QStringList fComandosJet(const QString& vTabela, const std::vector<ColunaJet>& vColunas);

/// The names of the triggers fComandosJet makes for those columns.
QStringList fNomesGatilhosJet(const QString& vTabela, const std::vector<ColunaJet>& vColunas);

/// The names the triggers of fComandosJet start with: every trigger so named belongs to the
/// engine and is made again from the declared types.
inline const QString kPrefixoGatilhoJet = QStringLiteral("_vvz_");

/// The text a refused longer value fails with (the old engine's 3163).
QString fTextoCampoPequeno();

/// A name between double quotes, any inner quote doubled.
QString fCitarNome(const QString& vNome);
/// A text between apostrophes, any inner one doubled.
QString fCitarTexto(const QString& vTexto);

}  // namespace vvz::motor
