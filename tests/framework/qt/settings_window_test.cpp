#include "framework/qt/settings_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include <unistd.h>

#include "controls/coloredit.h"
#include "controls/fswaitview.h"
#include "controls/types.h"
#include "core/config.h"
#include "core/fsanswer.h"
#include "core/paths.h"
#include "framework/qt/settings_widget_bridge.h"
#include "framework/settings_object.h"
#include "tests/support/fs_standins.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "tests/support/wait_seen.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::Q;
using test::S;

struct Change {
  std::int32_t id;
  std::string text;
  std::int32_t value;
  bool operator==(const Change&) const = default;
};

// A settings object with one page of every custom kind, all built-in pages,
// its files in a private program folder and the per-user folder, and the
// window's dialogs replaced by recorders.
class SettingsWindow : public test::GuiTest {
 protected:
  void SetUp() override {
    LoadLanguage(kLangEN);
    SetProgramFolder(prog_.path() + "/");
    DeleteConfigFolder("Quillbox");
    so_.ProgName = "Quillbox";
    so_.SetProgFileExtSettings("qbs");
    so_.TabCodePage = true;
    so_.TabFileAssociations = true;
    so_.TabAutoStart = true;
    so_.Languages = TLanguageSet{langEN, langDE, langAR};
    so_.FileExtensions = {"txt | Text", "broken", " csv|Comma separated "};
    so_.OnMessage = [this](const TSettingsMessage& m) { messages_.push_back(m.Text); };
    so_.OnCustomControlChange = [this](std::int32_t id, const std::string& t, std::int32_t v) {
      changes_.push_back({id, t, v});
    };
    so_.AddCustomTab(12, "page");
    head_ = so_.AddCustomLabel(0, 11, true);
    edit_ = so_.AddCustomEdit(0, 11, false, "edit", "5", -1);
    so_.CustomControl(edit_)->DefaultInt = 5;
    color_ = so_.AddCustomColorEdit(0, 11, true, "color", "#FF0000");
    group_ = so_.AddCustomRadioGroup(0, "mode", 1);
    shortItem_ = so_.AddCustomRadioButton(0, group_, 0, "short", 11);
    longItem_ = so_.AddCustomRadioButton(0, group_, 1, "long", 11, true);
    box_ = so_.AddCustomCheckBox(0, 11, false, "box", false);
    cp_ = so_.AddCustomCodePageComboBox(0, 11, true, "cp", 65001);
    font_ = so_.AddCustomFontNameEdit(0, 11, false, "font", "DejaVu Sans", -1, false, 0, -1);
    extra_ = so_.AddCustomCheckBox(kSaveSettingsTab, 11, false, "extra", false);
    saved_ = SettingsWindowDialogs();
    // As a user who cancels the box when a typed name is refused.
    SettingsWindowDialogs().InputEdit = [this](auto&&, auto&&, auto&&, auto&&,
                                               const std::function<bool(const std::string&)>& check) {
      ++inputs_;
      if (!IsNoValue(nextInput_) && check && !check(nextInput_)) return std::string(kNoValueMarker);
      return nextInput_;
    };
    SettingsWindowDialogs().InputComboBox = [this](auto&&, auto&&, auto&&, auto&&,
                                                   const TStrArray& items) {
      ++inputs_;
      comboItems_ = items;
      return nextInput_;
    };
    SettingsWindowDialogs().SaveFile = [this](QWidget*, const std::string& title,
                                              const std::string& name, const std::string& ext,
                                              const std::string& caption) {
      dialogCalls_.push_back("save " + title + "|" + name + "|" + ext + "|" + caption);
      return nextPath_;
    };
    SettingsWindowDialogs().OpenFile = [this](QWidget*, const std::string& title,
                                              const std::string& ext, const std::string& filter) {
      dialogCalls_.push_back("open " + title + "|" + ext + "|" + filter);
      return nextPath_;
    };
    SettingsWindowDialogs().Error = [this](QWidget*, const std::string& title,
                                           const std::string& text) {
      dialogCalls_.push_back("error " + title + "|" + text);
    };
    SettingsWindowDialogs().FileAssociations = [this](const std::string& name, const std::string&,
                                                      const std::vector<TFileAssociationRow>& rows) {
      std::string s = "associations " + name;
      for (const auto& r : rows) s += " [" + r.extension + "=" + r.description + "]";
      dialogCalls_.push_back(s);
    };
    SettingsWindowDialogs().Autostart = [this](const std::string& name, const std::string&,
                                               int choices, bool) {
      dialogCalls_.push_back("autostart " + name + " " + std::to_string(choices));
    };
  }
  void TearDown() override {
    if (TSOWindow* w = SettingsWindowOf(so_)) delete w;
    SettingsWindowDialogs() = saved_;
    SetProgramFolder("");
    DeleteConfigFolder("Quillbox");
    LoadLanguage(kLangEN);
  }

