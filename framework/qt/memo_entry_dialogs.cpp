/*
 * Builds two editing windows that do not block their caller and plugs them into a settings panel.
 * The memo dialog hands each edit to its callback at once, and its discard button sends the
 * starting text back. The entry dialog collects control descriptions, turns them into editors in
 * Execute and reports the values once through OnClose, as accepted or not.
 * InstallSettingsDialogHooks connects both: multi-line options are edited in the memo, and a list
 * view gets a new row from one edit per column.
 */
#include "framework/qt/memo_entry_dialogs.h"
#include "core/qtstrings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/advancedmemo.h"
#include "controls/buttonsedits.h"
#include "controls/virtuallistview.h"
#include "framework/qt/actionlist_controls.h"
#include "framework/qt/settings_container_panel.h"
#include "texts/text_table.h"

namespace qb {

namespace {

QLabel* BoldLabel(const std::string& text, QWidget* parent) { return MakeBoldLabel(ToQString(text), parent); }


}  // namespace

QWidget* ShowSettingsContainerMemoDialog(std::int32_t controlIndex, const std::string& caption,
                                         const std::string& text, const std::string& fontName,
                                         int fontSize,
                                         std::function<void(std::int32_t, const std::string&)> onChange) {
  auto* w = new QWidget(nullptr, kOptionEditorWindow);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setObjectName("memoDialog");
  w->setWindowTitle(ToQString(caption.empty() ? SprText(30) : caption));
  w->resize(500, 250);
  w->setMinimumSize(400, 200);
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(10, 10, 10, 5);
  lay->setSpacing(2);
  auto* memo = new TAdvancedMemo(w);
  memo->setObjectName("memo");
  QFont f = memo->font();
  // An empty font name, or a size of 0 or less, keeps the memo's own setting.
  if (!fontName.empty()) f.setFamily(ToQString(fontName));
  if (fontSize > 0) f.setPointSize(fontSize);
  memo->setFont(f);
  memo->SetText(text);
  lay->addWidget(memo, 1);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 5, 0, 5);
  auto* discard = new QPushButton(ToQString(SprText(68)), w);
  discard->setObjectName("discard");
  auto* ok = new QPushButton(ToQString(SprText(188)), w);
  ok->setObjectName("ok");
  for (QPushButton* b : {discard, ok}) {
    b->setMinimumWidth(80);
    row->addWidget(b);
  }
  row->addStretch(1);
  lay->addLayout(row);
  auto report = std::make_shared<std::function<void(std::int32_t, const std::string&)>>(std::move(onChange));
  // Connected after SetText, so loading the starting text reports nothing. Closing by the title
  // bar sends no further report, so edits already reported stand.
  QObject::connect(memo, &QPlainTextEdit::textChanged, w, [report, memo, controlIndex] {
    if (*report) (*report)(controlIndex, memo->Text());
  });
  QObject::connect(ok, &QPushButton::clicked, w, [report, memo, controlIndex, w] {
    if (*report) (*report)(controlIndex, memo->Text());
    w->close();
  });
  // The captured text is the one from opening, so discarding reverts the live reports: open with
  // "a", type "b" after it, and the callback gets "ab", then "a" on discard.
  QObject::connect(discard, &QPushButton::clicked, w, [report, text, controlIndex, w] {
    if (*report) (*report)(controlIndex, text);
    w->close();
  });
  w->show();
  return w;
}

int TSettingsContainerVirtualListViewDialog::AddControlDescription(std::int32_t kind,
                                                                   const std::string& caption,
                                                                   const std::string& value) {
  controls_.push_back({kind, caption, value});
  return static_cast<int>(controls_.size()) - 1;
}

// Returns one string per description, in the order added. Where there is no editor, because
// Execute has not run or the kind is unknown, the declared value is used; for a check box it is
// normalised, so "1" stays "1" and anything else, such as "yes", becomes "0".
TStrArray TSettingsContainerVirtualListViewDialog::Values() const {
  TStrArray out;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    QWidget* e = i < editors_.size() ? editors_[i].data() : nullptr;
    if (auto* m = qobject_cast<TAdvancedMemo*>(e)) {
      out.push_back(m->Text());
    } else if (auto* ed = qobject_cast<TAdvancedEdit*>(e)) {
      out.push_back(ed->Text());
    } else if (auto* c = qobject_cast<QCheckBox*>(e)) {
      out.push_back(c->isChecked() ? "1" : "0");
    } else {
      out.push_back(controls_[i].ControlKind == 2 ? (controls_[i].Value == "1" ? "1" : "0")
                                                  : controls_[i].Value);
    }
  }
  return out;
}

// Only the first call counts. OK calls Finish(true) and then closes the window, whose close event
// calls Finish(false); closed_ drops that second call.
void TSettingsContainerVirtualListViewDialog::Finish(bool accepted) {
  if (closed_) return;
  closed_ = true;
  const TStrArray values = Values();
  // Called through a copy because the callback may clear OnClose, as the list view hook does; run
  // from the member, it would destroy its own captures in mid-call.
  auto done = OnClose;
  if (done) done(accepted, values);
}

