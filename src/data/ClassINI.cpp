#include "ClassINI.h"

#include "platform/PerfilPrivado.h"

#include <QDir>
#include <cstdint>
#include <limits>
#include <string>

namespace vvz {

namespace {

/// A name that stays in the Temp folder: no separator of either platform, not "." or "..".
bool nomeSimples(const QString& arquivo) {
    return !arquivo.isEmpty() && arquivo != QLatin1String(".") && arquivo != QLatin1String("..") &&
           !arquivo.contains(QLatin1Char('/')) && !arquivo.contains(QLatin1Char('\\')) &&
           !arquivo.contains(QChar(0));
}

bool temQuebra(const QString& nome) {
    return nome.contains(QLatin1Char('\r')) || nome.contains(QLatin1Char('\n'));
}

/// Names the file can hold as they are: a key with "=" would be read back split, one starting
/// with "[" or ";" as a section or a comment, a section with "]" cut short, and a line break
/// in either starts a line of its own.
bool nomesGravaveis(const QString& secao, const QString& chave) {
    const QString c = chave.trimmed();
    return !temQuebra(secao) && !temQuebra(chave) && !secao.contains(QLatin1Char(']')) &&
           !c.contains(QLatin1Char('=')) && !c.startsWith(QLatin1Char('[')) &&
           !c.startsWith(QLatin1Char(';'));
}

/// Bytes cut by a buffer may end inside a UTF-8 character: that part is dropped.
QString deUtf8SemCorte(std::string bytes) {
    std::size_t inicio = bytes.size();
    while (inicio > 0 && (static_cast<unsigned char>(bytes[inicio - 1]) & 0xC0) == 0x80) --inicio;
    if (inicio > 0) {
        const auto lider = static_cast<unsigned char>(bytes[inicio - 1]);
        const std::size_t esperado = lider >= 0xF0 ? 4 : lider >= 0xE0 ? 3 : lider >= 0xC0 ? 2 : 1;
        if (esperado > 1 && bytes.size() - (inicio - 1) < esperado) bytes.resize(inicio - 1);
    }
    return QString::fromStdString(bytes);
}

}  // namespace

ClassINI::Longo fTextoParaLongo(const QString& texto) {
    ClassINI::Longo r;
    const QString t = texto.trimmed();
    qsizetype i = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (i == t.size()) {
        r.erro = {erros::kTiposIncompativeis, QStringLiteral("Tipos incompatíveis")};
        return r;
    }
    // Accumulated as a negative number, which reaches the 32-bit minimum too.
    qint64 total = 0;
    bool estouro = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9') {
            r.erro = {erros::kTiposIncompativeis, QStringLiteral("Tipos incompatíveis")};
            return r;
        }
        total = total * 10 - (c - u'0');
        if (total < std::numeric_limits<qint32>::min()) {
            estouro = true;
            total = std::numeric_limits<qint32>::min() - 1LL;  // keeps the digits from growing it
        }
    }
    if (!negativo && total < -std::numeric_limits<qint32>::max()) estouro = true;
    if (estouro) {
        r.erro = {erros::kEstouro, QStringLiteral("Estouro")};
        return r;
    }
    r.valor = static_cast<qint32>(negativo ? total : -total);
    return r;
}

ClassINI::ClassINI(const Configuracao& configuracao) : pastaTemp_(configuracao.pastaTempIni()) {}

QString ClassINI::GetIniFileName(const QString& vArquivo) const {
    // A name with a path would reach files outside the Temp folder.
    if (!nomeSimples(vArquivo)) return {};
    return QDir(pastaTemp_).filePath(vArquivo);
}

qint16 ClassINI::WriteString(const QString& AppName, const QString& KeyName,
                             const QString& NewString, const QString& FileName) const {
    const QString arquivo = GetIniFileName(FileName);
    if (arquivo.isEmpty() || !nomesGravaveis(AppName, KeyName)) return 0;
    QString valor = NewString;
    valor.remove(QStringLiteral("\r\n"));
    valor.remove(QLatin1Char('\r'));
    valor.remove(QLatin1Char('\n'));
    return plataforma::gravarTextoPerfil(AppName.toStdString(), KeyName.toStdString(),
                                         valor.toStdString(), arquivo.toStdString())
               ? 1
               : 0;
}

QString ClassINI::GetString(const QString& AppName, const QString& KeyName, const QString& DEFAULT,
                            qint32 MaxSize, const QString& FileName) const {
    const QString arquivo = GetIniFileName(FileName);
    // A buffer without room for a character returns nothing read: the default stands.
    if (arquivo.isEmpty() || MaxSize <= 1) return DEFAULT;
    return deUtf8SemCorte(plataforma::lerTextoPerfil(
        AppName.toStdString(), KeyName.toStdString(), DEFAULT.toStdString(),
        static_cast<std::uint32_t>(MaxSize), arquivo.toStdString()));
}

qint32 ClassINI::GetInt(const QString& AppName, const QString& KeyName, qint16 DEFAULT,
                        const QString& FileName) const {
    const QString arquivo = GetIniFileName(FileName);
    if (arquivo.isEmpty()) return DEFAULT;
    return static_cast<qint32>(plataforma::lerInteiroPerfil(
        AppName.toStdString(), KeyName.toStdString(), DEFAULT, arquivo.toStdString()));
}

ClassINI::Longo ClassINI::GetLong(const QString& AppName, const QString& KeyName, qint32 DEFAULT,
                                  qint16 MaxSize, const QString& FileName) const {
    const QString padrao = QString::number(DEFAULT);
    QString texto = GetString(AppName, KeyName, padrao, MaxSize, FileName);
    if (texto.isEmpty()) texto = padrao;
    return fTextoParaLongo(texto);
}

}  // namespace vvz
