/*
 * Builds and runs the settings dialog of a settings object: custom pages laid out from its control
 * records, then the built-in pages its flags ask for. Widgets are created without captions; each
 * page keeps a list of caption functions, run when the page is first current in a language. User
 * changes go from a widget's signal into the settings object and on to its callbacks, while
 * RefreshDialogControls carries values the other way with refreshing_ set, so that they are not
 * reported back. The window deletes itself on close and then withdraws its pointers from the
 * settings object, which must outlive it.
 */
#include "framework/qt/settings_window.h"
#include "core/qtstrings.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/choiceboxes.h"
#include "controls/coloredit.h"
#include "controls/colors.h"
#include "controls/dialogs.h"
#include "controls/hexcolor.h"
#include "controls/htmlpanel.h"
#include "controls/types.h"
#include "core/basic.h"
#include "core/codepages.h"
#include "core/config.h"
#include "core/filetypes.h"
#include "framework/qt/save_file_dialog.h"
#include "framework/settings_object.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/qt/flip_control.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// IDs into the text table. They are resolved through Text whenever a caption is written, not once
// at start, so the same ID gives the wording of the language loaded at that moment.
constexpr int kTextSettings = 11;
constexpr int kTextLanguage = 12;
constexpr int kTextConfigure = 29;
constexpr int kTextDelete = 46;
constexpr int kTextYes = 189;
constexpr int kTextNo = 190;
// Files named in the question before Delete; the rest as "…".
constexpr std::size_t kDeleteFilesShown = 20;
constexpr int kTextCancel = 196;
constexpr int kTextSave = 200;
constexpr int kTextLoad = 219;
constexpr int kTextStorageOptions = 225;
constexpr int kTextStorageFormat = 226;
constexpr int kTextWriteBOM = 306;
constexpr int kTextSaveProfile = 493;
constexpr int kTextLoadProfile = 494;
constexpr int kTextSaveFile = 495;
constexpr int kTextLoadFile = 496;
constexpr int kTextSaveSettings = 553;
constexpr int kTextLoadSettings = 554;
constexpr int kTextTextFiles = 557;
constexpr int kTextSystemIntegration = 726;
constexpr int kTextError = 7;
constexpr int kTextNoProfiles = 791;

std::string Text(int id) { return SprText(id); }

// With IsCaptionBeside this covers the types that have both a value control and a label. A type
// added to either needs its own case in makeValue of BuildCustomPage, whose default branch builds
// a code page box.
bool IsCaptionAbove(std::int32_t t) {
  return t == ctEditTextTop || t == ctColorEditTextTop || t == ctFontNameEditTextTop ||
         t == ctCodePageComboBoxTextTop;
}
bool IsCaptionBeside(std::int32_t t) {
  return t == ctEditTextBeside || t == ctColorEditTextBeside || t == ctFontNameEditTextBeside ||
         t == ctCodePageComboBoxTextBeside;
}

// The help site's page on a topic in the reader's language.
std::string HelpAddress(const char* topic, std::int32_t language) {
  // Languages other than these three get the English page.
  const char* lang = language == kLangDE ? "de" : language == kLangES ? "es"
                     : language == kLangFR ? "fr" : "en";
  return std::string("https://quillbox.invalid/") + lang + "/" + topic;
}

// The row belongs to the layout v. It ends without a stretch, so callers add one after their last
// widget to keep the widgets at their natural width.
QHBoxLayout* NewRow(QVBoxLayout* v, int indent) {
  auto* row = new QHBoxLayout;
  row->setSpacing(kSettingsRowGap);
  if (indent > 0) row->addSpacing(indent);
  v->addLayout(row);
  return row;
}

// Check boxes, radio buttons and push buttons all pass through the QAbstractButton branch. A
// caption registered for a widget class not tested here would have no effect.
void SetCaption(QWidget* w, const QString& text) {
  if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
  else if (auto* p = dynamic_cast<THTMLPanel*>(w)) p->SetHTML(text.toStdString());
  else if (auto* t = qobject_cast<QTabWidget*>(w)) (void)t;
}

}  // namespace

// ---- Dialogs --------------------------------------------------------------------------------

TSettingsWindowDialogs TSettingsWindowDialogs::Standard() {
  // Fills the table with the real dialogs. The window reaches them only through
  // SettingsWindowDialogs, so a replaced entry is used from the next click on. Text results share
  // one convention: the handlers take kNoValueMarker and an empty string alike as "nothing
  // chosen".
  TSettingsWindowDialogs d;
  d.InputEdit = [](const std::string& title, const std::string& prompt, const std::string& ok,
                   const std::string& cancel, const std::function<bool(const std::string&)>& check) {
    std::string value;
    InputDialogEdit(title, prompt, ok, cancel, "", false, value, check);
    return value;
  };
  d.InputComboBox = [](const std::string& title, const std::string& prompt, const std::string& ok,
                       const std::string& cancel, const TStrArray& items) {
    std::string value;
    InputDialogComboBox(title, prompt, ok, cancel, "", items, value);
    return value;
  };
  d.SaveFile = [](QWidget* parent, const std::string& title, const std::string& fileName,
                  const std::string& ext, const std::string& filterCaption) {
    // Settings files are written through the safe writer; the question is
    // the only thing the overwrite needs.
    return ShowSaveFileDialog(fileName, ext, "", true, title, filterCaption, parent);
  };
  d.OpenFile = [](QWidget* parent, const std::string& title, const std::string& ext,
                  const std::string& filter) {
    (void)ext;
    // The filter arrives in the program's own notation and is converted for Qt. A cancelled Qt
    // dialog yields an empty path, turned into the marker here.
    const std::string path = GetOpenFileName(parent, title, "", ToQString(DialogFilterToQtFilter(filter)));
    return path.empty() ? std::string(kNoValueMarker) : path;
  };
  d.Error = [](QWidget* parent, const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::Critical, ToQString(title), ToQString(text), QMessageBox::Ok, parent);
    box.exec();
  };
  d.FileAssociations = [](const std::string& name, const std::string& path,
                          const std::vector<TFileAssociationRow>& rows) {
    ShowFileAssociationsDialog(name, path, rows);
  };
  d.Autostart = [](const std::string& name, const std::string& path, int choices, bool) {
    ShowAutostartDialog(name, path, choices);
  };
  return d;
}

// One table for the whole program, created at the first call and returned by reference: a change
// made through it holds for every settings window.
TSettingsWindowDialogs& SettingsWindowDialogs() {
  static TSettingsWindowDialogs dialogs = TSettingsWindowDialogs::Standard();
  return dialogs;
}

