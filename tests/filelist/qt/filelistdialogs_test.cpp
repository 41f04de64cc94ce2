// The filter options dialog and the columns dialog, driven by keys and clicks.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/virtuallistview.h"
#include "filelist/filelistlanguage.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistsettings.h"
#include "filelist/qt/columnsdialog.h"
#include "filelist/qt/filefilteroptionsdialog.h"
#include "core/docini.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "tests/support/qt_wait.h"
#include "tests/support/reading_port.h"
#include "tests/support/test_support.h"
#include "texts/text_table.h"

namespace qb {
namespace {

// Runs act on the modal dialog once it shows.
void WhenShown(std::function<void(QDialog&)> act) {
  test::GuardModal("the dialog");
  // The timer only queues the callback, and the dialog's own event loop runs it. WhenShown
  // therefore has to come before the call that blocks in the dialog; queued after it, nothing
  // would press OK or Cancel.
  QTimer::singleShot(0, [act] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves this callback alone: the dialog stays open and the test body goes on
    // once it closes.
    ASSERT_NE(d, nullptr);
    act(*d);
  });
}

// Buttons are looked up by object name, so the language of their captions does not matter here.
void Click(QDialog& d, const char* name) {
  QPushButton* b = d.findChild<QPushButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Matches the whole caption exactly, so the result depends on the texts the dialog was given.
// Returns the first match, or null when no widget of the type carries the text.
template <typename W>
W* Find(QDialog& d, const QString& text) {
  for (W* w : d.findChildren<W*>())
    if (w->text() == text) return w;
  return nullptr;
}

// Replaces the content through key events, so the edit reacts as it does to a user's typing;
// QLineEdit::setText would not emit textEdited. Ctrl+A and Delete clear the old text first,
// otherwise the new one would be added to it.
void SetText(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

using FilterDialog = test::GuiTest;

TEST_F(FilterDialog, AllowedFormatsAsCheckBoxesInTheirOrder) {
  TFileFilterOptionsDialog d;
  d.AllowedExtensions = "jpg,png,gif";
  d.Extensions = "png";
  WhenShown([](QDialog& f) {
    const auto boxes = f.findChildren<QCheckBox*>();
    QCheckBox* jpg = Find<QCheckBox>(f, "jpg");
    ASSERT_NE(jpg, nullptr);
    EXPECT_FALSE(jpg->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(f, "png")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(f, "gif")->isChecked());
    EXPECT_EQ(jpg->y(), Find<QCheckBox>(f, "gif")->y());  // one row of four columns
    EXPECT_EQ(f.findChild<QPushButton*>("ok"), f.focusWidget());
    // Clicks near the left edge, on the indicator. A check box takes clicks only on its indicator
    // and label, and a layout can make the widget wider than these, so its middle may not react.
    QTest::mouseClick(jpg, Qt::LeftButton, {}, QPoint(5, jpg->height() / 2));
    Click(f, "ok");
  });
  EXPECT_EQ(d.Execute(), 1);
  // The result follows the order of AllowedExtensions, not of the clicks: png was checked first
  // and jpg added later, yet jpg leads.
  EXPECT_EQ(d.Extensions, "jpg,png");
}

TEST_F(FilterDialog, ExtensionEditTrimmedAtTheEndsOnly) {
  TFileFilterOptionsDialog d;
  d.OnlyTextFiles = true;  // hidden option: returned unchanged
  WhenShown([](QDialog& f) {
    EXPECT_FALSE(Find<QCheckBox>(f, "Only Text Files")->isVisible());
    auto edits = f.findChildren<QLineEdit*>();
    // The edits are told apart by index alone, 0 for the name pattern and 1 for the extensions, so
    // their number is checked before they are used.
    ASSERT_EQ(edits.size(), 2);
    SetText(edits[1], " txt, log ");
    SetText(edits[0], "report");
    Click(f, "ok");
  });
  EXPECT_EQ(d.Execute(), 1);
  // From " txt, log " the outer blanks go, while the one after the comma stays.
  EXPECT_EQ(d.Extensions, "txt, log");
  EXPECT_EQ(d.NamePattern, "report");
  EXPECT_TRUE(d.OnlyTextFiles);
}

TEST_F(FilterDialog, ListRoundTripAndCancel) {
  TFileListModel list;
  // The second run clicks "Only Text Files", so the option that offers this box has to be on.
  list.MutableOptions().ShowFilterOptOnlyTextFiles = true;
  LoadLanguage(kLangEN);
  ApplyListLanguage(list);  // the base list's English texts are partly empty
  // Cancel after edits: the list keeps its values.
  WhenShown([](QDialog& f) {
    SetText(f.findChildren<QLineEdit*>()[0], "changed");
    QTest::mouseClick(Find<QCheckBox>(f, "Search Subfolders"), Qt::LeftButton, {}, QPoint(5, 5));
    Click(f, "cancel");
  });
  EXPECT_FALSE(ShowFilterOptionsDialog(list, nullptr, false));
  // Still on after the cancelled click, which is why a single click in the second run turns it
  // off.
  EXPECT_TRUE(list.Options().SearchSubDirectories);
  EXPECT_EQ(list.FileNameFilter().Pattern, "");

  WhenShown([](QDialog& f) {
    SetText(f.findChildren<QLineEdit*>()[0], "a.*");
    QTest::mouseClick(Find<QCheckBox>(f, "Interpret as Regular Expression"), Qt::LeftButton, {},
                      QPoint(5, 5));
    QTest::mouseClick(Find<QCheckBox>(f, "Search Subfolders"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(Find<QCheckBox>(f, "Only Text Files"), Qt::LeftButton, {}, QPoint(5, 5));
    SetText(f.findChildren<QLineEdit*>()[1], "md;txt");
    // The two radio buttons are on the second page, which is brought to the front before they are
    // clicked.
    f.findChild<QTabWidget*>()->setCurrentIndex(1);
    QTest::mouseClick(Find<QRadioButton>(f, "Never"), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(Find<QRadioButton>(f, "Apply Filter also when adding single Files"),
                      Qt::LeftButton, {}, QPoint(5, 5));
    Click(f, "ok");
  });
  EXPECT_TRUE(ShowFilterOptionsDialog(list, nullptr, false));
  EXPECT_EQ(list.FileNameFilter().Pattern, "a.*");
  EXPECT_TRUE(list.FileNameFilter().UseRegex);
  EXPECT_FALSE(list.Options().SearchSubDirectories);
  EXPECT_TRUE(list.Options().AddOnlyTextFiles);
  EXPECT_TRUE(list.Options().ApplyFilterForSingleFiles);
  EXPECT_EQ(list.Options().UpdateFileListAfterFilterChange, anaOptNever);
  // Typed with a semicolon and read back with the separator asked for: the list holds separate
  // extensions, not the typed text.
  EXPECT_EQ(list.FileExtensionFilter().GetCurrentExtensionsAsStr(","), "md,txt");
}

// Five selectable columns whose defaults differ from the layout in use, so a reset can be told
// from no change. By default Name, Date and Size show, with Path and Ext hidden behind them; SetUp
// turns this into Path, Date, Size, then Name and Ext hidden.
struct ColumnsDialog : test::GuiTest {
  TFileListModel list;
  void SetUp() override {
    std::int32_t position = 0;
    for (TFileListViewColumnType t : {flvColName, flvColDate, flvColSize, flvColPath, flvColExt}) {
      list.ChangeColumnInfo(list.FindColumnInfo(t, 0, false), [&](TFileListViewColumnInfo& info) {
        info.Selectable = true;
        // Has to read position before the next line raises it: 0 to 2 become visible, 3 and 4
        // hidden.
        info.DefaultVisible = position < 3;
        info.DefaultPosition = position++;
      });
    }
    // The user's layout: path first, name hidden.
    TFileListViewColumnVisInfoArray layout = list.GetDefaultColumnLayout();
    std::swap(layout[0], layout[3]);
    layout[0].Visible = true;
    layout[3].Visible = false;
    list.ApplyColumnLayout(true, false, layout);
  }
  // Joins the captions of the header's columns in their order; hidden columns do not appear, so
  // tests that care about their place look at ColumnOrder.
  std::string Captions() {
    std::string out;
    for (const auto& c : list.HeaderColumns()) out += (out.empty() ? "" : ",") + c.Caption;
    return out;
  }
  // Clicks 8 pixels into the row's first cell, on its check box. visualRect gives viewport
  // coordinates, so the click goes to the viewport and not to the view.
  static void ToggleRow(TVirtualListView* view, int row) {
    const QRect r = view->visualRect(view->Model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
  }
};

// Reset changes only the dialog's rows; the list is untouched until OK. The saved order also
// covers the hidden columns, which the captions cannot show.
TEST_F(ColumnsDialog, ResetThenCancelChangesNothing) {
  const TIntArray order = list.ColumnOrder();
  const std::string before = Captions();
  WhenShown([](QDialog& f) {
    Click(f, "reset");
    Click(f, "cancel");
  });
  EXPECT_FALSE(ShowColumnsDialog(list, nullptr, false, {}));
  EXPECT_EQ(list.ColumnOrder(), order);
  EXPECT_EQ(Captions(), before);
  EXPECT_EQ(before, "Path,Date,Size");
}

TEST_F(ColumnsDialog, ResetThenOkGivesTheDefaults) {
  WhenShown([](QDialog& f) {
    Click(f, "reset");
    Click(f, "ok");
  });
  EXPECT_TRUE(ShowColumnsDialog(list, nullptr, false, {}));
  EXPECT_EQ(Captions(), "Name,Date,Size");
}

TEST_F(ColumnsDialog, ClearedBoxKeepsItsPlaceAndHides) {
  test::CountingReadingPort reading(list);
  WhenShown([](QDialog& f) {
    auto* view = f.findChild<TVirtualListView*>();
    ASSERT_EQ(view->GetItemCount(), 5);
    EXPECT_EQ(view->GetCellText(0, 0), "Path");
    ToggleRow(view, 1);  // date off
    ToggleRow(view, 3);  // name on
    Click(f, "ok");
  });
  EXPECT_TRUE(ShowColumnsDialog(list, nullptr, false, {}));
  EXPECT_EQ(Captions(), "Path,Size,Name");
  // The hidden date column still holds position 1, between Path and Size. ColumnOrder holds
  // indexes into ColumnInfos.
  EXPECT_EQ(list.ColumnInfos()[list.ColumnOrder()[1]].ColumnType, flvColDate);
  // Two rows were toggled, but the reading port hears of one update for the whole dialog.
  EXPECT_EQ(reading.columnUpdates, 1);
}

TEST_F(ColumnsDialog, RowsShowCaptionAndCategory) {
  list.SetColumnCategoryCaptionFunc([](TFileListViewColumnType t) {
    return t == flvColPath ? std::string("File Name") : std::string("Other");
  });
  TFileListViewColumnsDialog d(list);
  d.SetRows({{list.FindColumnInfo(flvColPath, 0, false), true}});
  // Prepare fills the form without running it, so the cells can be read here with no modal loop
  // and no WhenShown.
  d.Prepare();
  auto* view = d.Form()->findChild<TVirtualListView*>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetCellText(0, 0), "Path");
  EXPECT_EQ(view->GetCellText(0, 1), "File Name");
  EXPECT_EQ(d.GetRows(),
            (TFileListViewColumnVisInfoArray{{list.FindColumnInfo(flvColPath, 0, false), true}}));
}

// A row dragged up with a real pointer in a real window (offscreen drag
// events are not the window system's): after OK the header and the stored
// "columns" value follow the new order. xcb only (CTest runs it under
// xvfb-run).
TEST_F(ColumnsDialog, XServerRowDraggedUpChangesOrderAndSettings) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
  QB_REQUIRE_TOOL("xdotool");
  // Starts false, so the check after the dialog also fails when an assertion ends the callback
  // before the drag.
  bool dragged = false;
  WhenShown([&](QDialog& f) {
    f.move(40, 40);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f, test::BudgetMs(10)));
    auto* view = f.findChild<TVirtualListView*>();
    ASSERT_EQ(view->GetCellText(2, 0), "Size");
    // Screen coordinates, since xdotool moves the real pointer. 60 pixels in, the press lands
    // right of the check box and drags the row instead of toggling it.
    auto at = [&](int row) {
      const QRect r = view->visualRect(view->Model()->index(row, 0));
      return view->viewport()->mapToGlobal(QPoint(r.left() + 60, r.center().y()));
    };
    // Size (row 2) onto Path (row 0).
    test::XdoDrag(at(2), at(0), 1);
    // The drop arrives through the event loop, so OK waits for the new row order; clicked earlier,
    // it could apply the old one.
    dragged = test::WaitForQt([&] { return view->GetCellText(0, 0) == "Size"; });
    Click(f, "ok");
  });
  EXPECT_TRUE(ShowColumnsDialog(list, nullptr, false, {}));
  ASSERT_TRUE(dragged);
  EXPECT_EQ(Captions(), "Size,Path,Date");
  TDocINI ini;
  list.MutableOptions().AllowColumnCustomization = true;
  SaveListSettings(list, ini, "s", false, false);
  // The first 22 characters cover the three visible columns in their new order and the "n" that
  // begins the hidden name column, so its place is checked but not its flag.
  EXPECT_EQ(ini.ReadString("s", "columns", "").substr(0, 22), "size=1|path=1|date=1|n");
}

}  // namespace
}  // namespace qb
