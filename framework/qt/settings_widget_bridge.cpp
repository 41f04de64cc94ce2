/*
 * Moves settings values between stored strings or tables and the live Qt controls registered for
 * them. Each call switches on the record's Kind, casts its Control to the class that kind stands
 * for and reads or writes one property. Value and SetValue are a pair and must use the same text
 * form per kind, or a stored setting would not come back as it was saved; Table and SetTable are
 * the pair for list views. A null control is skipped, with an empty result on reading.
 */
#include "framework/qt/settings_widget_bridge.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QRadioButton>

#include "controls/choiceboxes.h"
#include "controls/collapsiblepanel.h"
#include "controls/collapsiblesplitterpanel.h"
#include "controls/splitterpanel.h"
#include "controls/virtuallistview.h"
#include "core/basic.h"
#include "texts/qt/flip_control.h"

namespace qb {

namespace {

// Returns null both for a record whose control is null and for one of another class; the assertion
// stops on the second case alone. Callers test the result, since Q_ASSERT_X vanishes in release
// builds.
template <class T>
T* As(const TSettingsObjRegisteredControl& r) {
  T* c = qobject_cast<T*>(r.Control.data());
  Q_ASSERT_X(c || !r.Control, "TSettingsQtBridge", "registered control of the wrong class");
  return c;
}

// Call it for the two button kinds only: every kind but rkCheckBox is cast as a radio button.
QAbstractButton* Button(const TSettingsObjRegisteredControl& r) {
  return r.Kind == rkCheckBox ? static_cast<QAbstractButton*>(As<QCheckBox>(r))
                              : static_cast<QAbstractButton*>(As<QRadioButton>(r));
}

}  // namespace

// Numbers and states come back as decimal text, buttons as "1" or "0". An empty string means no
// control or a kind without a single value, such as rkVirtualListView.
std::string TSettingsQtBridge::Value(const TSettingsObjRegisteredControl& r) const {
  switch (r.Kind) {
    case rkCheckBox: case rkRadioButton:
      if (QAbstractButton* b = Button(r)) return b->isChecked() ? "1" : "0";
      break;
    case rkComboBoxText:
      if (auto* c = As<QComboBox>(r)) return c->currentText().toStdString();
      break;
    case rkTextComboBox:
      if (auto* c = As<TTextComboBox>(r)) return c->TextRaw();
      break;
    case rkSplitterPanel:
      if (auto* s = As<TSplitterPanel>(r)) return std::to_string(s->GetSplitterPositionRelativeInt());
      break;
    case rkCollapsibleSplitterPosition:
      if (auto* s = As<TCollapsibleSplitterPanel>(r))
        return std::to_string(s->GetSplitterPositionRelativeInt());
      break;
    case rkCollapsibleSplitterOpenState:
      if (auto* s = As<TCollapsibleSplitterPanel>(r)) return std::to_string(s->GetOpenStateAsInt());
      break;
    case rkCollapsiblePanel:
      if (auto* p = As<TCollapsiblePanel>(r)) return std::to_string(p->GetOpenAsInt());
      break;
    default: break;
  }
  return {};
}

// Text that is no number falls back to -1 for splitter positions and to 1 for open states. Buttons
// are checked by "1" alone, so an empty value unchecks them.
void TSettingsQtBridge::SetValue(const TSettingsObjRegisteredControl& r, const std::string& value) {
  switch (r.Kind) {
    case rkCheckBox: case rkRadioButton:
      if (QAbstractButton* b = Button(r)) b->setChecked(value == "1");
      break;
    case rkComboBoxText:
      if (auto* c = As<QComboBox>(r)) c->setCurrentText(QString::fromStdString(value));
      break;
    case rkTextComboBox:
      if (auto* c = As<TTextComboBox>(r)) c->SetTextRaw(value);
      break;
    case rkSplitterPanel:
      if (auto* s = As<TSplitterPanel>(r)) s->SetSplitterPositionRelativeInt(StrToIntDef(value, -1));
      break;
    case rkCollapsibleSplitterPosition:
      if (auto* s = As<TCollapsibleSplitterPanel>(r))
        s->SetSplitterPositionRelativeInt(StrToIntDef(value, -1));
      break;
    case rkCollapsibleSplitterOpenState:
      if (auto* s = As<TCollapsibleSplitterPanel>(r)) s->SetOpenStateAsInt(StrToIntDef(value, 1));
      break;
    case rkCollapsiblePanel:
      if (auto* p = As<TCollapsiblePanel>(r)) p->SetOpenAsInt(StrToIntDef(value, 1));
      break;
    default: break;
  }
}

// Flag1 and Flag2 go to the list view in the same order here and in SetTable, which keeps saved
// and loaded tables alike.
TStrArray2D TSettingsQtBridge::Table(const TSettingsObjRegisteredControl& r) const {
  if (r.Kind != rkVirtualListView) return {};
  auto* v = As<TVirtualListView>(r);
  return v ? v->SaveToStrArray2D(r.Flag1, r.Flag2, false) : TStrArray2D();
}

void TSettingsQtBridge::SetTable(const TSettingsObjRegisteredControl& r, const TStrArray2D& table) {
  if (r.Kind != rkVirtualListView) return;
  if (auto* v = As<TVirtualListView>(r)) v->LoadFromStrArray2D(r.Flag1, r.Flag2, table, true);
}

// Two kinds react to a language: text combo boxes and controls registered for flipping; the rest
// are ignored.
void TSettingsQtBridge::SetLanguage(const TSettingsObjRegisteredControl& r, std::int32_t language) {
  if (r.Kind == rkTextComboBox) {
    if (auto* c = As<TTextComboBox>(r)) c->SetLanguage(language);
  } else if (r.Kind == rkBiDiFlip) {
    if (auto* w = As<QWidget>(r)) FlipControlForLanguage(w, language);
  }
}

// Blocks until the box is closed. Kinds other than Error and Warning get the information icon.
void ShowSettingsMessage(QWidget* parent, const TSettingsMessage& message) {
  const QMessageBox::Icon icon = message.Kind == TSettingsMessageKind::Error     ? QMessageBox::Critical
                                : message.Kind == TSettingsMessageKind::Warning ? QMessageBox::Warning
                                                                                : QMessageBox::Information;
  QMessageBox box(icon,
                  QString::fromStdString(message.Title), QString::fromStdString(message.Text),
                  QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace qb
