#pragma once
// Packages as the maker's site ships them, made in the test: a self-extracting program that the
// updater starts in Versoes, and executables of another version made from the PE fixture.

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

namespace vvz::teste {

/// One step of a package's unpacking: it waits atrasoMs, then writes these files.
struct Etapa {
    int atrasoMs = 0;
    std::map<QString, QByteArray> arquivos;
};

/// Writes a package to that path: a POSIX shell script (no execute bit: the updater gives it
/// one) that accepts exactly the arguments "-U" "-Y" "/admin" (anything else: exit 2 with
/// nothing written), then goes through its steps and ends with that exit status. As a real
/// self-extractor does, it writes each file straight under its name in its current folder (a
/// watcher may find it half written) and then gives it back the archive's old file time.
void gerarPacoteEmEtapas(const QString& caminho, const std::vector<Etapa>& etapas, int saida = 0);

/// A package of one step: it waits atrasoMs, then writes every file.
void gerarPacote(const QString& caminho, const std::map<QString, QByteArray>& arquivos,
                 int atrasoMs = 0);

/// tests/data/pe/normal32.exe (product version "11.01.0123", file version "11.1.0.123") with
/// both version strings changed in place to versao10, which must have the same form and length:
/// "11.01.0124" gives file version "11.1.0.124".
QByteArray executavelComVersao(const QString& versao10);

/// The bytes padded with overlay data (bytes the version reader never looks at) up to tamanho.
QByteArray comSobra(QByteArray executavel, qsizetype tamanho, char preenchimento);

}  // namespace vvz::teste
