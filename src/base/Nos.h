#pragma once
// The vocabulary of the main window's three trees, in one place: how node keys are built and
// read, and the numbers of the shared image list.
//
// Keys: a group node's key starts with "P", a leaf's with "F". The characters after that letter
// name the group (the program number in tvLocais, a folder number in tvBackups), and a leaf
// carries its group's characters right after its "F": the runs read a location's program from
// its key. The selection rules go from a leaf to its group through the tree itself.

#include <QString>

namespace vvz {

/// The images of the list, numbered as the trees and the legend use them.
namespace imagens {
inline constexpr int kPrimeiroPrograma = 1;  ///< program icons 1..4: program number + 1
inline constexpr int kBaixado = 5;           ///< a downloaded version
inline constexpr int kVersaoBackup = 6;      ///< a version folder of the backups
inline constexpr int kSite = 7;              ///< a version on the site
inline constexpr int kLiberado = 8;          ///< location states 8..11
inline constexpr int kEmUso = 9;
inline constexpr int kInexistente = 10;
inline constexpr int kPreparoEmUso = 11;  ///< the configuration program is in use
inline constexpr int kTotal = 11;
}  // namespace imagens

/// The icon of a program.
int imagemDoPrograma(int programa);

bool eChaveDeGrupo(const QString& chave);
bool eChaveDeFolha(const QString& chave);

/// tvLocais: "P" + program number; "F" + program number + four-digit location code.
QString chavePrograma(int programa);
QString chaveLocal(int programa, qint64 codigoLocal);
/// The program number of a tvLocais key; -1 when it names none.
int programaDaChave(const QString& chave);

/// tvVersoes: the site's versions and the group of a downloaded version code; the packages'
/// leaves are keyed by their full path.
QString chaveSiteTalvo();
QString chaveSiteOF();
QString chaveVersaoBaixada(const QString& codigo);

/// tvBackups: "P" + folder number; "F" + folder number + file number. Every folder number of
/// the pane takes the same width, and every file number of one folder, so that no two keys
/// meet: two digits up to a hundred of them, more beyond (fLarguraDosNumeros).
QString chavePastaBackup(int pasta, int largura);
QString chaveArquivoBackup(int pasta, int arquivo, int larguraPasta, int larguraArquivo);
/// The digits that numbers from 0 to quantidade - 1 take in keys: at least two.
int fLarguraDosNumeros(int quantidade);

}  // namespace vvz
