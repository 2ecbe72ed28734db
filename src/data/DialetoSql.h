#pragma once
// The engine-specific pieces of the suite's SQL: each function takes SQL expressions as text and
// returns the fragment that does the same job for the engine kind (0: the file engine, 1: the
// server's Transact-SQL), with a blank before and after unless stated. Any other kind gives empty
// text, except Con_Texto, Con_IsDate, Con_Valor and Con_Data. They only build text.
//
// Hazard kept on purpose: Con_Not on the server is the bitwise " ~ campo ", right as a value
// ("SET Ativo = ~ Ativo", "WHERE ~ Ativo = 1") but not a condition by itself ("WHERE ~ Ativo"
// fails), while the file engine's " NOT campo " is both.

#include <QString>
#include <QVariant>

namespace vvz::dialeto {

/// Units of Con_DateDiff and Con_DateAdd.
enum TipoDiferenca : qint32 { kDiferencaDia = 0, kDiferencaMes = 1, kDiferencaAno = 2 };
/// Codes of Con_Format: 0 to kUltimoFormato.
constexpr qint32 kUltimoFormato = 27;

QString Con_Boolean(qint32 vTipo, bool vTrue);
QString Con_Not(qint32 vTipo, const QString& vCampo);
QString Con_IsNull(qint32 vTipo, const QString& vExpressao, bool vNot = false);
/// With vNaoFinalizar, the closing text is left for the caller to write.
QString Con_IIf(qint32 vTipo, const QString& vExpressao, const QString& vParteVerdadeira,
                const QString& vParteFalsa, bool vNaoFinalizar = false);
/// How Con_DataHora writes a literal, by the names of its parameters; designated initializers
/// name what a call changes (`{.comHora = true}`). The defaults make a date literal in
/// apostrophes.
struct OpcoesDataHora {
    bool comHora = false;
    /// A date is written in the engine's form (the server's always is).
    bool comFormatacao = true;
    bool comApostrofe = true;
    /// Only the time of a date.
    bool soHora = false;
};

/// A date or time literal. vExpressao is a date (QDate, QDateTime) or text that reads as one
/// ("DD/MM/YYYY[ HH:MM:SS]", ISO); other text goes through unformatted. Inside apostrophes, any
/// apostrophe of the text is doubled. On the server a literal in apostrophes is written as
/// "YYYYMMDD[ HH:MM:SS]", which it reads the same under every language and date format.
QString Con_DataHora(qint32 vTipo, const QVariant& vExpressao, const OpcoesDataHora& vOpcoes = {});
/// The same with the options in the order the suite's callers pass them.
QString Con_DataHora(qint32 vTipo, const QVariant& vExpressao, bool vComHora, bool vComFormatacao,
                     bool vComApostrofe, bool vSoHora = false);
/// The date part of an expression; no blanks around it.
QString Con_Data(qint32 vTipo, QString vExpressao, QString vAlias = {});
QString Con_IsDate(qint32 vTipo, const QString& vExpressao);
/// A number for the SQL text: thousands points dropped when there is also a comma, the comma as
/// the decimal point. Only numbers and arithmetic (+ - * / parentheses) go through: any other
/// value gives empty text, so that the statement fails instead of running something else.
QString Con_Valor(qint32 vTipo, const QVariant& vValor, bool vDivisao = false);
QString Con_Texto(qint32 vTipo, const QString& vExpressao);
QString Con_Inteiro(qint32 vTipo, const QString& vExpressao);
QString Con_Val(qint32 vTipo, const QString& vExpressao);
QString Con_ASC(qint32 vTipo, const QString& vExpressao);
QString Con_Trim(qint32 vTipo, const QString& vExpressao);
QString Con_Ucase(qint32 vTipo, const QString& vExpressao);
QString Con_Str(qint32 vTipo, const QString& vExpressao);
QString Con_Money(qint32 vTipo, const QString& vExpressao);
/// The wildcards of a LIKE pattern (* and ?) in the server's form (% and _).
QString Con_CaracterEspecial(qint32 vTipo, const QString& vExpressao);
QString Con_Mid(qint32 vTipo, const QString& vExpressao, const QString& vStart,
                const QString& vLength);
/// The searched text loses its apostrophes; a start of 0 or less is not written.
QString Con_InStr(qint32 vTipo, const QString& vExpressao, const QString& vProcurarPor,
                  qint16 vStart = 0);
QString Con_IsNumeric(qint32 vTipo, const QString& vExpressao, bool vNumerico = true);
QString Con_DateDiff(qint32 vTipo, qint32 vTipoDiferenca, const QString& vData1,
                     const QString& vData2);
/// vData1 is the number of units, vData2 the date.
QString Con_DateAdd(qint32 vTipo, qint32 vTipoDiferenca, const QString& vData1,
                    const QString& vData2);
QString Con_Now(qint32 vTipo);
/// The language prefix of a server batch.
QString Con_Idioma(qint32 vTipo);
QString Con_Format(qint32 vTipo, const QString& vExpressao, qint32 vTipoFormatacao);
QString Con_FormatZero(qint32 vTipo, const QString& vExpressao, qint16 vQtdZeros);
QString Con_FormatCasasDecimais(qint32 vTipo, const QString& vExpressao, qint16 vQtdCasas);
/// Text holding digits shown as a value, divided by 10 to the power vDivisor when above 0.
QString Con_FormatTextoEmValor(qint32 vTipo, const QString& vExpressao, bool vMonetario = false,
                               qint16 vDivisor = 0);

}  // namespace vvz::dialeto
