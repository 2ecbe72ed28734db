#pragma once
// A small, soon full disk under a folder of the run: a real "No space left on device" from
// every process that writes there, the self-extractor included, where a file-size limit would
// reach only this process and its children.

#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vvz::teste {

/// A tmpfs of that many bytes mounted over an existing folder while this lives. The folder's
/// own entries are hidden meanwhile: put the files there after mounting. Needs the right to
/// mount: see montada().
class PastaLimitada {
public:
    PastaLimitada(const QString& pasta, qint64 bytes);
    ~PastaLimitada();
    PastaLimitada(const PastaLimitada&) = delete;
    PastaLimitada& operator=(const PastaLimitada&) = delete;

    bool montada() const { return montada_; }
    /// Why it is not mounted (no superuser, or a container that forbids mounting).
    const QString& motivo() const { return motivo_; }

private:
    QByteArray pasta_;
    bool montada_ = false;
    QString motivo_;
};

/// Whether the tests run on the CI machine, where what a test needs must be there.
bool naIntegracaoContinua();

}  // namespace vvz::teste

/// In a test body: skips the test when the folder could not be limited, but fails it on the CI
/// machine, where a skip would hide that the full-disk case went untested.
#define VVZ_EXIGIR_PASTA_LIMITADA(limitada)                                                        \
    do {                                                                                           \
        if ((limitada).montada()) break;                                                           \
        if (::vvz::teste::naIntegracaoContinua())                                                  \
            FAIL() << "cannot mount a small file system: " << (limitada).motivo().toStdString();   \
        GTEST_SKIP() << "cannot mount a small file system: " << (limitada).motivo().toStdString(); \
    } while (false)
