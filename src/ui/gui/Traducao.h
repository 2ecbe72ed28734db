#pragma once
// Qt's own Portuguese texts: the buttons of the standard dialogs, the context menus of the text
// boxes, the standard buttons.

#include <QString>

namespace vvz::ui {

/// Installs Qt's Brazilian Portuguese translation in the running application, looked for beside
/// the executable (where a Windows install puts it, also under "translations") and then where
/// Qt keeps its translations. The file it loaded; "" when there is none, and the program goes
/// on in Qt's English.
QString pCarregarTraducaoQt();

}  // namespace vvz::ui
