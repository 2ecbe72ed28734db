#include "Nos.h"

namespace vvz {

namespace {

const QChar kGrupo = QLatin1Char('P');
const QChar kFolha = QLatin1Char('F');

QString doisDigitos(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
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

QString grupoDaChave(const QString& chave, int tamanhoGrupo) {
    return chave.mid(1, tamanhoGrupo);
}

QString chaveDoGrupo(const QString& grupo) {
    return kGrupo + grupo;
}

bool folhaDoGrupo(const QString& chave, const QString& grupo) {
    return chave.startsWith(kFolha + grupo);
}

QString chavePrograma(int programa) {
    return chaveDoGrupo(QString::number(programa));
}

QString chaveLocal(int programa, qint64 codigoLocal) {
    return kFolha + QString::number(programa) +
           QStringLiteral("%1").arg(codigoLocal, 4, 10, QLatin1Char('0'));
}

int programaDaChave(const QString& chave) {
    bool ok = false;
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

QString chavePastaBackup(int pasta) {
    return chaveDoGrupo(doisDigitos(pasta));
}

QString chaveArquivoBackup(int pasta, int arquivo) {
    return kFolha + doisDigitos(pasta) + doisDigitos(arquivo);
}

}  // namespace vvz