// ---- Free functions -------------------------------------------------------------------------

TSOWindow* SettingsWindowOf(const TSettingsObj& so) {
  // Null when no window is open, since a cast of a null pointer gives null; callers use this to
  // decide between reusing a window and making one.
  return qobject_cast<TSOWindow*>(so.SettingsWindow.data());
}

// Reuses the open window if there is one, in which case parent is ignored. An unknown pageID
// leaves the current page as it is. The closing SetLanguage is needed because selecting a page
// that is already current sends no currentChanged, and the page would stay without captions.
TSOWindow* ShowSettingsDialog(TSettingsObj& so, std::int32_t pageID, QWidget* parent) {
  TSOWindow* w = SettingsWindowOf(so);
  if (!w) w = new TSOWindow(so, parent);
  QWidget* page = w->Page(pageID);
  w->show();
  w->raise();
  w->activateWindow();
  if (page) w->pc()->setCurrentWidget(page);
  w->SetLanguage(so.Language);
  return w;
}

// An open window does the loading and storing itself, along with its captions. Without one, the
// text table is loaded only on a real change, but the language is stored either way.
void SetSettingsLanguage(TSettingsObj& so, std::int32_t language) {
  if (TSOWindow* w = SettingsWindowOf(so)) {
    w->SetLanguage(language);
    return;
  }
  if (language != so.Language) LoadLanguage(language);
  so.Language = language;
}

std::string GetSettingsDialogFilter(const TSettingsObj& so) {
  return GetExtensionDialogFilter(so.ProgName + " " + Text(kTextSettings), so.ProgFileExtSettings());
}

// Turns the declared "extension|caption" lines into rows, after an optional row for the settings
// files themselves. For example "txt | Text files" gives the extension "txt", the caption "Text
// files" and "txt" again as the third field. Only the first bar splits, so further bars stay in
// the caption; a line without a bar is dropped.
std::vector<TFileAssociationRow> GetSettingsFileAssociationRows(const TSettingsObj& so) {
  std::vector<TFileAssociationRow> rows;
  if (so.FileExtensionSettings)
    rows.push_back({so.ProgFileExtSettings(), Text(kTextSettings), "Settings"});
  for (const std::string& line : so.FileExtensions) {
    const auto bar = line.find('|');
    if (bar == std::string::npos) continue;
    const std::string ext = Trim(std::string_view(line).substr(0, bar));
    rows.push_back({ext, Trim(std::string_view(line).substr(bar + 1)), ext});
  }
  return rows;
}

// ---- Window ---------------------------------------------------------------------------------

TSOWindow::TSOWindow(TSettingsObj& so, QWidget* parent) : QDialog(parent), so_(so) {
  // Closing frees the window, so it has to be created with new, as ShowSettingsDialog does. The
  // destructor then clears what the settings object still holds of it.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setMinimumSize(500, 300);
  resize(720, 480);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(5, 5, 5, 5);
  pc_ = new QTabWidget(this);
  pc_->setObjectName("pc");
  v->addWidget(pc_);

  // Custom pages come first and in order, then the built-in ones. Page and SetLanguage find pages
  // by object name or tag rather than by position, so a left-out built-in page shifts nothing.
  for (std::int32_t i = 0; i < so_.CustomTabCount(); ++i) BuildCustomPage(i);
  if (so_.TabCodePage) BuildCodePage();
  if (so_.TabFileAssociations || so_.TabAutoStart || so_.TabContextMenu || so_.TabProgramShortCut)
    BuildSystemIntegrationPage();
  if (so_.TabLanguage) BuildLanguagePage();
  if (so_.TabSaveSettings) BuildSavePage();

  // The window is made known once its pages exist. The refresh callback captures this and is
  // therefore taken back in the destructor.
  so_.SettingsWindow = this;
  so_.OnRefreshDialogControls = [this] { RefreshDialogControls(); };
  // Connected after the pages are added, because adding the first tab already changes the current
  // page and would run SetLanguage on a half-built window. From here on, every tab switch captions
  // the new page if its texts are missing or in another language.
  connect(pc_, &QTabWidget::currentChanged, this, [this] { SetLanguage(so_.Language); });
}

TSOWindow::~TSOWindow() {
  // The records must not point at freed controls.
  const auto count = static_cast<std::int32_t>(so_.CustomControls().size());
  for (std::int32_t id = 0; id < count; ++id) {
    TSettingsObjCustomControl* c = so_.CustomControl(id);
    c->Control = nullptr;
    c->LabelControl = nullptr;
  }
  // The entries are cleared when they are this window's or when no window is recorded; those of
  // another window stay.
  if (so_.SettingsWindow == this || !so_.SettingsWindow) {
    so_.SettingsWindow = nullptr;
    so_.OnRefreshDialogControls = nullptr;
  }
}

// Translates a page ID into the object name given by NewPage, such as 2 into "tab2", and searches
// the tabs for it. Returns null when that page was not built, so callers have to test the result.
QWidget* TSOWindow::Page(std::int32_t pageID) const {
  QString name;
  switch (pageID) {
    case kPageCodePage: name = "tab_codepage"; break;
    case kPageLanguage: name = "tab_lang"; break;
    case kPageSave: name = "tab_save"; break;
    case kPageSystemIntegration: name = "tab_systemintegration"; break;
    default: name = "tab" + QString::number(pageID);
  }
  for (int i = 0; i < pc_->count(); ++i)
    if (pc_->widget(i)->objectName() == name) return pc_->widget(i);
  return nullptr;
}

// Makes an empty page whose layout is a QVBoxLayout; the page builders and helpers cast
// page->layout() to that class without a check. The tag of a custom page is its index, which
// SetLanguage uses to look up the tab caption. The tab text stays empty until then, and -1 marks
// the page as never captioned.
QWidget* TSOWindow::NewPage(const QString& name, std::int32_t tag) {
  auto* page = new QWidget;
  page->setObjectName(name);
  page->setProperty("Tag", tag);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(kSettingsPageMargin, kSettingsPageMargin, kSettingsPageMargin,
                        kSettingsPageMargin);
  v->setSpacing(kSettingsRowGap);
  pc_->addTab(page, QString());
  captionedLanguage_[page] = -1;
  return page;
}

// Stores a function instead of a text, so that a language switch can produce the caption anew. It
// runs in CaptionPage, long after the builder has returned: capture values or this, not references
// to locals.
void TSOWindow::AddCaption(QWidget* page, QWidget* w, std::function<std::string()> text) {
  captions_[page].push_back({w, std::move(text)});
}