  TSOWindow* Open(std::int32_t page) {
    TSOWindow* w = ShowSettingsDialog(so_, page);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w, test::BudgetMs(10)));
    return w;
  }
  template <class T>
  T* Child(TSOWindow* w, const QString& name) {
    auto* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << S(name);
    return c;
  }
  void Click(TSOWindow* w, const char* name) {
    auto* b = Child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << name;
    // On the indicator's side of the text, which follows the reading direction.
    const int x = b->isRightToLeft() ? b->width() - 6 : 6;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(x, b->height() / 2));
  }
  std::string UserFile(const std::string& name) { return GetConfigFolder("Quillbox") + name; }
  // Answers the next question box as a user does, once it is shown.
  static void AnswerQuestion(QTimer& timer, std::function<void(QMessageBox*)> answer) {
    QObject::connect(&timer, &QTimer::timeout, [&timer, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      timer.stop();
      answer(box);
    });
    timer.start(10);
  }
  static void ClickButton(QMessageBox* box, const std::string& caption) {
    for (QAbstractButton* b : box->buttons())
      if (S(b->text()) == caption) QTest::mouseClick(b, Qt::LeftButton);
  }

  test::TempDir prog_;
  TSettingsObj so_;
  TSettingsWindowDialogs saved_;
  std::vector<Change> changes_;
  std::vector<std::string> messages_, dialogCalls_;
  TStrArray comboItems_;
  std::string nextInput_ = std::string(kNoValueMarker);
  std::string nextPath_ = std::string(kNoValueMarker);
  int inputs_ = 0;
  std::int32_t head_ = 0, edit_ = 0, color_ = 0, group_ = 0, shortItem_ = 0, longItem_ = 0,
               box_ = 0, cp_ = 0, font_ = 0, extra_ = 0;
};

TEST_F(SettingsWindow, PagesInOrderAndAMissingPageOpensTheFirst) {
  so_.TabLanguage = false;
  TSOWindow* w = Open(kPageLanguage);
  QTabWidget* pc = Child<QTabWidget>(w, "pc");
  ASSERT_NE(pc, nullptr);
  QStringList names;
  for (int i = 0; i < pc->count(); ++i) names << pc->widget(i)->objectName();
  EXPECT_EQ(names, (QStringList{"tab0", "tab_codepage", "tab_systemintegration", "tab_save"}));
  EXPECT_EQ(pc->currentIndex(), 0);
  EXPECT_EQ(S(w->windowTitle()), "Settings");
  EXPECT_EQ(S(pc->tabText(3)), SprText(200));
  // A second call switches the page of the same window.
  EXPECT_EQ(ShowSettingsDialog(so_, kPageSave), w);
  EXPECT_EQ(pc->currentWidget()->objectName(), "tab_save");
  // The save page carries the custom check boxes declared for it.
  auto* extra = Child<QCheckBox>(w, "cb" + QString::number(extra_));
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->parentWidget()->objectName(), "tab_save");
  QTest::mouseClick(extra, Qt::LeftButton, {}, QPoint(6, extra->height() / 2));
  EXPECT_EQ(changes_, (std::vector<Change>{{extra_, "1", 1}}));
}

TEST_F(SettingsWindow, ClosingFreesTheWindowAndForgetsItsControls) {
  TSOWindow* w = Open(0);
  QPointer<TSOWindow> guard(w);
  ASSERT_NE(so_.CustomControl(edit_)->Control, nullptr);
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(SettingsWindowOf(so_), nullptr);
  EXPECT_EQ(so_.CustomControl(edit_)->Control, nullptr);
  // Loading settings afterwards touches no freed control.
  so_.ResetSettings();
}

