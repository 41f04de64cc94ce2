// Virtual list view (check boxes, formats, a disabled row, an open editor),
// virtual list box, column, tabbed and multi labels, tab panel.
#include <QVBoxLayout>

#include "controls/columnlabel.h"
#include "controls/multilabel.h"
#include "controls/rawpanel.h"
#include "controls/tabbedlabel.h"
#include "controls/tabpanel.h"
#include "controls/virtuallistbox.h"
#include "controls/virtuallistview.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

// The builders call this when a shot is made, after Grab has loaded that shot's language. Called
// outside a builder, while AddLists is only registering, it would fix the caption in whatever
// language was loaded then.
std::string T(int id) { return Text(id).toStdString(); }

// Packed file date 2024-05-17 14:30:20.
constexpr std::int64_t kDate = (44LL << 25) | (5 << 21) | (17 << 16) | (14 << 11) | (30 << 5) | 10;

// Columns come first, then rows, then changes to single rows through Data(). The number after each
// column kind picks the value from the row's own strings or integers: string 1 is the type,
// integer 1 the file date.
std::unique_ptr<QWidget> ListView(bool withEditor) {
  auto view = std::make_unique<TVirtualListView>();
  view->AddColumn(vlvColCustomStr, 0, T(235), 100, 0, taLeftJustify, vlvEditText);               // Name
  // The cells hold only "f" or "d"; these pairs give the text shown for each, so a row's type
  // string must match one of the keys.
  view->AddColumn(vlvColCustomStr, 1, T(236), 70, 0, taLeftJustify, vlvEditDropDownList,
                  vlvFormatShowOption, {"f=" + T(9), "d=" + T(245)});                            // Type
  view->AddColumn(vlvColCustomInt, 0, T(238), 85, 0, taRightJustify, vlvEditNone, vlvFormatBytesToBestUnit);
  view->AddColumn(vlvColCustomInt, 1, T(286), 165, 0, taLeftJustify, vlvEditNone, vlvFormatFileDate);
  view->AddColumn(vlvColCustomInt, 2, T(370), 95, 0, taRightJustify, vlvEditNone, vlvFormat100To1Percent);
  view->SetCheckboxes(true);
  const char* names[] = {"report.txt", "photos", "\xD9\x85\xD9\x84\xD9\x81.pdf", "notes.md", "archive.zip"};
  for (int i = 0; i < 5; ++i) {
    // Sizes grow with the square of the row number, from 997,000 to 24,925,000 bytes, so the
    // best-unit format has different magnitudes to show. The packed date counts two-second steps
    // in its lowest bits: rows 0 to 3 read 14:30:20, :22, :24 and :26, and row 4 has the date
    // value 0.
    view->AddItem(i, InsertPos::End, {names[i], i == 1 ? "d" : "f"},
                  {1000LL * (i + 1) * (i + 1) * 997, i == 4 ? 0 : kDate + i, 1234 * i});
    // Checks rows 0, 2 and 4. Rows are appended in loop order, so i is also the row's index.
    view->Data().Item(i).Checked = i % 2 == 0;
  }
  view->Data().Item(3).Enabled = false;
  view->Data().Item(1).FontStyle = fsBold;
  view->Data().Item(2).FontColor = RGBToColor(0, 0x60, 0xC0);
  // The checks, fonts and the disabled state were written straight into the items, so the view is
  // told about the rows once they are finished.
  view->RowsChanged();
  if (withEditor) {
    // Grab sizes and shows a widget only after its builder returns, but the editor opens in here.
    // So the view is shown and given its final size first; 520 by 150 has to agree with the shot's
    // registered size.
    view->show();
    view->resize(520, 150);
    // Cell 0, 0 is the name column, which was added with the text editor kind.
    view->StartCellEdit(view->Data().CellInfo(0, 0));
  }
  return view;
}

