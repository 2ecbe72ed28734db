/*
 * Builds and reads the node keys of the trees. A key is the letter P or F, then the group's
 * digits, then, for a leaf, the item's digits, zero-padded so that the keys of one pane stay
 * distinct.
 */
#include "Nos.h"

#include <algorithm>

namespace vvz {

namespace {

const QChar kGrupo = QLatin1Char('P');
const QChar kFolha = QLatin1Char('F');

QString comDigitos(int n, int largura) {
    // comDigitos(5, 3) gives "005"; a number wider than largura keeps all its digits.
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
}

/// The program number of a tvLocais key takes one character after its letter.
constexpr int kTamanhoGrupoLocais = 1;

QString grupoDaChave(const QString& chave, int tamanhoGrupo) {
    // Skips the key's letter.
    return chave.mid(1, tamanhoGrupo);
}

QString chaveDoGrupo(const QString& grupo) {
    return kGrupo + grupo;
}

}  // namespace

int imagemDoPrograma(int programa) {
    return imagens::kPrimeiroPrograma + programa;
}

bool eChaveDeGrupo(const QString& chave) {
    return chave.startsWith(kGrupo);
}

bool eChaveDeFolha(const QString& chave) {
    return chave.startsWith(kFolha);
}

QString chavePrograma(int programa) {
    return chaveDoGrupo(QString::number(programa));
}

QString chaveLocal(int programa, qint64 codigoLocal) {
    // Program 2 with location 7 gives "F20007". A code above 9999 takes more than four digits.
    return kFolha + QString::number(programa) +
           QStringLiteral("%1").arg(codigoLocal, 4, 10, QLatin1Char('0'));
}

int programaDaChave(const QString& chave) {
    bool ok = false;
    // Reads the single character after the letter. A key with no digit there gives -1.
    const int numero = grupoDaChave(chave, kTamanhoGrupoLocais).toInt(&ok);
    return ok ? numero : -1;
}

QString chaveSiteTalvo() {
    return QStringLiteral("PSITEMAG");
}

QString chaveSiteOF() {
    return QStringLiteral("PSITEOF");
}

QString chaveVersaoBaixada(const QString& codigo) {
    return chaveDoGrupo(codigo);
}

QString chavePastaBackup(int pasta, int largura) {
    return chaveDoGrupo(comDigitos(pasta, largura));
}

QString chaveArquivoBackup(int pasta, int arquivo, int larguraPasta, int larguraArquivo) {
    return kFolha + comDigitos(pasta, larguraPasta) + comDigitos(arquivo, larguraArquivo);
}

int fLarguraDosNumeros(int quantidade) {
    // This is the width of the largest number, quantidade - 1. 100 items number 0..99 in two
    // digits, 101 items need three, and zero or one item still take two.
    return std::max(2, static_cast<int>(QString::number(std::max(quantidade - 1, 0)).size()));
}

}  // namespace vvz