TEST_F(SettingsWindow, APageIsCaptionedWhenItIsShownAndArabicFlipsTheWindow) {
  TSOWindow* w = Open(0);
  auto* save = Child<QPushButton>(w, "bt_save_save_start");
  ASSERT_NE(save, nullptr);
  EXPECT_TRUE(save->text().isEmpty());  // never shown yet
  SetSettingsLanguage(so_, kLangDE);
  EXPECT_EQ(so_.Language, kLangDE);
  EXPECT_EQ(S(w->windowTitle()), SprText(11));
  EXPECT_TRUE(save->text().isEmpty());
  w->pc()->setCurrentWidget(w->Page(kPageSave));
  EXPECT_EQ(S(save->text()), SprText(200));
  EXPECT_NE(S(save->text()), "Save");

  // Choosing Arabic on the language page.
  std::vector<std::int32_t> languages;
  so_.OnLanguageChange = [&](std::int32_t l) { languages.push_back(l); };
  w->pc()->setCurrentWidget(w->Page(kPageLanguage));
  Click(w, "rb_language_13");
  EXPECT_EQ(languages, (std::vector<std::int32_t>{kLangAR}));
  EXPECT_EQ(so_.Language, kLangAR);
  EXPECT_EQ(w->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(w->pc()->layoutDirection(), Qt::RightToLeft);
  Click(w, "rb_language_0");
  EXPECT_EQ(w->layoutDirection(), Qt::LeftToRight);
}

TEST_F(SettingsWindow, CustomControlsStoreWhatTheUserTypesAndReportIt) {
  TSOWindow* w = Open(0);
  auto* edit = Child<QLineEdit>(w, "ed" + QString::number(edit_));
  ASSERT_NE(edit, nullptr);
  const struct {
    const char* typed;
    const char* text;
    std::int32_t value;
  } cases[] = {{"12a", "12a", 5}, {" 12 ", " 12 ", 12}, {"-3", "-3", -3}};
  for (const auto& c : cases) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    changes_.clear();
    QTest::keyClicks(edit, c.typed);
    ASSERT_FALSE(changes_.empty());
    EXPECT_EQ(changes_.back(), (Change{edit_, c.text, c.value})) << c.typed;
    EXPECT_EQ(so_.CustomControl(edit_)->ValueText, c.text);
    EXPECT_EQ(so_.CustomControl(edit_)->ValueInt, c.value);
  }

  // A colour is stored only while the text is one.
  auto* color = Child<TColorEdit>(w, "ce" + QString::number(color_));
  ASSERT_NE(color, nullptr);
  color->Edit()->selectAll();
  QTest::keyClick(color->Edit(), Qt::Key_Delete);
  changes_.clear();
  QTest::keyClicks(color->Edit(), "#12");
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(so_.CustomControl(color_)->ValueText, "#FF0000");
  QTest::keyClicks(color->Edit(), "ab56");
  ASSERT_FALSE(changes_.empty());
  EXPECT_EQ(changes_.back().text, "#12AB56");
  EXPECT_EQ(so_.CustomControl(color_)->ValueText, "#12AB56");

  // A radio group reports the group with the item's word and value; the
  // button that goes off reports nothing.
  auto* shortButton = Child<QRadioButton>(w, "rb" + QString::number(shortItem_));
  auto* longButton = Child<QRadioButton>(w, "rb" + QString::number(longItem_));
  ASSERT_TRUE(shortButton && longButton);
  EXPECT_TRUE(longButton->isChecked());
  changes_.clear();
  QTest::mouseClick(shortButton, Qt::LeftButton, {}, QPoint(6, shortButton->height() / 2));
  EXPECT_EQ(changes_, (std::vector<Change>{{group_, "short", 0}}));
  EXPECT_FALSE(longButton->isChecked());
  EXPECT_EQ(so_.GetCustomText(group_, ""), "short");
  EXPECT_EQ(so_.GetCustomInt(group_, -1), 0);

  auto* box = Child<QCheckBox>(w, "cb" + QString::number(box_));
  ASSERT_NE(box, nullptr);
  changes_.clear();
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(changes_, (std::vector<Change>{{box_, "1", 1}}));
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(changes_.back(), (Change{box_, "0", 0}));
}

TEST_F(SettingsWindow, ACaptionAbovePairStretchedWithTheWindow) {
  TSOWindow* w = Open(0);
  auto* font = Child<QWidget>(w, "fe" + QString::number(font_));
  auto* label = Child<QLabel>(w, "la" + QString::number(font_));
  auto* cp = Child<QWidget>(w, "cp" + QString::number(cp_));
  auto* cpLabel = Child<QLabel>(w, "la" + QString::number(cp_));
  ASSERT_TRUE(font && label && cp && cpLabel);
  EXPECT_LT(label->geometry().bottom(), font->geometry().top());
  const int before = font->width();
  w->resize(w->width() + 100, w->height());
  QCoreApplication::processEvents();
  EXPECT_EQ(font->width(), before + 100);
  // The caption of a caption-beside pair sits right of its control.
  EXPECT_GT(cpLabel->geometry().left(), cp->geometry().right());
  EXPECT_EQ(cp->width(), kSettingsValueWidth);
}