// The suffix is copied into a string, which frees the stored function from the lifetime of the
// caller's pointer.
void TSOWindow::AddCaption(QWidget* page, QWidget* w, int textID, const char* suffix) {
  const std::string s = suffix;
  AddCaption(page, w, [textID, s] { return Text(textID) + s; });
}

// Runs the stored functions against the text table as it is now loaded, so the language has to be
// loaded and stored in so_ first. The noted language lets SetLanguage skip the page next time.
void TSOWindow::CaptionPage(QWidget* page) {
  for (const Caption& c : captions_[page])
    if (c.widget) SetCaption(c.widget, ToQString(c.text()));
  captionedLanguage_[page] = so_.Language;
}

// Loads the texts, then stores the language, then renews the title, all tab captions and the
// current page. Other pages wait until they are shown. A call with the current language, as each
// tab switch makes, loads nothing but still captions a page that is out of date: after a switch
// made on page A, page B still has the old number in captionedLanguage_ and is redone when
// selected.
void TSOWindow::SetLanguage(std::int32_t language) {
  if (language != so_.Language) LoadLanguage(language);
  so_.Language = language;
  FlipControlForLanguage(this, language);
  setWindowTitle(ToQString(Text(kTextSettings)));
  for (int i = 0; i < pc_->count(); ++i) {
    QWidget* p = pc_->widget(i);
    const QString n = p->objectName();
    int id = -1;
    if (n == "tab_codepage") id = kTextTextFiles;
    else if (n == "tab_systemintegration") id = kTextSystemIntegration;
    else if (n == "tab_lang") id = kTextLanguage;
    else if (n == "tab_save") id = kTextSave;
    else {
      // A tag outside the declared tabs leaves id at -1, which gives an empty tab caption instead
      // of an access beyond the list.
      const auto tab = p->property("Tag").toInt();
      if (tab >= 0 && tab < so_.CustomTabCount()) id = so_.CustomTabs()[tab].CaptionTextID;
    }
    pc_->setTabText(i, id >= 0 ? ToQString(Text(id)) : QString());
  }
  if (QWidget* active = pc_->currentWidget()) {
    if (captionedLanguage_[active] != language) CaptionPage(active);
  }
  // Longer captions (a language switch) must not be squeezed: the explicit
  // minimum size keeps the layout from growing the window by itself.
  const QSize need = minimumSizeHint();
  // Grows and never shrinks, each side by itself: a window of 720 x 480 that needs 800 x 400
  // becomes 800 x 480.
  if (need.width() > width() || need.height() > height())
    resize(std::max(width(), need.width()), std::max(height(), need.height()));
}

// ---- Custom pages ---------------------------------------------------------------------------