namespace {

// Closing by the title bar counts as Cancel.
class EntryWindow : public QWidget {
 public:
  std::function<void()> OnClosing;
  using QWidget::QWidget;

 protected:
  // The callback runs while the child editors still exist, so Finish can read their values.
  void closeEvent(QCloseEvent* e) override {
    if (OnClosing) OnClosing();
    QWidget::closeEvent(e);
  }
};

}  // namespace

// True means the window is showing, not that the entry was accepted; that arrives later through
// OnClose. Descriptions must be added before the first call, since the editors are built here.
bool TSettingsContainerVirtualListViewDialog::Execute() {
  if (window_) {
    window_->show();
    window_->raise();
    return true;
  }
  auto* w = new EntryWindow(nullptr, kOptionEditorWindow);
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setObjectName("entryDialog");
  w->setWindowTitle(ToQString(StrCaption));
  w->setMinimumSize(400, 100);
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(10, 10, 10, 10);
  bool optionsLabel = false;
  editors_.clear();
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto& d = controls_[i];
    QWidget* editor = nullptr;
    if (d.ControlKind == 0) {
      lay->addWidget(BoldLabel(d.Caption, w));
      auto* m = new TAdvancedMemo(w);
      m->setMinimumHeight(120);
      m->SetText(d.Value);
      lay->addWidget(m);
      lay->addSpacing(5);
      editor = m;
    } else if (d.ControlKind == 1) {
      lay->addWidget(BoldLabel(d.Caption, w));
      auto* e = new TAdvancedEdit(w);
      e->SetText(d.Value);
      lay->addWidget(e);
      editor = e;
    } else if (d.ControlKind == 2) {
      if (!optionsLabel) {
        lay->addWidget(BoldLabel(SprText(26).empty() ? "Options" : SprText(26), w));
        optionsLabel = true;
      }
      auto* c = new TCheckBoxML(w);
      c->SetCaption(d.Caption);
      c->setChecked(d.Value == "1");
      lay->addWidget(c);
      editor = c;
    }
    if (editor) editor->setObjectName(QString("entry%1").arg(i));
    // Stored even when null, for an unknown kind, so that editors_[i] keeps matching controls_[i]
    // in Values.
    editors_.emplace_back(editor);
  }
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 10, 0, 0);
  row->setSpacing(6);
  auto* cancel = new QPushButton(ToQString(StrCancel.empty() ? SprText(196) : StrCancel), w);
  cancel->setObjectName("cancel");
  auto* ok = new QPushButton(ToQString(StrOk.empty() ? std::string("OK") : StrOk), w);
  ok->setObjectName("ok");
  ok->setDefault(true);
  row->addWidget(cancel);
  row->addWidget(ok);
  row->addStretch(1);
  lay->addLayout(row);
  lay->addStretch(1);
  // Finish(true) must come before close, or the close event would report a cancel first. The
  // cancel button relies on that event and only closes.
  QObject::connect(ok, &QPushButton::clicked, w, [this, w] {
    Finish(true);
    w->close();
  });
  QObject::connect(cancel, &QPushButton::clicked, w, [w] { w->close(); });
  w->OnClosing = [this] { Finish(false); };
  window_ = w;
  w->resize(400, w->sizeHint().height());
  w->show();
  return true;
}

void InstallSettingsDialogHooks(TSettingsContainer& panel) {
  panel.MultiLineTextDialog = [](std::int32_t controlID, const std::string& title,
                                 const std::string& fontName, int fontSize, const std::string& text,
                                 std::function<void(const std::string&)> setText) {
    ShowSettingsContainerMemoDialog(controlID, title, text, fontName, fontSize,
                                    [setText](std::int32_t, const std::string& t) { setText(t); });
  };
  panel.ListViewEntryDialog = [](std::int32_t /*listViewID*/, TVirtualListView* view) {
    auto* d = new TSettingsContainerVirtualListViewDialog;
    for (int c = 0; c < view->Data().ListColumnCount(); ++c) {
      const auto* col = view->Data().ColumnOf(c);
      // A column without data still gets an edit with an empty caption, so the values stay lined
      // up with the columns.
      d->AddControlDescription(1, col ? col->Caption : std::string(), "");
    }
    d->StrCaption = SprText(512);
    // The list may be destroyed while the dialog is open; the guard then turns null and the new
    // row is dropped.
    QPointer<TVirtualListView> guard(view);
    d->OnClose = [d, guard](bool accepted, const TStrArray& values) {
      if (accepted && guard) {
        guard->AddItemTexts(false, guard->GetNextFreeItemID(1), values);
      }
      // Finish is still running on d at this point, so d is not deleted here but when its window
      // is destroyed.
      d->OnClose = nullptr;
      // The window is closing; the description object goes with it.
      QObject::connect(d->Window(), &QObject::destroyed, [d] { delete d; });
    };
    d->Execute();
  };
}

}  // namespace qb
