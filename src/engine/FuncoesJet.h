#pragma once
// The old engine's functions on SQLite connections, so that the text the data-access layer writes
// for a file database (kind 0) runs as written.
//
// Stored dates: a date is the old engine's serial number, a REAL counting days from 30/12/1899
// with the time of day as the fraction (negative days keep a positive time fraction). Every date
// function also takes text in the layer's "DD/MM/YYYY[ HH:MM[:SS]]", in ISO "YYYY-MM-DD[ HH:MM:SS]"
// (or with "/"), or a bare time, and any number as a serial. Booleans are the old engine's -1 and
// 0: TRUE is rewritten to -1 and the functions that answer a boolean answer -1. Texts are shown as
// a Brazilian machine shows them: decimal comma, "." between thousands, "R$ " before money,
// Portuguese month and weekday names.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

struct sqlite3;

namespace vvz::motor {

/// Registers the old engine's functions on a connection: MID, UCASE, CDBL, CVDATE, INT, VAL, ASC,
/// NOW, STR, FORMAT, INSTR (two and three arguments, case ignored), DATEDIFF, DATEADD, DATEVALUE,
/// ISDATE, ISNUMERIC, CHOOSE, the stand-in of ISNULL( (see fReescreverJet), and LIKE with the old
/// engine's wildcards (* ? # [a-z] [!a]), case ignored; % and _ stand for themselves.
void pRegistrarFuncoesJet(sqlite3* vBanco);

/// Rewrites the pieces of the old engine's SQL that SQLite reads otherwise, outside quotes and
/// comments: "ISNULL(" (a keyword in SQLite) calls the stand-in function, the text operator "&"
/// (a bitwise AND in SQLite) becomes "||", and "/" divides as real numbers ("* 1.0 / "), never as
/// whole ones, and TRUE becomes the old engine's -1 (a name after a point is left alone).
/// Unlike "&", "||" gives NULL when one side is NULL and binds tighter than "+" and
/// "-". Any other text comes back unchanged.
QString fReescreverJet(const QString& vSql);

/// The serial number of a date text in the forms above; none when it does not read as a date.
std::optional<double> fLerDataJet(const QString& vTexto);
/// The date and time of a serial number (whole seconds); none outside the years 100 to 9999.
std::optional<QDateTime> fDataHoraDoSerial(double vSerial);
/// A number in text: "." as the decimal point, or, when the text has a ",", the Brazilian form
/// ("1.234,5"); blanks around are ignored.
std::optional<double> fLerNumeroJet(const QString& vTexto);
/// FORMAT(vValor, vPadrao) as the old engine gives it: named formats STANDARD, CURRENCY and FIXED,
/// digit patterns ("0", "000", "0.00", "#,##0.00"), date patterns (D DD DDD DDDD W WW M MM MMM MMMM
/// Q Y YY YYYY H HH N NN S SS, M after H or before S being minutes). A value that does not
/// read as the pattern wants comes back as its text. Null stays null. A pattern of one bare
/// date part (D, W, WW, M, Q, Y, H, N, S) gives a number, so that it compares as one.
QVariant fFormatarJet(const QVariant& vValor, const QString& vPadrao);

}  // namespace vvz::motor