void TSOWindow::BuildCustomPage(std::int32_t tab) {
  // Walks the control records in ID order and places those of this tab. The declaration order is
  // thus the order on the page, and Beside refers to the control placed just before. The variables
  // row, column and gridRow hold the place reached, and the three lambdas below are what moves it.
  QWidget* page = NewPage("tab" + QString::number(tab), tab);
  auto* v = static_cast<QVBoxLayout*>(page->layout());
  // Rows span the grid; a control declared beside its partner at a left
  // indent opens column 1 there, so that column lines up over all rows
  // (and widens for everyone when a caption needs more room).
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(kSettingsRowGap);
  grid->setVerticalSpacing(kSettingsRowGap);
  grid->setColumnStretch(2, 1);
  v->addLayout(grid);
  // Declared indents and widths count pixels at 96 dpi. At 144 dpi the scale is 1.5, so an indent
  // of 20 becomes 30.
  const double scale = page->logicalDpiX() / 96.0;
  auto px = [scale](std::int32_t n) { return static_cast<int>(std::lround(n * scale)); };
  int gridRow = -1;
  int column = 0;
  int secondColumn = 0;
  QHBoxLayout* row = nullptr;
  // The stretch takes up the spare width, so the controls stay together at the start of the row. A
  // null row also tells the placing code below that there is nothing to stand beside, which makes
  // the next control open a new row.
  auto endRow = [&] {
    if (row) row->addStretch(1);
    row = nullptr;
  };
  // A new row spans the three grid columns, so a long control in it does not widen column 0. Only
  // openSecondColumn narrows it later.
  auto newRow = [&](std::int32_t indent) {
    endRow();
    row = new QHBoxLayout;
    row->setSpacing(kSettingsRowGap);
    if (indent > 0) row->addSpacing(px(indent));
    grid->addLayout(row, ++gridRow, 0, 1, 3);
    column = 0;
  };
  // Splits the current grid row: its first part shrinks to column 0 and a new row layout opens in
  // column 1. The same gridRow is kept, so both halves stay on one line.
  auto openSecondColumn = [&](std::int32_t indent) {
    endRow();
    if (QLayoutItem* item = grid->itemAtPosition(gridRow, 0)) {
      // Re-added as a child layout, so it keeps following the direction.
      if (QLayout* first = item->layout()) {
        // Qt refuses to add a layout that still has a parent, hence the removal and the cleared
        // parent before it is added again with a span of one column.
        grid->removeItem(first);
        first->setParent(nullptr);
        grid->addLayout(first, gridRow, 0, 1, 1);
      }
    }
    // The largest indent asked for so far decides for the whole page. The row gap is subtracted
    // because the grid adds it between the columns: with a gap of 6, an indent of 200 needs a
    // column of 194 to start column 1 at 200.
    secondColumn = std::max(secondColumn, px(indent));
    grid->setColumnMinimumWidth(0, std::max(0, secondColumn - kSettingsRowGap));
    row = new QHBoxLayout;
    row->setSpacing(kSettingsRowGap);
    grid->addLayout(row, gridRow, 1, 1, 1);
    column = 1;
  };
  bool first = true;
  const auto count = static_cast<std::int32_t>(so_.CustomControls().size());
  for (std::int32_t id = 0; id < count; ++id) {
    TSettingsObjCustomControl& c = *so_.CustomControl(id);
    if (!c.InUse || c.Tab != tab) continue;
    const std::int32_t type = c.ControlType;
    // A group record has no widget, only the button group its items join below. It must have a
    // lower ID than its items, since they look it up in radioGroups_ during this same pass.
    if (type == ctRadioGroup) {
      auto* g = new QButtonGroup(page);
      g->setExclusive(true);
      radioGroups_[id] = g;
      first = false;
      continue;
    }
    // An unindented bold label starts a section, set off by an empty grid row of fixed minimum
    // height. The first record of the page gets no gap. Ending the row also means that such a
    // label starts a new line even if declared beside.
    if (type == ctLabelBold && !first && c.Indent == 0) {
      endRow();
      grid->setRowMinimumHeight(++gridRow, kSettingsSectionGap);
    }
    first = false;
    const QString sid = QString::number(id);
    const int caption = c.CaptionTextID;

    // The value control of a pair.
    auto makeValue = [&]() -> QWidget* {
      // The initial value is set before the signal is connected, so building the page reports no
      // change. The object name is a two-letter prefix plus the control ID.
      QWidget* w = nullptr;
      switch (type) {
        case ctEditTextTop:
        case ctEditTextBeside: {
          auto* e = new QLineEdit(page);
          e->setObjectName("ed" + sid);
          e->setText(ToQString(c.ValueText));
          // textEdited fires for typing but not for setText, so values set by the program are not
          // reported.
          connect(e, &QLineEdit::textEdited, this, [this, id] { CustomControlChanged(id); });
          w = e;
          break;
        }
        case ctColorEditTextTop:
        case ctColorEditTextBeside: {
          auto* e = new TColorEdit(page);
          e->setObjectName("ce" + sid);
          e->SetColorAsHexColor(c.ValueText);
          connect(e, &TColorEdit::OnChange, this, [this, id] { CustomControlChanged(id); });
          w = e;
          break;
        }
        case ctFontNameEditTextTop:
        case ctFontNameEditTextBeside: {
          auto* e = new TFontNameEditSpr(page);
          e->setObjectName("fe" + sid);
          e->SetFontName(c.ValueText);
          connect(e, &TFontNameEditSpr::OnChange, this, [this, id] { CustomControlChanged(id); });
          w = e;
          break;
        }
        // Reached by the two code page types alone, because makeValue is called just for the types
        // named by IsCaptionAbove and IsCaptionBeside.
        default: {
          auto* e = new TCodePageComboBox(page);
          e->setObjectName("cp" + sid);
          e->SetCodePage(StrToCodePage(c.ValueText));
          connect(e, &TCodePageComboBox::OnChange, this, [this, id] { CustomControlChanged(id); });
          w = e;
        }
      }
      w->setProperty("Tag", id);
      return w;
    };
    // The label gets its text through AddCaption and is empty until the page is captioned.
    auto makeLabel = [&](bool bold) {
      auto* l = new QLabel(page);
      l->setObjectName("la" + sid);
      l->setProperty("Tag", id);
      if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
      }
      AddCaption(page, l, caption);
      return l;
    };

    if (IsCaptionAbove(type)) {
      if (c.Beside) qWarning("settings window: a caption-above pair cannot be placed beside");
      QLabel* l = makeLabel(false);
      // Label and value take a row each at the same indent. The row is ended afterwards, so a
      // following record marked Beside begins a new row.
      newRow(c.Indent);
      row->addWidget(l);
      QWidget* w = makeValue();
      newRow(c.Indent);
      row->addWidget(w);
      // A width of -1 means the full page width: the control may expand, and row is cleared first
      // so that endRow adds no stretch to compete with it. Zero stands for the default width, a
      // positive number for itself.
      if (c.Width == -1) {
        w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
        row = nullptr;
      } else {
        w->setFixedWidth(px(c.Width > 0 ? c.Width : kSettingsValueWidth));
      }
      endRow();
      c.Control = w;
      c.LabelControl = l;
      continue;
    }

    if (!c.Beside || !row)
      newRow(c.Indent);
    else if (c.Indent > 0 && column == 0)
      openSecondColumn(c.Indent);

    // The value control comes first and its label after it. The row stays open, so the next record
    // can be placed beside the pair.
    if (IsCaptionBeside(type)) {
      QWidget* w = makeValue();
      w->setFixedWidth(px(c.Width > 0 ? c.Width : kSettingsValueWidth));
      QLabel* l = makeLabel(false);
      row->addWidget(w);
      row->addWidget(l);
      c.Control = w;
      c.LabelControl = l;
      continue;
    }

    QWidget* w = nullptr;
    switch (type) {
      case ctLabelBold:
      case ctLabel:
        w = makeLabel(type == ctLabelBold);
        break;
      case ctCheckBox: {
        auto* b = new QCheckBox(page);
        b->setObjectName("cb" + sid);
        b->setChecked(c.ValueInt == 1);
        connect(b, &QCheckBox::toggled, this, [this, id] { CustomControlChanged(id); });
        AddCaption(page, b, caption);
        w = b;
        break;
      }
      case ctRadioButton:
      case ctRadioGroupItem: {
        auto* b = new QRadioButton(page);
        b->setObjectName("rb" + sid);
        // Which item is checked follows from the group's record: with ValueInt 3, the item whose
        // ControlID is 3. Joining the button group is what makes the items exclude one another,
        // wherever they stand on the page.
        if (type == ctRadioGroupItem) {
          const TSettingsObjCustomControl* g = so_.CustomControl(c.GroupIndex);
          b->setChecked(g && g->ValueInt == c.ControlID);
          if (auto it = radioGroups_.find(c.GroupIndex); it != radioGroups_.end())
            it->second->addButton(b);
        } else {
          // A single option button: checked and unchecked by the user alone.
          b->setAutoExclusive(false);
          // Auto-exclusion is switched off just before, because Qt would otherwise treat the radio
          // buttons of one parent as a group and uncheck this one with another.
          b->setChecked(c.ValueInt == 1);
        }
        connect(b, &QRadioButton::toggled, this, [this, id] { CustomControlChanged(id); });
        AddCaption(page, b, caption);
        w = b;
        break;
      }
      default: continue;
    }
    w->setProperty("Tag", id);
    if (c.Width > 0) w->setFixedWidth(px(c.Width));
    row->addWidget(w);
    // The record's pointer is what CustomControlChanged and RefreshDialogControls work through; a
    // control not entered here would be neither read nor updated.
    c.Control = w;
  }
  endRow();
  v->addStretch(1);
}