// Pairs declared beside their partner at a left indent form a second column:
// at the indent, lined up over the rows, captions whole, mirrored in Arabic.
// A caption too long for the first column widens it for every row.
TEST_F(SettingsWindow, SecondColumnSitsAtItsIndentOnEveryRow) {
  const std::int32_t tab = so_.AddCustomTab(13, "columns");
  so_.AddCustomLabel(tab, 11, true);
  struct Row {
    std::int32_t caption;
    std::int32_t left = 0, right = 0;
  };
  const int longCaption = 775;  // wider than the first column leaves room for
  auto declare = [&](std::int32_t t, std::vector<Row>& rows) {
    for (Row& r : rows) {
      r.left = so_.AddCustomEdit(t, r.caption, true, "l" + std::to_string(r.caption), "1", -1,
                                 false, 0, 185);
      r.right = so_.AddCustomEdit(t, 11, true, "r" + std::to_string(r.caption), "2", -1, true,
                                  325, 185);
    }
    so_.AddCustomCheckBox(t, 11, false, "after" + std::to_string(t), false);
  };
  std::vector<Row> rows = {{12}, {13}, {11}};
  declare(tab, rows);
  const std::int32_t wideTab = so_.AddCustomTab(13, "wide");
  std::vector<Row> wideRows = {{12}, {longCaption}};
  declare(wideTab, wideRows);

  TSOWindow* w = Open(tab);
  for (std::int32_t language : {kLangEN, kLangDE, kLangAR}) {
    SCOPED_TRACE(language);
    w->SetLanguage(language);
    for (std::int32_t t : {tab, wideTab}) {
      w->pc()->setCurrentWidget(w->Page(t));
      QCoreApplication::processEvents();
      QWidget* page = w->Page(t);
      const bool rtl = language == kLangAR;
      // Distance of a control's leading edge from the page's leading side.
      auto lead = [&](QWidget* c) {
        const QRect g = c->geometry();
        return rtl ? page->width() - 1 - g.right() : g.left();
      };
      const auto& list = t == tab ? rows : wideRows;
      int column = -1;
      for (const Row& r : list) {
        auto* left = Child<QWidget>(w, "ed" + QString::number(r.left));
        auto* leftLabel = Child<QLabel>(w, "la" + QString::number(r.left));
        auto* right = Child<QWidget>(w, "ed" + QString::number(r.right));
        auto* rightLabel = Child<QLabel>(w, "la" + QString::number(r.right));
        ASSERT_TRUE(left && leftLabel && right && rightLabel);
        EXPECT_EQ(lead(left), kSettingsPageMargin);
        EXPECT_EQ(left->width(), 185);
        EXPECT_EQ(right->width(), 185);
        if (column < 0) column = lead(right);
        EXPECT_EQ(lead(right), column) << S(leftLabel->text());
        // Captions whole, each after its control, the first before column 1.
        for (QLabel* l : {leftLabel, rightLabel})
          EXPECT_GE(l->width(), l->sizeHint().width()) << S(l->text());
        EXPECT_GT(lead(leftLabel), lead(left) + left->width() - 1);
        EXPECT_LT(lead(leftLabel) + leftLabel->width(), lead(right));
        EXPECT_GT(lead(rightLabel), lead(right) + right->width() - 1);
      }
      if (t == tab)
        EXPECT_EQ(column, kSettingsPageMargin + 325);
      else
        EXPECT_GT(column, kSettingsPageMargin + 325);
    }
  }
}

TEST_F(SettingsWindow, LoadingAndResettingRefreshTheControlsWithoutReporting) {
  TSOWindow* w = Open(0);
  so_.SetCustomValue(edit_, "loaded");
  so_.SetCustomValue(box_, "1");
  so_.SetCustomValue(group_, "0");
  so_.CodePage = 1252;
  so_.CodePageWriteBOM = true;
  ASSERT_TRUE(so_.SaveSettings(2, prog_.file("x.qbs"), false));
  so_.ResetSettings();
  changes_.clear();
  EXPECT_EQ(S(Child<QLineEdit>(w, "ed" + QString::number(edit_))->text()), "5");
  ASSERT_TRUE(so_.LoadSettings(prog_.file("x.qbs"), false));
  EXPECT_EQ(S(Child<QLineEdit>(w, "ed" + QString::number(edit_))->text()), "loaded");
  EXPECT_TRUE(Child<QCheckBox>(w, "cb" + QString::number(box_))->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(w, "rb" + QString::number(shortItem_))->isChecked());
  EXPECT_EQ(so_.CodePage, 1252);
  EXPECT_TRUE(Child<QRadioButton>(w, "rb_codepage_1252")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(w, "cb_writebom")->isChecked());
  EXPECT_TRUE(changes_.empty());
}

