#pragma once
// Text written into XML made by hand (attribute values and element text).

#include <QString>

namespace vvz {

/// Safe inside an element or a single- or double-quoted attribute: the five markup characters as
/// entities, and every control character as a character reference, so that a tab or a line
/// break reaches the reader as written instead of normalised to a space.
QString fEscaparXml(const QString& vTexto);

}  // namespace vvz
