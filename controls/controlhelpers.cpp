#include "controls/controlhelpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <climits>

#include "controls/fontmeasurer.h"
#include "controls/textfit.h"
#include "controls/types.h"

namespace qb {
namespace {

// The caption as shown: a single "&" marks the mnemonic and takes no room.
std::string ShownCaption(const QWidget* control) {
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(control)) text = b->text();
  else if (auto* l = qobject_cast<const QLabel*>(control)) text = l->text();
  else if (auto* g = qobject_cast<const QGroupBox*>(control)) text = g->title();
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown.toStdString();
}

class TPopupEscapeFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (!QApplication::activePopupWidget() || !IsEscapeShortcutCheck(event)) return false;
    // Taken here, the key press reaches the popup, which closes itself.
    event->accept();
    return true;
  }
};

}  // namespace

void KeepEscapeForPopups() {
  const QString name = QStringLiteral("qb_popup_escape");
  if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new TPopupEscapeFilter(qApp);
  filter->setObjectName(name);
  qApp->installEventFilter(filter);
}

bool IsEscapeShortcutCheck(const QEvent* event) {
  return event->type() == QEvent::ShortcutOverride &&
         static_cast<const QKeyEvent*>(event)->matches(QKeySequence::Cancel);
}

int FitControlWidthToText(QWidget* control, const TextMeasurer& m, int minWidth, int padding) {
  const int captionWidth = m.TextWidth(ShownCaption(control));
  if (qobject_cast<QCheckBox*>(control)) return std::max(minWidth, captionWidth + 25);
  control->resize(std::max(minWidth, captionWidth + 2 * padding), control->height());
  return control->width();
}

int GetMaxHeight(std::initializer_list<QWidget*> controls) {
  int h = 0;
  for (QWidget* c : controls)
    if (c) h = std::max(h, c->height());
  return h;
}

int GetMaxControlHeight(const TControlArray& controls) {
  int h = 0;
  for (QWidget* c : controls)
    if (c) h = std::max(h, c->height());
  return h;
}

int GetMinControlTop(const TControlArray& controls) {
  int top = INT_MAX;
  for (QWidget* c : controls)
    if (c) top = std::min(top, c->y());
  return top;
}

void CenterControlsVertically(const TControlArray& controls) {
  const int h = GetMaxControlHeight(controls);
  const int top = GetMinControlTop(controls);
  for (QWidget* c : controls)
    if (c) c->move(c->x(), top + (h - c->height()) / 2);
}

void StackControlsVertically(std::initializer_list<QWidget*> controls) {
  int top = 0;
  for (QWidget* c : controls) {
    if (!c || c->isHidden()) continue;
    c->move(c->x(), top);
    top += c->height();
  }
}

void HideSuperfluousMenuSeparators(QMenu* menu) {
  QAction* lastShown = nullptr;
  bool itemSinceSeparator = false;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) {
      a->setVisible(itemSinceSeparator);
      if (itemSinceSeparator) lastShown = a;
      itemSinceSeparator = false;
    } else if (a->isVisible()) {
      itemSinceSeparator = true;
    }
  }
  // Separators after lastShown were all hidden for want of items, so no
  // item since the last separator means none after lastShown either.
  if (lastShown && !itemSinceSeparator) lastShown->setVisible(false);
}

namespace {

// The size of family name whose "Wg" is as high as in reference's font,
// both measured on the same bitmap; 12 without a family.
int MatchingSize(const QWidget* reference, const std::string& name) {
  if (IsNoValue(name)) return 12;
  return GetFontSizeForHeight(name, FontMeasurer(reference->font(), MeasuringDevice()).TextHeight());
}

}  // namespace

void GetMonospaceFont(const QWidget* reference, std::string& name, int& size,
                      const std::vector<std::string>& installed) {
  name = GetMonospaceFontName(kNoValueMarker, installed);
  size = MatchingSize(reference, name);
}

void GetMonospaceFont(const QWidget* reference, std::string& name, int& size) {
  GetMonospaceFont(reference, name, size, InstalledFontFamilies());
}

void ApplyMonospaceFont(const QWidget* reference, std::initializer_list<QWidget*> controls) {
  std::string name;
  int size = 0;
  GetMonospaceFont(reference, name, size);
  if (IsNoValue(name)) return;
  for (QWidget* c : controls) {
    if (!c) continue;
    QFont f = c->font();
    f.setFamily(QString::fromStdString(name));
    f.setPointSize(size);
    c->setFont(f);
  }
}

// Sets the state without running the click and change handlers; blocking
// every signal of the box for the moment does that and nothing more here.
void SetCheckedWithoutEvents(QWidget* control, bool checked) {
  QAbstractButton* button = qobject_cast<QCheckBox*>(control);
  if (!button) button = qobject_cast<QRadioButton*>(control);
  if (!button) return;
  const QSignalBlocker blocker(button);
  button->setChecked(checked);
}

}  // namespace qb