TEST_F(SettingsWindow, CodePagePageChangesTheCodePage) {
  std::vector<std::pair<std::int32_t, bool>> events;
  so_.OnCodePageChange = [&](std::int32_t cp, bool bom) { events.emplace_back(cp, bom); };
  TSOWindow* w = Open(kPageCodePage);
  EXPECT_EQ(w->findChild<QRadioButton*>("rb_codepage_65002"), nullptr);
  EXPECT_TRUE(Child<QRadioButton>(w, "rb_codepage_65001")->isChecked());
  Click(w, "rb_codepage_1252");
  Click(w, "cb_writebom");
  EXPECT_EQ(events, (std::vector<std::pair<std::int32_t, bool>>{{1252, false}, {1252, true}}));
  EXPECT_EQ(so_.CodePage, 1252);
  EXPECT_TRUE(so_.CodePageWriteBOM);
}

TEST_F(SettingsWindow, StartSettingsAndStorageSwitches) {
  LoadProgramTexts(kLangEN);  // the question before Delete
  TSOWindow* w = Open(kPageSave);
  Click(w, "bt_save_save_start");
  EXPECT_TRUE(std::filesystem::exists(UserFile("start.qbs")));
  Click(w, "rb_save_appdir");
  EXPECT_TRUE(so_.SaveToAppDir());
  Click(w, "bt_save_save_start");
  EXPECT_TRUE(std::filesystem::exists(prog_.file("start.qbs")));
  Click(w, "rb_save_system");
  EXPECT_FALSE(so_.SaveToAppDir());
  const bool size = so_.SaveWindowSize();
  Click(w, "cb_save_windowsize");
  EXPECT_NE(so_.SaveWindowSize(), size);
  Click(w, "cb_save_auto");
  EXPECT_TRUE(so_.AutoSaveOnExit());
  so_.SetCustomValue(edit_, "changed");
  messages_.clear();
  Click(w, "bt_save_load_start");
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "5");
  EXPECT_EQ(messages_.size(), 1u);
  QTimer answer;
  AnswerQuestion(answer, [](QMessageBox* box) { ClickButton(box, SprText(189)); });
  Click(w, "bt_save_delete");
  EXPECT_FALSE(std::filesystem::exists(UserFile("start.qbs")));
  EXPECT_FALSE(std::filesystem::exists(prog_.file("start.qbs")));
}

// Delete takes every profile at one click: it asks first, naming what
// goes; Enter (No is the default) and Esc keep every file, Yes removes them.
TEST_F(SettingsWindow, DeleteAsksFirst) {
  LoadProgramTexts(kLangEN);
  TSOWindow* w = Open(kPageSave);
  Click(w, "bt_save_save_start");
  so_.SaveSettings(1, "work.qbs", false);
  test::WriteFile(UserFile("lang.cfg"), "lang=en\n");
  // What else the folder holds goes with it, and is named too: an editor's
  // backup of a hand-edited file, a folder of old profiles.
  test::WriteFile(UserFile("start.qbs~"), "[main]\n");
  std::filesystem::create_directories(UserFile("old"));
  test::WriteFile(UserFile("old/work.qbs"), "[main]\n");
  const std::vector<std::string> files{UserFile("start.qbs"), UserFile("work.qbs"), UserFile("lang.cfg"),
                                       UserFile("start.qbs~"), UserFile("old/")};
  const auto allThere = [&] {
    return std::all_of(files.begin(), files.end(), [](const std::string& f) { return std::filesystem::exists(f); });
  };
  ASSERT_TRUE(allThere());
  const struct {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    bool deleted;
  } cases[] = {
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false},
      {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
      {"No", [](QMessageBox* box) { ClickButton(box, SprText(190)); }, false},
      {"Yes", [](QMessageBox* box) { ClickButton(box, SprText(189)); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string asked;
    QTimer answer;
    AnswerQuestion(answer, [&](QMessageBox* box) {
      asked = S(box->text());
      c.answer(box);
    });
    Click(w, "bt_save_delete");
    EXPECT_EQ(asked.rfind(SprText(kTextDeleteSettingsQuestion), 0), 0u) << asked;
    for (const std::string& f : files) EXPECT_NE(asked.find(f), std::string::npos) << f;
    EXPECT_EQ(allThere(), !c.deleted);
    EXPECT_EQ(std::filesystem::exists(GetConfigFolder("Quillbox")), !c.deleted);
  }
}

// The paths listed under the question line up with it: in a right-to-left
// language each of their lines reads right to left as a paragraph (the path
// itself left to right), so none stands against the far edge.
TEST_F(SettingsWindow, DeleteQuestionPathsAlignWithTheQuestion) {
  const std::string folder = "/home/user/.config/Halvcrest/Quillbox/";
  const struct {
    int language;
    Qt::LayoutDirection direction;
  } languages[] = {{kLangEN, Qt::LeftToRight}, {kLangDE, Qt::LeftToRight}, {kLangAR, Qt::RightToLeft}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.language);
    LoadProgramTexts(l.language);
    for (const TStrArray& files : {TStrArray{folder + "start.qbs", folder + "lang.cfg"}, TStrArray{}}) {
      const auto box = MakeDeleteSettingsQuestion(files, folder, nullptr);
      const QString text = box->text();
      for (const std::string& f : files.empty() ? TStrArray{folder} : files)
        EXPECT_TRUE(text.contains(QChar(0x2066) + Q(f) + QChar(0x2069))) << f;
      QTextDocument doc;
      doc.setPlainText(text);
      for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.text().isEmpty()) {
          EXPECT_EQ(b.textDirection(), l.direction) << S(b.text());
        }
      }
    }
  }
  LoadProgramTexts(kLangEN);
}

