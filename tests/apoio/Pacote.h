#pragma once
// Packages as the maker's site ships them, made in the test: a self-extracting program that the
// updater starts in Versoes (a script that plays one, or a real 7-Zip one), and executables of
// another version made from the PE fixture.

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

/// How a package made by the real self-extractor is spoiled.
enum class Defeito {
    nenhum,
    /// Bytes in the middle of the largest file's packed data overwritten (the file is stored,
    /// not compressed, so its size and version strings survive): extraction reports a CRC
    /// error and exits 2, leaving that file whole-sized but wrong.
    arquivoDanificado
};

/// Writes at that path (a name such as Versoes/MAG110124.EXE) a two-line POSIX shell script
/// (no execute bit, as above) that accepts exactly the arguments "-U" "-Y" "/admin" (anything
/// else: exit 2) and hands over to a real 7-Zip console self-extractor holding these files
/// (paths relative to the package's folder), started with "-y": it extracts into its current
/// folder, exits 0 when all is well and 2 on a CRC error or a failed write, such as a full
/// disk. The self-extractor lies beside the script as the hidden file ".<package name>.sfx",
/// which the updater does not take for a package. Each file gets the permission bits that modos
/// gives it (0555, say) before packing, and keeps them when unpacked; every file carries an old
/// time. Compressed fast, so that a large padded executable makes a small package. False, with
/// the reason as a test failure, when 7z or its self-extractor module is missing or fails;
/// throws, as the other writers here, when the package cannot be written.
bool gerarPacote7z(const QString& caminho, const std::map<QString, QByteArray>& arquivos,
                   Defeito defeito = Defeito::nenhum, const std::map<QString, int>& modos = {});

/// tests/data/pe/normal32.exe (product version "11.01.0123", file version "11.1.0.123") with
/// both version strings changed in place to versao10, which must have the same form and length:
/// "11.01.0124" gives file version "11.1.0.124".
QByteArray executavelComVersao(const QString& versao10);

/// The bytes padded with overlay data (bytes the version reader never looks at) up to tamanho.
QByteArray comSobra(QByteArray executavel, qsizetype tamanho, char preenchimento);

}  // namespace vvz::teste
