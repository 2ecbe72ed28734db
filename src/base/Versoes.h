#pragma once
// Version codes and version texts: a version written with digits only (1101123 for an
// installed 11.01.0123) and its display form 11.01.123.

#include <QString>

namespace vvz {

/// How many digits the major version takes at the start of a code: one when the first digit is
/// above 2 (a version 3 to 9), two otherwise (10 and up).
int fDigitosDoMaior(const QString& codigo);

QString fSoNumeros(const QString& texto);
/// The display form of a code: major "." two-digit minor "." three-digit revision.
QString fFormatarVersao(const QString& codigo);
/// The version code of an executable's product version: its first five characters and its
/// last three, without the dots (11.01.0123 gives 1101123).
QString fCodigoDaVersao(const QString& productVersion);

/// "Versão " + major + "." + minor in two digits + "." + revision in three digits.
QString fTextoVersao(int maior, int menor, int revisao);
/// The program's own version text ("Versão 11.01.001").
QString textoVersaoPrograma();

}  // namespace vvz