// Reads the control of a record, stores its text and number in the record and reports both. The
// record is up to date before OnCustomControlChange runs, so the handler may read it. Input that
// yields no value changes nothing and is not reported.
void TSOWindow::CustomControlChanged(std::int32_t id) {
  // RefreshDialogControls is writing record values into the controls; their signals would only
  // bring the same values back.
  if (refreshing_) return;
  TSettingsObjCustomControl* c = so_.CustomControl(id);
  if (!c || !c->InUse || !c->Control) return;
  // The marker stays in place when a branch finds no usable value, and the test after the switch
  // then leaves the record alone.
  std::string text(kNoValueMarker);
  std::int32_t value = 0;
  QObject* w = c->Control;
  switch (c->ControlType) {
    case ctCheckBox:
    case ctRadioButton:
    case ctRadioGroupItem: {
      auto* b = qobject_cast<QAbstractButton*>(w);
      if (!b) return;
      value = b->isChecked() ? 1 : 0;
      text = std::to_string(value);
      // Choosing another item of a group toggles two buttons. Dropping the one switched off leaves
      // a single report, that of the new choice.
      if (c->ControlType != ctCheckBox && !b->isChecked()) return;
      break;
    }
    case ctEditTextTop:
    case ctEditTextBeside:
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        text = e->text().toStdString();
        const std::string t = Trim(text);
        // The text is kept as typed, while the number comes from the trimmed text if that is an
        // integer: "12" gives 12, "abc" gives the record's default.
        value = IsIntegerText(t) ? StrToIntDef(t, c->DefaultInt) : c->DefaultInt;
      }
      break;
    case ctColorEditTextTop:
    case ctColorEditTextBeside:
      if (auto* e = qobject_cast<TColorEdit*>(w)) {
        // A half-typed colour does not convert and leaves the marker, so the last valid colour
        // stays stored. A valid one is written back in a uniform form with a leading "#", whatever
        // way it was typed.
        if (auto color = HexColorToColor(Trim(e->Edit()->text().toStdString()))) {
          text = "#" + ColorToHexColor(*color);
          value = static_cast<std::int32_t>(*color);
        }
      }
      break;
    case ctFontNameEditTextTop:
    case ctFontNameEditTextBeside:
      if (auto* e = qobject_cast<TFontNameEditSpr*>(w)) text = e->FontName();
      break;
    case ctCodePageComboBoxTextTop:
    case ctCodePageComboBoxTextBeside:
      if (auto* e = qobject_cast<TCodePageComboBox*>(w)) {
        value = e->CodePage();
        text = CodePageToIniName(value);
      }
      break;
    default: return;
  }
  if (IsNoValue(text)) return;
  std::int32_t reported = id;
  // A group item reports under the group's ID, with its own ControlID as the number and its
  // ItemText as the text. The group's record is what is stored, the same field that decides the
  // checked item when the page is built or refreshed.
  if (c->ControlType == ctRadioGroupItem) {
    TSettingsObjCustomControl* g = so_.CustomControl(c->GroupIndex);
    if (!g) return;
    value = c->ControlID;
    text = c->ItemText;
    g->ValueInt = value;
    g->ValueText = text;
    reported = c->GroupIndex;
  } else {
    c->ValueText = text;
    c->ValueInt = value;
  }
  if (so_.OnCustomControlChange) so_.OnCustomControlChange(reported, text, value);
}

// Copies the settings object's values into the controls, for use after they changed by other
// means, such as a loaded file. Records whose control is null are passed over by the casts.
void TSOWindow::RefreshDialogControls() {
  // Must be set before the first control is touched and cleared at the very end, as setChecked and
  // some setters send the signals the user's clicks send. An early return in between would leave
  // the window deaf to the user.
  refreshing_ = true;
  const auto count = static_cast<std::int32_t>(so_.CustomControls().size());
  for (std::int32_t id = 0; id < count; ++id) {
    TSettingsObjCustomControl& c = *so_.CustomControl(id);
    if (!c.InUse) continue;
    QObject* w = c.Control;
    switch (c.ControlType) {
      case ctCheckBox:
      case ctRadioButton:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setChecked(c.ValueInt == 1);
        break;
      case ctEditTextTop:
      case ctEditTextBeside:
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(ToQString(c.ValueText));
        break;
      // The group has no control of its own, so the member whose ControlID equals the stored
      // number is checked, and the button group unchecks the previous one. If no member matches,
      // the old choice stays visible.
      case ctRadioGroup:
        for (std::int32_t m : c.Members) {
          const TSettingsObjCustomControl* item = so_.CustomControl(m);
          if (!item || item->ControlID != c.ValueInt) continue;
          if (auto* b = qobject_cast<QAbstractButton*>(item->Control)) b->setChecked(true);
          break;
        }
        break;
      case ctColorEditTextTop:
      case ctColorEditTextBeside:
        if (auto* e = qobject_cast<TColorEdit*>(w)) e->SetColorAsHexColor(c.ValueText);
        break;
      case ctFontNameEditTextTop:
      case ctFontNameEditTextBeside:
        if (auto* e = qobject_cast<TFontNameEditSpr*>(w)) e->SetFontName(c.ValueText);
        break;
      case ctCodePageComboBoxTextTop:
      case ctCodePageComboBoxTextBeside:
        if (auto* e = qobject_cast<TCodePageComboBox*>(w)) e->SetCodePage(StrToCodePage(c.ValueText));
        break;
      default: break;
    }
  }
  // Controls of the built-in pages have no record and are found by object name. The names must
  // match those given in BuildCodePage and BuildSavePage, as a missing control is passed over
  // without a message.
  if (so_.TabCodePage) {
    if (auto* b = findChild<QRadioButton*>("rb_codepage_" + QString::number(so_.CodePage)))
      b->setChecked(true);
    if (auto* b = findChild<QCheckBox*>("cb_writebom")) b->setChecked(so_.CodePageWriteBOM);
  }
  if (so_.TabSaveSettings) {
    if (auto* b = findChild<QCheckBox*>("cb_save_auto")) b->setChecked(so_.AutoSaveOnExit());
    if (auto* b = findChild<QCheckBox*>("cb_save_windowsize")) b->setChecked(so_.SaveWindowSize());
    if (auto* b = findChild<QRadioButton*>(so_.SaveToAppDir() ? "rb_save_appdir" : "rb_save_system"))
      b->setChecked(true);
  }
  refreshing_ = false;
}

// ---- Built-in pages -------------------------------------------------------------------------

