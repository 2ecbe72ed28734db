/*
 * Escapes text one UTF-16 unit at a time. The five markup characters become named entities, units
 * below 0x20 become hexadecimal character references, and everything else is copied as it is.
 */
#include "Xml.h"

namespace vvz {

QString fEscaparXml(const QString& vTexto) {
    QString r;
    r.reserve(vTexto.size());
    for (const QChar c : vTexto) {
        switch (c.unicode()) {
            case '&':
                r += QStringLiteral("&amp;");
                break;
            case '<':
                r += QStringLiteral("&lt;");
                break;
            case '>':
                r += QStringLiteral("&gt;");
                break;
            case '\'':
                r += QStringLiteral("&apos;");
                break;
            case '"':
                r += QStringLiteral("&quot;");
                break;
            default:
                // A tab (0x09) becomes "&#x9;". A width of 0 adds no padding.
                if (c.unicode() < 0x20)
                    r += QStringLiteral("&#x%1;").arg(c.unicode(), 0, 16);
                else
                    r += c;
        }
    }
    return r;
}

}  // namespace vvz