TEST_F(SettingsWindow, ProfilesAreSavedOnlyUnderAValidTypedName) {
  // The refusals say their rule in texts of the program's table.
  LoadProgramTexts(kLangEN);
  int profileEvents = 0;
  so_.OnProfilesChange = [&] { ++profileEvents; };
  TSOWindow* w = Open(kPageSave);
  const auto files = [&] { return TSettingsObj::GetProfileNames(so_.ProfilePlaces(true, true)); };
  // Cancelled, empty: nothing is written.
  for (const std::string& typed : {std::string(kNoValueMarker), std::string()}) {
    nextInput_ = typed;
    Click(w, "bt_save_save_profile");
    EXPECT_TRUE(files().empty());
  }
  EXPECT_EQ(inputs_, 2);
  // Names that would leave the folder or hide the file are refused with
  // the message of the rule they break.
  const struct {
    const char* typed;
    int text;
  } refused[] = {{"../escape", kTextNameStartsWithDot}, {"sub/name", kTextNameHasSlash},
                 {"back\\slash", kTextNameHasSlash},    {".", kTextNameStartsWithDot},
                 {"..", kTextNameStartsWithDot},         {".hidden", kTextNameStartsWithDot},
                 {"tab\tname", kTextNameHasControlChar}};
  for (const auto& r : refused) {
    messages_.clear();
    nextInput_ = r.typed;
    Click(w, "bt_save_save_profile");
    EXPECT_TRUE(files().empty()) << r.typed;
    ASSERT_EQ(messages_.size(), 1u) << r.typed;
    EXPECT_NE(messages_[0].find(SprText(r.text).substr(0, 20)), std::string::npos) << messages_[0];
  }
  EXPECT_FALSE(std::filesystem::exists(GetConfigFolder("Quillbox") + "../escape.qbs"));
  EXPECT_EQ(profileEvents, 0);
  nextInput_ = "work";
  Click(w, "bt_save_save_profile");
  EXPECT_EQ(files(), (TStrArray{"work"}));
  EXPECT_EQ(profileEvents, 1);

  // Loading offers the stored names and loads the chosen one.
  so_.SetCustomValue(edit_, "changed");
  nextInput_ = "work";
  Click(w, "bt_save_load_profile");
  EXPECT_EQ(comboItems_, (TStrArray{"work"}));
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "5");
}