namespace {

// Adds itself to the page's layout at once, as Label and HelpPanel do: the order of the calls in a
// builder is the order on the page.
QLabel* Heading(QWidget* page, const char* name) {
  auto* l = new QLabel(page);
  l->setObjectName(name);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  page->layout()->addWidget(l);
  return l;
}

QLabel* Label(QWidget* page, const char* name) {
  auto* l = new QLabel(page);
  l->setObjectName(name);
  // Wrapping keeps a long description from forcing the whole window to its width.
  l->setWordWrap(true);
  page->layout()->addWidget(l);
  return l;
}

// Unlike Heading and Label, the button is not placed yet; the caller puts it into a row, directly
// or through AddAlone.
QPushButton* Button(QWidget* page, const char* name) {
  auto* b = new QPushButton(page);
  b->setObjectName(name);
  return b;
}

// Put straight into the vertical layout, a button would be stretched over the page; the row with
// its stretch keeps it at its own width.
void AddAlone(QWidget* page, QWidget* w) {
  auto* row = NewRow(static_cast<QVBoxLayout*>(page->layout()), 0);
  row->addWidget(w);
  row->addStretch(1);
}

void SectionGap(QWidget* page) {
  static_cast<QVBoxLayout*>(page->layout())->addSpacing(kSettingsSectionGap);
}

// Automatic links are on because the captions given to these panels are plain text with a bare
// address, without link markup. The program's reference is set as an appendix, limited to
// addresses that contain the given part.
THTMLPanel* HelpPanel(QWidget* page, const char* name, const TSettingsObj& so) {
  auto* p = new THTMLPanel(page);
  p->setObjectName(name);
  p->SetAutoCreateLinks(true);
  p->SetAutoSize(true);
  p->SetURLAppendix(so.ProgURLRef);
  p->SetURLAppendixForURLPart("quillbox.invalid");
  p->SetLinkColor(so.ColorLinks);
  p->setMinimumWidth(400);
  page->layout()->addWidget(p);
  return p;
}

}  // namespace

