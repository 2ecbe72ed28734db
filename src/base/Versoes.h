#pragma once
// Version codes and version texts: a version written with digits only (1101123 for an
// installed 11.01.0123) and its display form 11.01.123.

#include <QString>
#include <optional>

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

/// The version as the site writes it: major, two-digit minor and the revision's last two digits
/// (1101123 and 110123 both give 110123). The downloaded packages' names and the version
/// cookies use this form, so an update and a restore write the same for the same version.
QString fFormaDoSite(const QString& codigo);

/// An installed version code in the form a downloaded package's name gives it: two-digit major,
/// two-digit minor and the revision's last two digits (three for Talvo OF, `oficina`), so that
/// the two compare as texts (1101124 gives 110124, or 1101124 for Talvo OF).
QString fFormaDoPacote(const QString& codigo, bool oficina);

/// A version folder of the backups: the version code of the files it holds ("" for executables
/// without a version) and which copy of that version it is. A file is replaced only once its
/// very bytes are in Backups, so a second build of one version gets a further copy.
struct PastaBackup {
    QString codigo;
    int copia = 1;  ///< 1 for the first folder of a version, 2 on for the further ones
};
/// The folder's name: the code ("SemVersao" without one), then "-" + the copy from 2 on.
QString fNomePastaBackup(const PastaBackup& pasta);
/// The version folder a name stands for; no value for any name fNomePastaBackup does not make
/// (case ignored).
std::optional<PastaBackup> fLerPastaBackup(const QString& nome);

/// "Versão " + major + "." + minor in two digits + "." + revision in three digits.
QString fTextoVersao(int maior, int menor, int revisao);
/// The program's own version text ("Versão 11.01.001").
QString textoVersaoPrograma();
/// The program's version as its installable package numbers it ("11.1.1"), for --version.
QString fVersaoPacote();

}  // namespace vvz