// A refused name is mended in the box it was typed in: after the message
// the box is still there with the name and the focus in its edit.
TEST_F(SettingsWindow, RefusedProfileNameKeepsTheBoxOpen) {
  LoadProgramTexts(kLangEN);
  SettingsWindowDialogs().InputEdit = TSettingsWindowDialogs::Standard().InputEdit;
  TSOWindow* w = Open(kPageSave);
  so_.OnMessage = [&](const TSettingsMessage& m) {
    messages_.push_back(m.Text);
    ShowSettingsMessage(w, m);
  };
  const auto nameEdit = [](QWidget* modal) {
    return modal && !qobject_cast<QMessageBox*>(modal) ? modal->findChild<QLineEdit*>("edit") : nullptr;
  };
  // Each step runs once its window is the modal one; keys that open a
  // modal loop are sent after the step returns.
  int step = 0;
  std::string refusal, kept;
  bool focusInEdit = false, boxAfterRefusal = false;
  QElapsedTimer clock;
  clock.start();
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (clock.elapsed() > test::BudgetMs(20)) {
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      return;
    }
    if (!modal || !modal->isVisible()) return;
    QLineEdit* edit = nameEdit(modal);
    if (step == 0 && edit) {
      QTest::keyClicks(edit, "sub/name");
      step = 1;
      QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    } else if (step == 1) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return;
      refusal = S(box->text());
      step = 2;
      QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
    } else if (step == 2 && edit && modal->isActiveWindow()) {
      boxAfterRefusal = true;
      kept = S(edit->text());
      focusInEdit = edit->hasFocus();
      for (int i = 0; i < 5; ++i) QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::keyClicks(edit, "-name");
      step = 3;
      QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    } else if (step == 3) {
      // "Saved"
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return;
      step = 4;
      QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
    }
  });
  driver.start(10);
  Click(w, "bt_save_save_profile");
  driver.stop();
  EXPECT_EQ(refusal.rfind(SprText(kTextNameHasSlash), 0), 0u) << refusal;
  EXPECT_TRUE(boxAfterRefusal);
  EXPECT_EQ(kept, "sub/name");
  EXPECT_TRUE(focusInEdit);
  EXPECT_EQ(step, 4);
  EXPECT_TRUE(std::filesystem::exists(UserFile("sub-name.qbs")));
  EXPECT_EQ(TSettingsObj::GetProfileNames(so_.ProfilePlaces(true, true)), (TStrArray{"sub-name"}));
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(SettingsWindow, LoadingAProfileWhenNoneIsStoredSaysSo) {
  TSOWindow* w = Open(kPageSave);
  Click(w, "bt_save_load_profile");
  EXPECT_EQ(inputs_, 0);
  EXPECT_EQ(dialogCalls_, (std::vector<std::string>{"error Error|" + SprText(791)}));
}

// ---- A settings folder on a share -------------------------------------------------

// The per-user settings folder made a link to where: the folder a user's
// share holds.
std::string LinkSettingsFolder(const std::string& where) {
  std::string folder = GetConfigFolder("Quillbox");
  folder.pop_back();
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
  EXPECT_EQ(::symlink(where.c_str(), folder.c_str()), 0) << folder;
  return folder;
}

// The settings folder a link into a share whose server left. Saving the
// language, the profiles for Load Profile and the files for Delete each
// wait with the window turning, say after a while that the folder does not
// respond, and end on Cancel without a message or a dialog; the profiles
// for the menu are asked aside and come when the share answers again.
TEST_F(SettingsWindow, ASettingsFolderOnADeadShareWaitsWithCancel) {
  test::DeadShare share;
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  LinkSettingsFolder(share.Path());
  const TFsWaitViewFactory oldView = FsWaitViewFactory();
  InstallFsWaitWindow();
  const ScopedFsSilentAfter silentAfter(std::chrono::milliseconds(500));
  const struct {
    std::int32_t page;
    const char* button;
  } steps[] = {{kPageLanguage, "bt_savelanguage"}, {kPageSave, "bt_save_load_profile"}, {kPageSave, "bt_save_delete"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.button);
    TSOWindow* w = Open(step.page);
    QString said;
    test::WhenModal(
        "the wait on the settings folder",
        [](QWidget* wait) {
          auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("fsWaitCancel"));
          ASSERT_NE(cancel, nullptr);
          QTest::mouseClick(cancel, Qt::LeftButton);
        },
        [&](QWidget* wait) {
          auto* text = wait->findChild<QLabel*>(QStringLiteral("fsWaitText"));
          if (wait->objectName() != QLatin1String("fsWaitWindow") || !text) return false;
          said = text->text();
          return said.contains(QStringLiteral("does not respond"));
        });
    const test::LoopLatenessProbe probe;
    const test::Rescue rescue(share);
    Click(w, step.button);
    EXPECT_LE(probe.Longest(), probe.Allowed(0.1)) << "the window was held";
    EXPECT_TRUE(said.contains(QString::fromStdString(GetConfigFolder("Quillbox")))) << S(said);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_EQ(messages_, std::vector<std::string>{});
  EXPECT_EQ(dialogCalls_, std::vector<std::string>{});
  EXPECT_EQ(inputs_, 0);
  // The menu's names: asked aside, taken when they come.
  QObject asker;
  std::optional<TStrArray> names;
  so_.AskProfileNames(&asker, [&](TStrArray n) { names = std::move(n); });
  EXPECT_TRUE(test::WaitPastPending());
  EXPECT_EQ(names, std::nullopt);
  share.Release();
  EXPECT_TRUE(test::WaitForQt([&] { return names.has_value(); }, 20));
  EXPECT_EQ(names, TStrArray{});
  SetFsWaitViewFactory(oldView);
}