// One radio button for each listed code page and a check box for the byte order mark. Both report
// through OnCodePageChange with the pair of current values, so a handler need not remember the
// other half.
void TSOWindow::BuildCodePage() {
  QWidget* page = NewPage("tab_codepage", kPageCodePage);
  AddCaption(page, Heading(page, "la_storageformat"), kTextStorageFormat);
  auto* group = new QButtonGroup(page);
  for (std::int32_t cp : GetCodePageList()) {
    // These two entries of the list are not offered. If one of them is the stored code page, no
    // button is checked.
    if (cp == 65002 || cp == 64999) continue;
    auto* b = new QRadioButton(page);
    b->setObjectName("rb_codepage_" + QString::number(cp));
    b->setProperty("Tag", cp);
    // Checked before the connection below is made, so the initial choice is not reported as a
    // change.
    b->setChecked(cp == so_.CodePage);
    group->addButton(b);
    page->layout()->addWidget(b);
    AddCaption(page, b, [cp] { return GetCodePageCaptionSpr(cp, true); });
    connect(b, &QRadioButton::toggled, this, [this, cp](bool on) {
      // A switch toggles two buttons; the one going off is ignored, so the callback runs once.
      if (refreshing_ || !on) return;
      so_.CodePage = cp;
      if (so_.OnCodePageChange) so_.OnCodePageChange(so_.CodePage, so_.CodePageWriteBOM);
    });
  }
  auto* bom = new QCheckBox(page);
  bom->setObjectName("cb_writebom");
  bom->setChecked(so_.CodePageWriteBOM);
  page->layout()->addWidget(bom);
  AddCaption(page, bom, kTextWriteBOM);
  connect(bom, &QCheckBox::toggled, this, [this](bool on) {
    if (refreshing_) return;
    so_.CodePageWriteBOM = on;
    if (so_.OnCodePageChange) so_.OnCodePageChange(so_.CodePage, so_.CodePageWriteBOM);
  });
  SectionGap(page);
  THTMLPanel* help = HelpPanel(page, "hp_codepage", so_);
  // The address is built inside the function, so it follows the language each time the page is
  // captioned.
  AddCaption(page, help, [this] {
    const std::string a = HelpAddress("text-encoding", so_.Language);
    return Text(801) + " " + a;
  });
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// The sections share one form, heading, description and button, and are therefore driven by a
// table. The constructor builds the page when at least one of the four flags is set; the loop
// skips the sections whose flag is off.
void TSOWindow::BuildSystemIntegrationPage() {
  QWidget* page = NewPage("tab_systemintegration", kPageSystemIntegration);
  struct Section {
    bool on;
    const char *head, *desc, *button;
    int headID, descID;
    void (TSOWindow::*action)();
  };
  const Section sections[] = {
      {so_.TabFileAssociations, "la_fileassociations", "la_fileassociations_desc",
       "bt_fileassociations", 729, 731, &TSOWindow::OpenFileAssociations},
      {so_.TabProgramShortCut, "la_programshortcut", "la_programshortcut_desc",
       "bt_programshortcut", 747, 748, nullptr},
      {so_.TabContextMenu, "la_contextmenu", "la_contextmenu_desc", "bt_contextmenu", 743, 744,
       nullptr},
      {so_.TabAutoStart, "la_autostart", "la_autostart_desc", "bt_autostart", 749, 755,
       &TSOWindow::OpenAutostart},
  };
  for (const Section& s : sections) {
    if (!s.on) continue;
    AddCaption(page, Heading(page, s.head), s.headID);
    AddCaption(page, Label(page, s.desc), s.descID);
    QPushButton* b = Button(page, s.button);
    AddAlone(page, b);
    AddCaption(page, b, kTextConfigure, "...");
    // A null action marks a section whose button is shown but stays disabled.
    if (s.action) {
      connect(b, &QPushButton::clicked, this, s.action);
    } else {
      // Shortcuts and the context menu have no desktop counterpart here.
      b->setEnabled(false);
    }
    SectionGap(page);
  }
  THTMLPanel* help = HelpPanel(page, "hp_systemintegration", so_);
  AddCaption(page, help, [this] {
    return Text(802) + " " + HelpAddress("system-integration", so_.Language);
  });
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// Offers the languages the settings object allows, in the order of the language list. The position
// in that list is not the language ID: LanguageIndexToID converts it, and the ID is what is
// compared, stored and reported.
void TSOWindow::BuildLanguagePage() {
  QWidget* page = NewPage("tab_lang", kPageLanguage);
  AddCaption(page, Heading(page, "la_languagesettings"), 769);
  auto* group = new QButtonGroup(page);
  for (int p = 0; p < kLanguageCount; ++p) {
    if (!so_.Languages.Contains(static_cast<TLanguages>(p))) continue;
    const int lang = LanguageIndexToID(p);
    // The name is set once and not through AddCaption, since a language's own name is the same in
    // every display language.
    auto* b = new QRadioButton(ToQString(GetLanguageNativeName(p)), page);
    b->setObjectName("rb_language_" + QString::number(lang));
    b->setProperty("Tag", lang);
    b->setChecked(lang == so_.Language);
    group->addButton(b);
    page->layout()->addWidget(b);
    connect(b, &QRadioButton::toggled, this, [this, lang](bool on) {
      if (refreshing_ || !on) return;
      // The window switches first, so the texts and so_.Language are already the new ones when
      // OnLanguageChange runs.
      SetLanguage(lang);
      if (so_.OnLanguageChange) so_.OnLanguageChange(lang);
    });
  }
  QPushButton* save = Button(page, "bt_savelanguage");
  AddAlone(page, save);
  AddCaption(page, save, 776);
  connect(save, &QPushButton::clicked, this, [this] { so_.SaveLanguageFile(); });
  SectionGap(page);
  AddCaption(page, Heading(page, "la_languagemissing_head"), 770);
  AddCaption(page, Label(page, "la_languagemissing_text"), 771);
  THTMLPanel* help = HelpPanel(page, "hp_languagemissing", so_);
  AddCaption(page, help, [this] { return HelpAddress("translate", so_.Language); });
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

// Four sections in order: the start settings, profiles and files, where settings are stored, and
// deletion. The check boxes and radio buttons act on the settings object at once and are silenced
// by refreshing_; the buttons call the handlers further down.
void TSOWindow::BuildSavePage() {
  QWidget* page = NewPage("tab_save", kPageSave);
  auto* v = static_cast<QVBoxLayout*>(page->layout());
  AddCaption(page, Heading(page, "la_save_10"), 772);
  AddCaption(page, Label(page, "la_save_11"), 773);
  AddCaption(page, Label(page, "la_save_12"), 774);
  {
    QHBoxLayout* row = NewRow(v, 0);
    QPushButton* s = Button(page, "bt_save_save_start");
    QPushButton* l = Button(page, "bt_save_load_start");
    auto* a = new QCheckBox(page);
    a->setObjectName("cb_save_auto");
    a->setChecked(so_.AutoSaveOnExit());
    row->addWidget(s);
    row->addWidget(l);
    row->addWidget(a);
    row->addStretch(1);
    AddCaption(page, s, kTextSave);
    AddCaption(page, l, kTextLoad);
    AddCaption(page, a, 785);
    connect(s, &QPushButton::clicked, this, &TSOWindow::SaveStart);
    connect(l, &QPushButton::clicked, this, &TSOWindow::LoadStart);
    connect(a, &QCheckBox::toggled, this, [this](bool on) {
      if (!refreshing_) so_.SetAutoSaveOnExit(on);
    });
  }
  SectionGap(page);
  AddCaption(page, Heading(page, "la_save_20"), 777);
  AddCaption(page, Label(page, "la_save_21"), 778);
  AddCaption(page, Label(page, "la_save_22"), 779);
  {
    QHBoxLayout* row = NewRow(v, 0);
    // Four buttons of one form; the "..." tells that a dialog follows.
    const struct {
      const char* name;
      int textID;
      void (TSOWindow::*action)();
    } buttons[] = {{"bt_save_save_profile", kTextSaveProfile, &TSOWindow::SaveProfile},
                   {"bt_save_load_profile", kTextLoadProfile, &TSOWindow::LoadProfile},
                   {"bt_save_save_file", kTextSaveFile, &TSOWindow::SaveFile},
                   {"bt_save_load_file", kTextLoadFile, &TSOWindow::LoadFile}};
    for (const auto& b : buttons) {
      QPushButton* w = Button(page, b.name);
      row->addWidget(w);
      AddCaption(page, w, b.textID, "...");
      connect(w, &QPushButton::clicked, this, b.action);
    }
    row->addStretch(1);
  }
  SectionGap(page);
  AddCaption(page, Heading(page, "la_save_30"), kTextStorageOptions);
  auto* group = new QButtonGroup(page);
  auto* appDir = new QRadioButton(page);
  appDir->setObjectName("rb_save_appdir");
  auto* system = new QRadioButton(page);
  system->setObjectName("rb_save_system");
  group->addButton(appDir);
  group->addButton(system);
  (so_.SaveToAppDir() ? appDir : system)->setChecked(true);
  v->addWidget(appDir);
  v->addWidget(system);
  AddCaption(page, appDir, 783);
  AddCaption(page, system, 782);
  // Both radio buttons are connected, and each acts when it is switched on. One change of choice
  // thus makes exactly one call to SetSaveToAppDir.
  connect(appDir, &QRadioButton::toggled, this, [this](bool on) {
    if (!refreshing_ && on) so_.SetSaveToAppDir(true);
  });
  connect(system, &QRadioButton::toggled, this, [this](bool on) {
    if (!refreshing_ && on) so_.SetSaveToAppDir(false);
  });
  auto* size = new QCheckBox(page);
  size->setObjectName("cb_save_windowsize");
  size->setChecked(so_.SaveWindowSize());
  v->addWidget(size);
  AddCaption(page, size, 775);
  connect(size, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) so_.SetSaveWindowSize(on);
  });
  // The program may declare check boxes of its own for this page under the tab number
  // kSaveSettingsTab; other control types there are skipped. They get the same names, tags and
  // handler as on custom pages, and with Control set they are refreshed through their records as
  // well.
  const auto count = static_cast<std::int32_t>(so_.CustomControls().size());
  for (std::int32_t id = 0; id < count; ++id) {
    TSettingsObjCustomControl& c = *so_.CustomControl(id);
    if (!c.InUse || c.Tab != kSaveSettingsTab || c.ControlType != ctCheckBox) continue;
    auto* b = new QCheckBox(page);
    b->setObjectName("cb" + QString::number(id));
    b->setProperty("Tag", id);
    b->setChecked(c.ValueInt == 1);
    v->addWidget(b);
    AddCaption(page, b, c.CaptionTextID);
    connect(b, &QCheckBox::toggled, this, [this, id] { CustomControlChanged(id); });
    c.Control = b;
  }
  SectionGap(page);
  AddCaption(page, Heading(page, "la_save_40"), 780);
  AddCaption(page, Label(page, "la_save_41"), 781);
  QPushButton* del = Button(page, "bt_save_delete");
  AddAlone(page, del);
  AddCaption(page, del, kTextDelete);
  connect(del, &QPushButton::clicked, this, [this] { DeleteStored(); });
  SectionGap(page);
  THTMLPanel* help = HelpPanel(page, "hp_save", so_);
  AddCaption(page, help, [this] {
    return Text(802) + " " + HelpAddress("settings", so_.Language);
  });
  v->addStretch(1);
}

// ---- Handlers of the save and system-integration pages -------------------------------------

void TSOWindow::SaveStart() {
  // Mode 0 saves to the program's folder and mode 1 to the system's place, following the choice on
  // this page. SaveFile uses mode 2 with a complete path instead.
  so_.SaveSettings(so_.SaveToAppDir() ? 0 : 1, so_.StartFileName(), true);
}

// Builds the question without showing it; the caller runs it and owns it. It names what would be
// deleted: the files, or the folder when the list is empty.
std::unique_ptr<QMessageBox> MakeDeleteSettingsQuestion(const TStrArray& files, const std::string& folder,
                                                        QWidget* parent) {
  // A line's direction is its first strong character's: a path would
  // align against the question of a right-to-left language. The question's
  // direction mark before it, the path isolated so that it still reads
  // left to right.
  const std::string question = Text(kTextDeleteSettingsQuestion);
  const std::string mark = ToQString(question).isRightToLeft() ? "\u200F" : "";
  const auto line = [&mark](const std::string& path) { return "\n" + mark + "\u2066" + path + "\u2069"; };
  std::string text = question + "\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    // With 25 files the box lists 20 and then a line with an ellipsis, so a long list cannot push
    // the buttons off the screen.
    if (i == kDeleteFilesShown) {
      text += "\n…";
      break;
    }
    text += line(files[i]);
  }
  if (files.empty()) text += line(folder);
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, ToQString(Text(kTextDelete)),
                                           ToQString(text), QMessageBox::NoButton, parent);
  // Plain text keeps Qt from reading characters such as "<" or "&" in a path as markup.
  box->setTextFormat(Qt::PlainText);
  QPushButton* yes = box->addButton(ToQString(Text(kTextYes)), QMessageBox::YesRole);
  QPushButton* no = box->addButton(ToQString(Text(kTextNo)), QMessageBox::NoRole);
  // The names identify the buttons for DeleteStored, as their captions change with the language.
  yes->setObjectName(QStringLiteral("yes"));
  no->setObjectName(QStringLiteral("no"));
  // Enter and Esc both answer no, so a hasty key press deletes nothing.
  box->setDefaultButton(no);
  box->setEscapeButton(no);
  return box;
}

