#include "Configuracao.h"

#include "platform/PerfilPrivado.h"

#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <string>

namespace vvz {

namespace {

// The built-in values, used unless Vuveruzarav.ini gives others.
const char* const kEnderecoPadrao = "http://www.vantrixzerazediroz.com.br";
const char* const kChavePadrao = "VZR7T4L";
constexpr int kTempoLimitePadrao = 60;
const char* const kSenhaPadrao = "Vz9#Talvo11";
const char* const kSenhaSuitePadrao = "Tv9#Suite";
const char* const kSenhaSuiteAntiga1Padrao = "Tv7#Suite";
const char* const kSenhaSuiteAntiga2Padrao = "Tv6#Suite";
// Where the suite's INI files live: the system's fixed Temp folder.
const char* const kPastaTempIniPadrao = "/tmp";

// Larger than any value of this file; a longer one is cut, as the suite's reader cuts it.
constexpr std::uint32_t kTamanhoValor = 65536;

}  // namespace

Configuracao Configuracao::carregar(const QString& pasta) {
    Configuracao c;
    const QString arquivo = QDir(pasta.isEmpty() ? QStringLiteral("/") : pasta)
                                .filePath(QStringLiteral("Vuveruzarav.ini"));
    if (QFileInfo(arquivo).isFile()) c.arquivo_ = arquivo;
    return c;
}

QString Configuracao::valor(const QString& secao, const QString& chave,
                            const QString& padrao) const {
    if (arquivo_.isEmpty()) return padrao;
    // The suite's own INI reader: any character may be part of a value (a password with a comma
    // or a "#"), names match ignoring case.
    const QString v = QString::fromStdString(
        plataforma::lerTextoPerfil(secao.toStdString(), chave.toStdString(), std::string(),
                                   kTamanhoValor, arquivo_.toStdString()));
    return v.isEmpty() ? padrao : v;
}

QString Configuracao::enderecoSite() const {
    QString e = valor(QStringLiteral("Site"), QStringLiteral("Endereco"),
                      QString::fromLatin1(kEnderecoPadrao));
    while (e.endsWith(QLatin1Char('/'))) e.chop(1);
    return e;
}

QString Configuracao::chavePublicaSite() const {
    return valor(QStringLiteral("Site"), QStringLiteral("ChavePublica"), QString());
}

QString Configuracao::chaveSite() const {
    return valor(QStringLiteral("Site"), QStringLiteral("Chave"),
                 QString::fromLatin1(kChavePadrao));
}

int Configuracao::tempoLimiteSite() const {
    bool ok = false;
    const int s =
        valor(QStringLiteral("Site"), QStringLiteral("TempoLimite"), QString()).toInt(&ok);
    return ok && s > 0 ? s : kTempoLimitePadrao;
}

QString Configuracao::senhaBanco() const {
    return valor(QStringLiteral("Base"), QStringLiteral("Senha"),
                 QString::fromLatin1(kSenhaPadrao));
}

QString Configuracao::pastaTempIni() const {
    return valor(QStringLiteral("Dados"), QStringLiteral("PastaTemp"),
                 QString::fromLatin1(kPastaTempIniPadrao));
}

QString Configuracao::pastaCache() const {
    return valor(QStringLiteral("Cache"), QStringLiteral("Pasta"), QString());
}

QString Configuracao::senhaSuite() const {
    return valor(QStringLiteral("Suite"), QStringLiteral("Senha"),
                 QString::fromLatin1(kSenhaSuitePadrao));
}

QString Configuracao::senhaSuiteAntiga1() const {
    return valor(QStringLiteral("Suite"), QStringLiteral("SenhaAntiga1"),
                 QString::fromLatin1(kSenhaSuiteAntiga1Padrao));
}

QString Configuracao::senhaSuiteAntiga2() const {
    return valor(QStringLiteral("Suite"), QStringLiteral("SenhaAntiga2"),
                 QString::fromLatin1(kSenhaSuiteAntiga2Padrao));
}

}  // namespace vvz
