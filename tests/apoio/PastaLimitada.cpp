#include "PastaLimitada.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace vvz::teste {

PastaLimitada::PastaLimitada(const QString& pasta, qint64 bytes)
    : pasta_(QFile::encodeName(pasta)) {
    if (::geteuid() != 0) {
        motivo_ = QStringLiteral("mounting needs the superuser");
        return;
    }
    // The folder keeps its owner and permissions, so that a run as another user finds it as
    // before; only its room changes.
    struct stat antes {};
    if (::stat(pasta_.constData(), &antes) != 0) {
        const int erro = errno;
        motivo_ = pasta + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(erro));
        return;
    }
    const QByteArray opcoes = "size=" + QByteArray::number(bytes) + ",mode=0" +
                              QByteArray::number(antes.st_mode & 07777, 8) +
                              ",uid=" + QByteArray::number(antes.st_uid) +
                              ",gid=" + QByteArray::number(antes.st_gid);
    montada_ = ::mount("vvz-limitada", pasta_.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       opcoes.constData()) == 0;
    if (montada_) return;
    const int erro = errno;
    motivo_ =
        QStringLiteral("mount -t tmpfs -o %1 %2: %3")
            .arg(QString::fromLatin1(opcoes), pasta, QString::fromLocal8Bit(std::strerror(erro)));
}

PastaLimitada::~PastaLimitada() {
    if (!montada_) return;
    // Detached when busy, so that a process still holding a file there cannot keep it mounted.
    if (::umount2(pasta_.constData(), 0) != 0) ::umount2(pasta_.constData(), MNT_DETACH);
}

bool naIntegracaoContinua() {
    return qEnvironmentVariable("CI") == QStringLiteral("true");
}

}  // namespace vvz::teste
