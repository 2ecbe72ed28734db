// The layer's Con_ methods: the dialect fragments for the kind of the database it opened.

#include "Camada_BaseDados.h"
#include "DialetoSql.h"

#include <utility>

namespace vvz {

// Each Con_ method passes its arguments to the dialeto function of the same name, together with
// TipoBancoDados. The fragment therefore follows the database kind this layer holds, and these
// methods keep no state of their own.
QString Camada_BaseDados::Con_Boolean(bool vTrue) const {
    return dialeto::Con_Boolean(TipoBancoDados, vTrue);
}
QString Camada_BaseDados::Con_Not(const QString& vCampo) const {
    return dialeto::Con_Not(TipoBancoDados, vCampo);
}
QString Camada_BaseDados::Con_IsNull(const QString& vExpressao, bool vNot) const {
    return dialeto::Con_IsNull(TipoBancoDados, vExpressao, vNot);
}
// vNaoFinalizar is passed through unchanged, and the dialect function decides what it does to the
// end of the fragment.
QString Camada_BaseDados::Con_IIf(const QString& vExpressao, const QString& vParteVerdadeira,
                                  const QString& vParteFalsa, bool vNaoFinalizar) const {
    return dialeto::Con_IIf(TipoBancoDados, vExpressao, vParteVerdadeira, vParteFalsa,
                            vNaoFinalizar);
}
// The five-flag form and the OpcoesDataHora form below call two different dialeto overloads. The
// flags are passed in the order they are declared here.
QString Camada_BaseDados::Con_DataHora(const QVariant& vExpressao, bool vComHora,
                                       bool vComFormatacao, bool vComApostrofe,
                                       bool vSoHora) const {
    return dialeto::Con_DataHora(TipoBancoDados, vExpressao, vComHora, vComFormatacao,
                                 vComApostrofe, vSoHora);
}
QString Camada_BaseDados::Con_DataHora(const QVariant& vExpressao,
                                       const dialeto::OpcoesDataHora& vOpcoes) const {
    return dialeto::Con_DataHora(TipoBancoDados, vExpressao, vOpcoes);
}
// Both texts are taken by value and moved into the dialect call, so a caller passing temporaries
// pays for no extra copy.
QString Camada_BaseDados::Con_Data(QString vExpressao, QString vAlias) const {
    return dialeto::Con_Data(TipoBancoDados, std::move(vExpressao), std::move(vAlias));
}
QString Camada_BaseDados::Con_IsDate(const QString& vExpressao) const {
    return dialeto::Con_IsDate(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Valor(const QVariant& vValor, bool vDivisao) const {
    return dialeto::Con_Valor(TipoBancoDados, vValor, vDivisao);
}
QString Camada_BaseDados::Con_Texto(const QString& vExpressao) const {
    return dialeto::Con_Texto(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Inteiro(const QString& vExpressao) const {
    return dialeto::Con_Inteiro(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Val(const QString& vExpressao) const {
    return dialeto::Con_Val(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_ASC(const QString& vExpressao) const {
    return dialeto::Con_ASC(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Trim(const QString& vExpressao) const {
    return dialeto::Con_Trim(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Ucase(const QString& vExpressao) const {
    return dialeto::Con_Ucase(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Str(const QString& vExpressao) const {
    return dialeto::Con_Str(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Money(const QString& vExpressao) const {
    return dialeto::Con_Money(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_CaracterEspecial(const QString& vExpressao) const {
    return dialeto::Con_CaracterEspecial(TipoBancoDados, vExpressao);
}
QString Camada_BaseDados::Con_Mid(const QString& vExpressao, const QString& vStart,
                                  const QString& vLength) const {
    return dialeto::Con_Mid(TipoBancoDados, vExpressao, vStart, vLength);
}
// vStart is a qint16, so this method cannot pass a start position outside that type's range.
QString Camada_BaseDados::Con_InStr(const QString& vExpressao, const QString& vProcurarPor,
                                    qint16 vStart) const {
    return dialeto::Con_InStr(TipoBancoDados, vExpressao, vProcurarPor, vStart);
}
QString Camada_BaseDados::Con_IsNumeric(const QString& vExpressao, bool vNumerico) const {
    return dialeto::Con_IsNumeric(TipoBancoDados, vExpressao, vNumerico);
}
// vTipoDiferenca is passed as given, and Con_DateAdd below takes the same three arguments in the
// same order.
QString Camada_BaseDados::Con_DateDiff(qint32 vTipoDiferenca, const QString& vData1,
                                       const QString& vData2) const {
    return dialeto::Con_DateDiff(TipoBancoDados, vTipoDiferenca, vData1, vData2);
}
QString Camada_BaseDados::Con_DateAdd(qint32 vTipoDiferenca, const QString& vData1,
                                      const QString& vData2) const {
    return dialeto::Con_DateAdd(TipoBancoDados, vTipoDiferenca, vData1, vData2);
}
// Con_Now and Con_Idioma take no argument, so their result depends only on TipoBancoDados.
QString Camada_BaseDados::Con_Now() const {
    return dialeto::Con_Now(TipoBancoDados);
}
QString Camada_BaseDados::Con_Idioma() const {
    return dialeto::Con_Idioma(TipoBancoDados);
}
// vTipoFormatacao picks the formatting inside the dialect function, and no value is checked here.
QString Camada_BaseDados::Con_Format(const QString& vExpressao, qint32 vTipoFormatacao) const {
    return dialeto::Con_Format(TipoBancoDados, vExpressao, vTipoFormatacao);
}
// The count of zeros, like the count of decimal places below, is a qint16 passed through as it is.
QString Camada_BaseDados::Con_FormatZero(const QString& vExpressao, qint16 vQtdZeros) const {
    return dialeto::Con_FormatZero(TipoBancoDados, vExpressao, vQtdZeros);
}
QString Camada_BaseDados::Con_FormatCasasDecimais(const QString& vExpressao,
                                                  qint16 vQtdCasas) const {
    return dialeto::Con_FormatCasasDecimais(TipoBancoDados, vExpressao, vQtdCasas);
}
// The expression, vMonetario and vDivisor are forwarded in this order.
QString Camada_BaseDados::Con_FormatTextoEmValor(const QString& vExpressao, bool vMonetario,
                                                 qint16 vDivisor) const {
    return dialeto::Con_FormatTextoEmValor(TipoBancoDados, vExpressao, vMonetario, vDivisor);
}

}  // namespace vvz
