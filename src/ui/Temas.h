#pragma once
// The suite's themes: the fixed table of theme numbers, names, resource files, appearance codes
// and alternate-row colours, and the choice of the theme at start-up by the resources present.
// Applying a theme to widgets is ui/gui's.

#include <QString>

namespace vvz::ui {

}  // namespace vvz::ui
