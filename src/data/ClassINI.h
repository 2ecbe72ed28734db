#pragma once
// The suite's INI settings files: sections, keys and values read and written through the
// private-profile reader and writer of the platform seam. Every INI file named to it lives in
// the system's Temp folder, a setting ([Dados] PastaTemp) on this platform.

#include "base/Configuracao.h"
#include "base/Erro.h"

#include <QString>
#include <QtGlobal>

namespace vvz {

class ClassINI {
public:
    explicit ClassINI(const Configuracao& configuracao);

    /// The full path of that INI file in the Temp folder; "" for a name that would leave it (a
    /// path separator of either platform, "." or ".."), which every method then refuses.
    QString GetIniFileName(const QString& vArquivo) const;

    /// Writes [AppName] KeyName = NewString, with every line break of the value removed. The
    /// operating system's result: non-zero on success; 0 too, with nothing written, for names
    /// the file cannot hold (a key with "=" or starting with "[" or ";", a section with "]", a
    /// line break in either).
    qint16 WriteString(const QString& AppName, const QString& KeyName, const QString& NewString,
                       const QString& FileName) const;

    /// The value read into a buffer of MaxSize bytes of UTF-8 (a character cut by it is
    /// dropped), or DEFAULT when the key is missing or the buffer has no room (MaxSize <= 1).
    QString GetString(const QString& AppName, const QString& KeyName, const QString& DEFAULT,
                      qint32 MaxSize, const QString& FileName) const;

    /// The value read as an integer by the operating system, or DEFAULT when the key is missing.
    qint32 GetInt(const QString& AppName, const QString& KeyName, qint16 DEFAULT,
                  const QString& FileName) const;

    /// The value, read into a buffer of MaxSize, converted to a 32-bit integer by
    /// fTextoParaLongo; DEFAULT when it is missing or empty.
    struct Longo {
        qint32 valor = 0;
        Erro erro;  ///< the conversion failed: the text is not a number
    };
    Longo GetLong(const QString& AppName, const QString& KeyName, qint32 DEFAULT, qint16 MaxSize,
                  const QString& FileName) const;

private:
    QString pastaTemp_;
};

/// GetLong's conversion: blanks, an optional sign and decimal digits, the same in every
/// locale; error 13 for anything else, 6 for a number outside 32 bits.
ClassINI::Longo fTextoParaLongo(const QString& texto);

}  // namespace vvz