// The settings folder a link into a share answering every call after
// 100 ms: the language file, the profiles and the files to delete are what
// the same folder gives locally, and no wait is said not to respond.
TEST_F(SettingsWindow, ASettingsFolderOnASlowShareWorksAsALocalOne) {
  LoadProgramTexts(kLangEN);
  test::TempDir served;
  for (const char* name : {"start.qbs", "work.qbs", "Beta.QBS", "notes.txt"}) test::WriteFile(served.file(name), "[page]\n");
  test::SlowShare share(served.path(), 100);
  QB_REQUIRE_CAPABILITY(share.Ok(), share.Why());
  const std::string folder = LinkSettingsFolder(share.Path());
  // The program's own silence, as budgets grow: a wait is said silent when
  // the whole of it outlasts the silence, and listing the folder to delete
  // it takes more than a second there, whatever the build.
  const ScopedFsSilentAfter silentAfter(test::Budget(5));
  const test::ScopedCountingWaits waits;
  TSettingsObj::TProfilePlaces local = so_.ProfilePlaces(false, true);
  local.UserFolder = served.path() + "/";
  ASSERT_EQ(TSettingsObj::GetProfileNames(local), (TStrArray{"Beta", "work"}));

  TSOWindow* w = Open(kPageLanguage);
  Click(w, "bt_savelanguage");
  EXPECT_EQ(test::ReadFile(served.file("lang.cfg")), "lang=en");
  delete w;
  w = Open(kPageSave);
  Click(w, "bt_save_load_profile");
  EXPECT_EQ(comboItems_, TSettingsObj::GetProfileNames(local));
  std::string asked;
  QTimer answer;
  AnswerQuestion(answer, [&](QMessageBox* box) {
    asked = S(box->text());
    ClickButton(box, SprText(190));  // No
  });
  Click(w, "bt_save_delete");
  for (const char* name : {"start.qbs", "work.qbs", "Beta.QBS", "lang.cfg", "notes.txt"})
    EXPECT_NE(asked.find(UserFile(name)), std::string::npos) << name << "\n" << asked;
  EXPECT_EQ(waits.Seen().silent, 0) << "a slow share was said not to respond";
  EXPECT_EQ(dialogCalls_, std::vector<std::string>{});
  ::unlink(folder.c_str());
}

TEST_F(SettingsWindow, SettingsFilesThroughTheFileDialogs) {
  TSOWindow* w = Open(kPageSave);
  Click(w, "bt_save_save_file");  // cancelled
  nextPath_ = prog_.file("mine.qbs");
  Click(w, "bt_save_save_file");
  EXPECT_TRUE(std::filesystem::exists(nextPath_));
  so_.SetCustomValue(edit_, "changed");
  Click(w, "bt_save_load_file");
  EXPECT_EQ(so_.GetCustomText(edit_, ""), "5");
  EXPECT_EQ(dialogCalls_,
            (std::vector<std::string>{"save Save Settings|Settings|qbs|Quillbox Settings",
                                      "save Save Settings|Settings|qbs|Quillbox Settings",
                                      "open Load Settings|qbs|Quillbox Settings (*.qbs)|*.qbs"}));
}

TEST_F(SettingsWindow, SystemIntegrationButtonsOpenTheirDialogs) {
  TSOWindow* w = Open(kPageSystemIntegration);
  EXPECT_EQ(w->findChild<QPushButton*>("bt_contextmenu"), nullptr);
  Click(w, "bt_fileassociations");
  Click(w, "bt_autostart");
  so_.EnableParameterTray = true;
  Click(w, "bt_autostart");
  EXPECT_EQ(dialogCalls_,
            (std::vector<std::string>{
                "associations Quillbox [qbs=Settings] [txt=Text] [csv=Comma separated]",
                "autostart Quillbox 3", "autostart Quillbox 7"}));
}


// The settings object frees its window with itself, so a window outliving it
// (kept by a parent) touches nothing freed.
TEST(SettingsWindowLifetime, TheSettingsObjectGoingFirstTakesItsWindow) {
  test::GuiApp();
  LoadLanguage(kLangEN);
  auto parent = std::make_unique<QWidget>();
  auto so = std::make_unique<TSettingsObj>();
  so->AddCustomTab(12, "page");
  const std::int32_t edit = so->AddCustomEdit(0, 11, false, "edit", "5");
  QPointer<TSOWindow> w = ShowSettingsDialog(*so, 0, parent.get());
  ASSERT_FALSE(w.isNull());
  auto* field = w->findChild<QLineEdit*>("ed" + QString::number(edit));
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, "7");
  so.reset();
  EXPECT_TRUE(w.isNull());
  parent.reset();
}

}  // namespace
}  // namespace qb
