#pragma once
// The cipher shared with the maker's web page: a repeating-key XOR over the 8-bit codes of the
// text (the site's single-byte code page, Windows-1252), carried as upper-case hexadecimal,
// and the checksum of a plain command.

#include <QByteArray>
#include <QString>

namespace vvz {

/// The text's 8-bit codes in Windows-1252; characters outside it become '?'.
QByteArray paraCodigos8(const QString& texto);
/// The characters of 8-bit codes in Windows-1252.
QString deCodigos8(const QByteArray& codigos);

/// Encoding: every character as the two upper-case hex digits of its 8-bit code. Decoding: two
/// characters at a time, a digit above "9" counting as its code minus 55 and any other as its
/// code minus 48; a lone final digit counts as both digits of its pair. Only upper-case digits
/// decode correctly, as the page has always done it. A pair whose value falls outside 0..255
/// cannot be a character: decoding then fails (ok false) and gives "".
QString fConverterHexa(const QString& texto, bool codificar, bool* ok = nullptr);

/// Enciphers (cifrar true: the result is hexadecimal) or deciphers (the text is hexadecimal)
/// with the key repeated over the text. Deciphering fails (ok false) as decoding does.
QString fCifrarTexto(const QString& texto, const QString& chave, bool cifrar, bool* ok = nullptr);

/// The sum of the 8-bit codes of the text's characters ("ABC" gives 198).
qint32 fSomaCaracteres(const QString& texto);

}  // namespace vvz
