#include "ClassINI.h"

#include "platform/PerfilPrivado.h"

#include <QDir>
#include <QLocale>
#include <string>

namespace vvz {

ClassINI::ClassINI(const Configuracao& configuracao) : pastaTemp_(configuracao.pastaTempIni()) {}

QString ClassINI::GetIniFileName(const QString& vArquivo) const {
    return QDir(pastaTemp_).filePath(vArquivo);
}

qint16 ClassINI::WriteString(const QString& AppName, const QString& KeyName,
                             const QString& NewString, const QString& FileName) const {
    QString valor = NewString;
    valor.remove(QStringLiteral("\r\n"));
    valor.remove(QLatin1Char('\r'));
    valor.remove(QLatin1Char('\n'));
    return plataforma::gravarTextoPerfil(AppName.toStdString(), KeyName.toStdString(),
                                         valor.toStdString(),
                                         GetIniFileName(FileName).toStdString())
               ? 1
               : 0;
}

QString ClassINI::GetString(const QString& AppName, const QString& KeyName, const QString& DEFAULT,
                            qint32 MaxSize, const QString& FileName) const {
    return QString::fromStdString(plataforma::lerTextoPerfil(
        AppName.toStdString(), KeyName.toStdString(), DEFAULT.toStdString(),
        static_cast<std::uint32_t>(MaxSize), GetIniFileName(FileName).toStdString()));
}

qint32 ClassINI::GetInt(const QString& AppName, const QString& KeyName, qint16 DEFAULT,
                        const QString& FileName) const {
    return static_cast<qint32>(
        plataforma::lerInteiroPerfil(AppName.toStdString(), KeyName.toStdString(), DEFAULT,
                                     GetIniFileName(FileName).toStdString()));
}

ClassINI::Longo ClassINI::GetLong(const QString& AppName, const QString& KeyName, qint32 DEFAULT,
                                  qint16 MaxSize, const QString& FileName) const {
    QString texto = GetString(AppName, KeyName, QString::number(DEFAULT), MaxSize, FileName);
    if (texto.isEmpty()) texto = QString::number(DEFAULT);
    Longo r;
    bool ok = false;
    r.valor = QLocale().toInt(texto, &ok);
    if (!ok) r.erro = {erros::kTiposIncompativeis, QStringLiteral("Tipos incompatíveis")};
    return r;
}

}  // namespace vvz