void TSOWindow::DeleteStored() {
  // One click would take every profile the user made: asked first. The
  // files are listed on a worker while the window waits.
  const std::optional<TStrArray> files = so_.StoredSettingsFiles();
  if (!files) return;  // the wait was cancelled
  const auto box = MakeDeleteSettingsQuestion(*files, GetConfigFolder(so_.ProgName), this);
  box->exec();
  // Anything but an explicit yes, including no clicked button at all, leaves the files in place.
  const QAbstractButton* clicked = box->clickedButton();
  if (clicked && clicked->objectName() == QLatin1String("yes")) so_.DeleteStoredSettings();
}

void TSOWindow::LoadStart() { so_.LoadSettings(so_.StartFileName(), true); }

void TSOWindow::SaveProfile() {
  // The name is checked as a single file-name component by SaveSettings
  // (its message names the rule broken), so it can neither climb out of nor
  // create a folder. A refused name stays in the box to be mended.
  const std::int32_t mode = so_.SaveToAppDir() ? 0 : 1;
  // The extension is added before the check, so the whole file name is tested, just as it will be
  // saved.
  const auto file = [&](const std::string& name) { return name + "." + so_.ProgFileExtSettings(); };
  const auto acceptable = [&](const std::string& name) {
    // An empty name is accepted here so that the dialog can close; it is dropped after the dialog
    // returns.
    if (name.empty() || TSettingsObj::ProfileNameFault(file(name)) == 0) return true;
    so_.SaveSettings(mode, file(name), true);  // refuses, and says why
    return false;
  };
  const std::string name = SettingsWindowDialogs().InputEdit(Text(787), Text(788), Text(kTextSave),
                                                             Text(kTextCancel), acceptable);
  if (IsNoValue(name) || name.empty()) return;
  // OnProfilesChange follows a successful save only, so listeners do not reload their lists for
  // nothing.
  if (so_.SaveSettings(mode, file(name), true) && so_.OnProfilesChange) so_.OnProfilesChange();
}

// Three outcomes are kept apart: no list means the wait was cancelled and ends silently, an empty
// list shows the "no profiles" error, and otherwise the user picks a name. The names come without
// extension, so it is added again for loading, as SaveProfile does when saving.
void TSOWindow::LoadProfile() {
  const std::optional<TStrArray> listed = so_.AwaitProfileNames(true, true);
  if (!listed) return;  // the wait was cancelled
  const TStrArray& names = *listed;
  if (names.empty()) {
    SettingsWindowDialogs().Error(this, Text(kTextError), Text(kTextNoProfiles));
    return;
  }
  const std::string name = SettingsWindowDialogs().InputComboBox(
      Text(789), Text(790), Text(kTextLoad), Text(kTextCancel), names);
  if (IsNoValue(name) || name.empty()) return;
  so_.LoadSettings(name + "." + so_.ProgFileExtSettings(), true);
}

void TSOWindow::SaveFile() {
  const std::string path =
      SettingsWindowDialogs().SaveFile(this, Text(kTextSaveSettings), Text(kTextSettings),
                                       so_.ProgFileExtSettings(), so_.ProgName + " " + Text(kTextSettings));
  // A cancelled dialog gives the marker or an empty path; neither may reach SaveSettings as a file
  // name.
  if (IsNoValue(path) || path.empty()) return;
  so_.SaveSettings(2, path, true);
}

void TSOWindow::LoadFile() {
  // The path goes to LoadSettings whole, while LoadStart and LoadProfile pass a bare file name.
  const std::string path = SettingsWindowDialogs().OpenFile(
      this, Text(kTextLoadSettings), so_.ProgFileExtSettings(), GetSettingsDialogFilter(so_));
  if (IsNoValue(path) || path.empty()) return;
  so_.LoadSettings(path, true);
}

// The rows are gathered anew at each click, so their captions are in the language now loaded.
void TSOWindow::OpenFileAssociations() {
  SettingsWindowDialogs().FileAssociations(so_.ProgName,
                                           QCoreApplication::applicationFilePath().toStdString(),
                                           GetSettingsFileAssociationRows(so_));
}

// The choices are flags joined into one number. The tray start is among them only if the program
// declares that it supports the parameter for it.
void TSOWindow::OpenAutostart() {
  SettingsWindowDialogs().Autostart(
      so_.ProgName, QCoreApplication::applicationFilePath().toStdString(),
      so_.EnableParameterTray ? (acNone | acNormal | acTray) : (acNone | acNormal),
      so_.EnableBatchProcessor);
}

}  // namespace qb
