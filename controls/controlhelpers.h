// Routines around pages built in code: measuring and aligning groups of
// controls, menu separators, the monospace font, checking without events,
// Esc for what is open.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "controls/textmeasurer.h"

class QEvent;
class QMenu;
class QWidget;

namespace qb {

// Null entries are allowed and skipped.
using TControlArray = std::vector<QWidget*>;

// A push button: max(minWidth, caption width + 2 x padding), set and
// returned. A check box: max(minWidth, caption width + 25), returned, the
// box unchanged. Any other control: set as for a button; its resulting
// width returned.
int FitControlWidthToText(QWidget* control, const TextMeasurer& m, int minWidth, int padding);
// Largest height of the non-null controls, 0 for none.
int GetMaxHeight(std::initializer_list<QWidget*> controls);
int GetMaxControlHeight(const TControlArray& controls);
// Smallest top, INT32_MAX for none.
int GetMinControlTop(const TControlArray& controls);
// Each control centred on the tallest, from the smallest top.
void CenterControlsVertically(const TControlArray& controls);
// The shown controls one below the other from top 0; hidden and null ones
// skipped.
void StackControlsVertically(std::initializer_list<QWidget*> controls);
// A separator shows only with a visible item between it and the previous
// separator (or the menu's start), and never last. Top level only.
void HideSuperfluousMenuSeparators(QMenu* menu);
// The first installed monospace family and the point size whose "Wg" height
// matches reference's font; without one, the no-value marker and 12.
void GetMonospaceFont(const QWidget* reference, std::string& name, int& size);
void GetMonospaceFont(const QWidget* reference, std::string& name, int& size,
                      const std::vector<std::string>& installed);
// Gives the controls that font, when there is one; else changes nothing.
void ApplyMonospaceFont(const QWidget* reference, std::initializer_list<QWidget*> controls);
// A check box or radio button checked with all its signals held back;
// other controls unchanged.
void SetCheckedWithoutEvents(QWidget* control, bool checked);

// Esc while a drop-down list or a menu is open belongs to that popup, never
// to a window's Esc shortcut: an application-wide filter, made once (later
// calls change nothing), claims the key for the popup. Qt's combo box list
// closes itself on the shortcut check without claiming the key, so the
// window's shortcut would run as well.
void KeepEscapeForPopups();
// Whether event is the shortcut check of Esc: a control with something open
// (an editor, a panel) accepts it and then closes that on the key press.
bool IsEscapeShortcutCheck(const QEvent* event);

}  // namespace qb
