// Mirroring a widget for a right-to-left language.
#pragma once

class QWidget;

namespace qb {

// Sets the widget's layout direction to the language's reading direction
// (right to left for Arabic only) and mirrors the children that no layout
// places, on all levels. Returns whether the direction changed; a second
// call with the same language does nothing. A widget without children is
// switched too (its own alignment follows the direction).
bool FlipControlForLanguage(QWidget* control, int language);

}  // namespace qb
