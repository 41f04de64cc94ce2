// The window in the user's language beyond the program's own texts: Qt's
// dialogs speak it, and right-to-left menus and the information dialog draw
// from the right. Set QB_LANGUAGE_SHOTS to a folder to keep the pictures
// the tests look at (save dialog, menus, information dialog) for a reader.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/prog.h"
#include "controls/filedialog.h"
#include "controls/htmlpanel.h"
#include "framework/qt/info_dialog.h"
#include "framework/qt/prog_obj_mainwindow.h"
#include "framework/orl_prog_obj.h"
#include "framework/qt/program_style.h"
#include "framework/qt/qt_translations.h"
#include "tests/app/app_env.h"
#include "tests/app/window_drivers.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/qt_catalogue.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"

namespace qb {
namespace {

using test::AppEnv;
using test::S;
using test::TempDir;

class LanguageLook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { AppEnv::Isolate(); }
  void SetUp() override {
    AppEnv::ClearSettings();
    // The program's style, as main() sets it.
    QApplication::setStyle(new TProgramStyle(QStringLiteral("Fusion")));
  }
  void TearDown() override {
    AppEnv::ClearSettings();
    QApplication::setStyle(QStringLiteral("Fusion"));
  }
};

void KeepShot(const QImage& image, const QString& name) {
  const QString dir = qEnvironmentVariable("QB_LANGUAGE_SHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString LanguageSuffix(int language) { return QString::fromStdString(GetLanguageISOCode(language, false)); }

// Runs act on the next visible modal window, polled as a user waits for it.
void WhenModalShows(std::function<void(QWidget*)> act) { test::WhenModal("the next dialog", std::move(act)); }

struct SaveDialogTexts {
  QString LookIn, FileName, FileType, Accept, Cancel;
  Qt::LayoutDirection Direction = Qt::LeftToRight;
};

// What the save dialog that the Save button opens shows; the dialog is
// then left with Esc.
SaveDialogTexts OpenSaveDialog(Tprog& w, int language) {
  SaveDialogTexts texts;
  bool seen = false;
  WhenModalShows([&](QWidget* m) {
    seen = true;
    auto* dlg = qobject_cast<TFileDialog*>(m);
    if (!dlg) {
      m->close();
      return;
    }
    const auto text = [dlg](const char* name) {
      auto* l = dlg->findChild<QWidget*>(QLatin1String(name));
      return l ? l->property("text").toString() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    };
    texts.LookIn = text("lookInLabel");
    texts.FileName = text("fileNameLabel");
    texts.FileType = text("fileTypeLabel");
    texts.Accept = text("fileDialogAccept");
    texts.Cancel = text("fileDialogCancel");
    texts.Direction = dlg->layoutDirection();
    KeepShot(dlg->grab().toImage(), QStringLiteral("savedialog-") + LanguageSuffix(language));
    QTest::keyClick(dlg, Qt::Key_Escape);
  });
  QTest::mouseClick(w.bt_save, Qt::LeftButton);
  EXPECT_TRUE(seen);
  return texts;
}

// The save dialog, the program's own, shows the program's texts: German
// from the start ("lang.cfg"), then each language the user switches to
// while the window runs; in Arabic the dialog reads right to left.
TEST_F(LanguageLook, SaveDialogShowsTheProgramsTextsInItsLanguage) {
  TempDir dir;
  test::WriteFile(dir.file("a.txt"), "a");
  std::filesystem::create_directories(AppEnv::SettingsFolder());
  test::WriteFile(AppEnv::SettingsFolder() + "lang.cfg", "lang=de");
  Tprog w;
  w.InitialDirSave = dir.path();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  test::Drop(w, {dir.file("a.txt")});
  ASSERT_EQ(w.SP->Language(), kLangDE);
  for (int language : {kLangDE, kLangEN, kLangJA, kLangSR, kLangAR, kLangZHSIMP, kLangDE}) {
    SCOPED_TRACE(language);
    if (language != w.SP->Language()) w.SP->SOLanguageChange(language);
    const SaveDialogTexts shown = OpenSaveDialog(w, language);
    EXPECT_EQ(S(shown.FileName), SprText(kTextFileNameLabel));
    EXPECT_EQ(S(shown.LookIn), SprText(kTextLookInLabel));
    EXPECT_EQ(S(shown.FileType), SprText(kTextFileTypeLabel));
    EXPECT_EQ(S(shown.Accept), SprText(200));
    EXPECT_EQ(S(shown.Cancel), SprText(196));
    EXPECT_EQ(shown.Direction, IsRightToLeftLanguage(language) ? Qt::RightToLeft : Qt::LeftToRight);
    if (language == kLangDE) {
      EXPECT_NE(S(shown.FileName), "File name:");
    }
  }
}

// ---- Right-to-left menus --------------------------------------------------------------

// Distance in pixels between the side an item reads from (its edge, or the
// check box there) and its text, in the grabbed menu; -1 for no text.
int LeadingGap(const QImage& image, QRect item, bool rightToLeft, bool checkable) {
  item &= image.rect();
  std::map<QRgb, int> counts;
  for (int y = item.top(); y <= item.bottom(); ++y)
    for (int x = item.left(); x <= item.right(); ++x) ++counts[image.pixel(x, y)];
  const QRgb background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  const auto ink = [&](int x) {
    for (int y = item.top(); y <= item.bottom(); ++y) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
              std::abs(qBlue(p) - qBlue(background)) > 90)
        return true;
    }
    return false;
  };
  // Columns from the leading edge inwards.
  std::vector<int> columns;
  for (int i = 0; i < item.width(); ++i) columns.push_back(rightToLeft ? item.right() - i : item.left() + i);
  std::size_t i = 0;
  if (checkable) {
    while (i < columns.size() && !ink(columns[i])) ++i;  // to the check box
    while (i < columns.size() && ink(columns[i])) ++i;   // across it
  }
  const std::size_t from = i;
  while (i < columns.size() && !ink(columns[i])) ++i;
  return i < columns.size() ? static_cast<int>(i - from) : -1;
}

// The gap of every shown entry of an open menu, in menu order. Fusion
// draws the menu's frame, one pixel, over its entries: that is left out.
std::vector<int> LeadingGaps(QMenu* menu, const QString& shot) {
  const QImage image = menu->grab().toImage();
  KeepShot(image, shot);
  const bool rightToLeft = menu->layoutDirection() == Qt::RightToLeft;
  const QRect inside = menu->rect().adjusted(1, 1, -1, -1);
  std::vector<int> gaps;
  for (QAction* a : menu->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    gaps.push_back(LeadingGap(image, menu->actionGeometry(a) & inside, rightToLeft, a->isCheckable()));
  }
  return gaps;
}

// The gap of every entry of an open combo box list, in list order.
std::vector<int> LeadingGaps(QComboBox* box, const QString& shot) {
  QAbstractItemView* view = box->view();
  const QImage image = view->viewport()->grab().toImage();
  KeepShot(image, shot);
  std::vector<int> gaps;
  for (int row = 0; row < box->count(); ++row)
    gaps.push_back(LeadingGap(image, view->visualRect(box->model()->index(row, box->modelColumn())),
                              box->layoutDirection() == Qt::RightToLeft, false));
  return gaps;
}

// Opens the popup as a user does (open(): a click), measures it and closes
// it with Esc.
std::vector<int> OpenAndMeasure(QWidget* popup, const std::function<void()>& open,
                                const std::function<std::vector<int>()>& measure, const QString& shot) {
  open();
  const bool shown = test::WaitForQt([&] { return QApplication::activePopupWidget() == popup; }, 5);
  EXPECT_TRUE(shown) << S(shot);
  if (!shown) return {};
  QTest::qWait(1);  // painted once
  std::vector<int> gaps = measure();
  // A menu takes the key itself, a combo box's list window through its view.
  QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
  EXPECT_TRUE(test::WaitForQt([&] { return !popup->isVisible(); }, 5));
  return gaps;
}

// In Arabic the File, Settings and View menus, the list's popup and the
// format box's list draw each entry's text against their right side, as
// far from it as the English ones are from their left: they mirror, not
// only open to the other side. Checked by the pixels of the open popups.
TEST_F(LanguageLook, RightToLeftMenusDrawTheirItemsFromTheRight) {
  TempDir dir;
  for (const char* name : {"a.txt", "b.txt"}) test::WriteFile(dir.file(name), "x");
  Tprog w;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  test::Drop(w, {dir.file("a.txt"), dir.file("b.txt")});
  const auto fromMenuBar = [&w](QMenu* menu) {
    return [&w, menu] {
      QMenuBar* bar = w.menuBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    };
  };
  const auto menuGaps = [](QMenu* menu, const QString& shot) { return [=] { return LeadingGaps(menu, shot); }; };
  QMenu* popup = w.lv_files->StandardPopUpMenu();
  ASSERT_NE(popup, nullptr);
  // What the window system makes of a right click (QTest's click goes to
  // the widget past it).
  const auto rightClick = [&w] {
    QWidget* viewport = w.lv_files->viewport();
    const QPoint at(viewport->width() / 2, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &click);
  };
  QComboBox* format = w.cb_storageformat;
  std::map<std::string, std::vector<int>> leftToRight;
  for (int language : {kLangEN, kLangAR}) {
    SCOPED_TRACE(language);
    w.SP->SOLanguageChange(language);
    const QString suffix = LanguageSuffix(language);
    struct Popup {
      std::string name;
      QWidget* window;
      std::function<void()> open;
      std::function<std::vector<int>()> measure;
    };
    const std::vector<Popup> popups = {
        {"file", w.m_file, fromMenuBar(w.m_file), menuGaps(w.m_file, "menu-file-" + suffix)},
        {"settings", w.m_settings, fromMenuBar(w.m_settings), menuGaps(w.m_settings, "menu-settings-" + suffix)},
        {"view", w.m_view, fromMenuBar(w.m_view), menuGaps(w.m_view, "menu-view-" + suffix)},
        {"popup", popup, rightClick, menuGaps(popup, "menu-popup-" + suffix)},
        {"format", format->view()->window(), [format] { QTest::mouseClick(format, Qt::LeftButton); },
         [format, suffix] { return LeadingGaps(format, "format-" + suffix); }},
    };
    for (const Popup& p : popups) {
      SCOPED_TRACE(p.name);
      const std::vector<int> gaps = OpenAndMeasure(p.window, p.open, p.measure, QString::fromStdString(p.name));
      EXPECT_GE(gaps.size(), 3u);
      for (std::size_t i = 0; i < gaps.size(); ++i) {
        SCOPED_TRACE(i);
        // Some room on the reading side: the entry's margin, not its frame.
        EXPECT_GT(gaps[i], 2);
        if (language == kLangEN) continue;
        ASSERT_EQ(gaps.size(), leftToRight[p.name].size());
        EXPECT_LE(std::abs(gaps[i] - leftToRight[p.name][i]), 3)
            << "Arabic " << gaps[i] << ", English " << leftToRight[p.name][i];
      }
      if (language == kLangEN) leftToRight[p.name] = gaps;
    }
  }
}

// For each row of rows, the gap from the reading side to the first pixel
// that is not the background; rows without ink are left out.
std::vector<int> ReadingSideGaps(const QImage& image, const QRect& rows, bool rightToLeft, QRgb background) {
  std::vector<int> gaps;
  for (int y = rows.top(); y <= rows.bottom(); ++y) {
    for (int i = 0; i < rows.width(); ++i) {
      const int x = rightToLeft ? rows.right() - i : rows.left() + i;
      if (image.pixel(x, y) != background) {
        gaps.push_back(i);
        break;
      }
    }
  }
  return gaps;
}

int Median(std::vector<int> values) {
  if (values.empty()) return -1;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The information dialog (F1) reads in the language's direction: in Arabic
// its tabs start at the right and its text stands against the right side,
// as far from it as the English from the left. Checked by the pixels of the
// tab row and of the first page's text.
TEST_F(LanguageLook, InformationDialogReadsInTheLanguagesDirection) {
  Tprog w;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  int englishTabs = -1, englishText = -1;
  for (int language : {kLangEN, kLangAR}) {
    SCOPED_TRACE(language);
    w.SP->SOLanguageChange(language);
    const bool rightToLeft = language == kLangAR;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    QDialog* info = w.SPWindow->InfoDialog().Window();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(info, test::BudgetMs(10)));
    auto* tabs = info->findChild<QTabWidget*>("pc");
    ASSERT_NE(tabs, nullptr);
    auto* text = qobject_cast<QWidget*>(tabs->currentWidget()->findChild<THTMLPanel*>());
    ASSERT_NE(text, nullptr);
    QCoreApplication::processEvents();
    const QImage tabImage = tabs->grab().toImage();
    const QImage textImage = text->grab().toImage();
    KeepShot(info->grab().toImage(), QStringLiteral("infodialog-") + LanguageSuffix(language));
    // The tab row, through the middle of the tabs: from the reading side
    // to the first tab's edge.
    const int middle = tabs->tabBar()->mapTo(tabs, tabs->tabBar()->tabRect(0).center()).y();
    // The background: the top row's middle, above the tabs that are not
    // chosen (the chosen first one stands taller).
    const std::vector<int> tabGaps = ReadingSideGaps(tabImage, QRect(0, middle - 2, tabImage.width(), 5),
                                                     rightToLeft, tabImage.pixel(tabImage.width() / 2, 0));
    ASSERT_FALSE(tabGaps.empty());
    const int tabGap = *std::min_element(tabGaps.begin(), tabGaps.end());
    const int textGap = Median(ReadingSideGaps(textImage, textImage.rect(), rightToLeft, textImage.pixel(0, 0)));
    ASSERT_GE(textGap, 0);
    if (!rightToLeft) {
      englishTabs = tabGap;
      englishText = textGap;
    } else {
      EXPECT_LE(std::abs(tabGap - englishTabs), 3) << "Arabic " << tabGap << ", English " << englishTabs;
      EXPECT_LE(std::abs(textGap - englishText), 3) << "Arabic " << textGap << ", English " << englishText;
    }
    const QPointer<QDialog> shown(info);
    info->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown; }, test::BudgetMs(10)));  // closed and gone
  }
}

}  // namespace
}  // namespace qb