void AddLists(Gallery& g) {
  g.Add("virtuallistview", {520, 150}, [](int) { return ListView(false); });
  g.Add("virtuallistview-editing", {520, 150}, [](int) { return ListView(true); });
  g.Add("virtuallistbox", {200, 110}, [](int) {
    auto box = std::make_unique<TVirtualListBox>();
    int id = 0;
    // Ids run from 0 to 4 in list order; text 239, with id 3, is the one item that gets false for
    // the flag.
    for (int text : {235, 238, 286, 239, 283}) box->AddItem(T(text), id++, "", text != 239, 0);
    box->setCurrentIndex(box->model()->index(1, 0));
    return box;
  });
  g.Add("columnlabel", {320, 60}, [](int) {
    auto label = std::make_unique<TColumnLabel>();
    label->SetFormattingEnabled(true);
    // CR LF separates the rows and a tab the columns. The \b and \c codes count as markup because
    // formatting was enabled just before.
    label->SetCaption("\\b " + T(235) + "\t\\b " + T(238) + "\t\\b " + T(239) + "\r\n" + "report.txt\t12 KB\t\\cC00000 " +
                      T(353) + "\r\n" + "photos\t3 MB\t\\c008000 " + T(352) + "\r\n#CLS#" + T(321) + ": " + T(288));
    return label;
  });
  g.Add("tabbedlabel", {360, 50}, [](int) {
    auto panel = std::make_unique<TRawPanel>();
    panel->SetColor(clWhite);
    // The panel is the parent and deletes both labels, so the plain pointers need no clean-up
    // here.
    auto* plain = new TTabbedLabel(panel.get());
    plain->SetCaption(T(123) + ":");  // View
    plain->SetTabs({T(14), T(26), T(27)});
    plain->SetTabIndex(1);
    plain->setGeometry(0, 0, 360, 25);
    auto* rects = new TTabbedLabel(panel.get());
    TabbedLabelStyle s;
    s.drawTabRects = true;
    s.tabStartPosition = 8;
    s.tabSpacingSidewards = true;
    rects->SetStyle(s);
    rects->SetTabs({T(9), T(245), T(15)});  // selects the first
    rects->setGeometry(0, 25, 360, 25);
    return panel;
  });
  g.Add("multilabel", {360, 75}, [](int) {
    auto panel = std::make_unique<TRawPanel>();
    panel->SetColor(clWhite);
    int y = 0;
    // The same captions at three widths, stacked at y 0, 25 and 50 to fill the 75 pixel shot. The
    // centre caption is left empty at 120 only.
    for (int w : {360, 220, 120}) {
      auto* l = new TMultiLabel(panel.get());
      l->SetCaptionLeft(T(242));   // Path with File Name
      l->SetCaptionCenter(w > 200 ? T(354) : "");
      l->SetCaptionRight(T(283));  // File Name
      l->SetWordWrapLeft(mwtDotsRight);
      l->SetWordWrapRight(mwtDotsRightAndHideOthers);
      l->setGeometry(0, y, w, 25);
      y += 25;
    }
    return panel;
  });
  for (bool bottom : {false, true}) {
    // The lambda runs long after this loop has ended, so it keeps its own copy of bottom.
    g.Add(bottom ? "tabpanel-bottom" : "tabpanel", {380, 120}, [bottom](int) {
      auto panel = std::make_unique<TTabPanel>();
      panel->SetCaption(T(11));  // Settings
      for (int id : {14, 26, 27}) {
        TTabPanelTab* page = panel->AddTab(T(id));
        auto* lay = new QVBoxLayout(page);
        auto* text = new TColumnLabel(page);
        text->SetCaption(T(id) + "\t" + T(352) + "\r\n" + T(321) + "\t" + T(189));
        lay->addWidget(text);
        lay->addStretch();
      }
      panel->GetTab(1)->show();  // showing a page selects it
      if (bottom) panel->SetTabsPosition(tpBottom);
      return panel;
    });
  }
}

}  // namespace
QB_GALLERY_FAMILY(AddLists);
}  // namespace qb::gallery
