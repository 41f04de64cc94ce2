// The main window's frame (files over preview, the include and storage
// panels at the side; open and with the preview collapsed), the font list
// box and the font select dialog with and without its option column.
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/collapsiblepanel.h"
#include "controls/collapsiblesplitterpanel.h"
#include "controls/fontlistbox.h"
#include "controls/fontselectdialog.h"
#include "controls/splitterpanel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

// Two nested splitters: side 0 of the outer one holds the files and preview splitter, side 1 the
// column with the two panels.
std::unique_ptr<QWidget> Frame(bool previewOpen) {
  auto client = std::make_unique<TSplitterPanel>();
  client->SetResizeBehavior(rbFixedSideB);
  auto* filesPreview = new TCollapsibleSplitterPanel(client->GetSide(0));
  auto* left = new QVBoxLayout(client->GetSide(0));
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(filesPreview);
  filesPreview->SetSplitterOrientation(soVertical);
  filesPreview->SetCollapseBehaviorHorizontal(cbhVertical);
  filesPreview->SetCollapseBehaviorCaptionBorderSpacing(cbcbsShrink);
  const int captions[2] = {10, 15};  // "Files", "Preview"
  for (int i = 0; i < 2; ++i) {
    TCollapsibleSplitterPanelSide* side = filesPreview->GetSide(i);
    side->SetCaption(Text(captions[i]).toStdString());
    side->SetCaptionBorderSpacingTop(4);
    side->SetCaptionBorderSpacingBottom(4);
    side->SetCaptionBorderSpacingLeft(4);
    side->SetCaptionBorderSpacingRight(4);
    auto* page = new QVBoxLayout(side->GetTab());
    // The files page shows a text of its own, while the preview page repeats its caption, id 15.
    page->addWidget(new QLabel(Text(i == 0 ? 251 : 15), side->GetTab()));
    page->addStretch(1);
  }
  // Side 1 is the preview. It is closed only after its caption, spacing and page are set.
  if (!previewOpen) filesPreview->GetSide(1)->SetOpen(false);
  auto* right = new QVBoxLayout(client->GetSide(1));
  right->setContentsMargins(4, 4, 4, 4);
  auto* include = new TCollapsiblePanel(client->GetSide(1));
  include->SetCaption(Text(514).toStdString());
  include->SetAutoSize(true);
  auto* storage = new TCheckPanel(client->GetSide(1));
  storage->SetCaption(Text(226).toStdString());
  storage->SetChecked(true);
  storage->SetAutoSize(true);
  // The casts are needed because a braced list in a range-for must have elements of one type, and
  // the two panels are of different classes.
  for (TCaptionBarSection* s : {static_cast<TCaptionBarSection*>(include), static_cast<TCaptionBarSection*>(storage)}) {
    auto* tab = new QVBoxLayout(s->GetTab());
    tab->setContentsMargins(8, 2, 4, 4);
    tab->addWidget(new QCheckBox(Text(22), s->GetTab()));
    right->addWidget(s);
  }
  right->addStretch(1);
  client->resize(520, 300);
  // Set after the resize, so the position is applied at the picture's width of 520 and not at a
  // default size.
  client->SetSplitterPosition(240);
  return client;
}

// List wraps its row number with % 4, so that number must change with the length of this array.
const char* const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans Condensed"};

std::unique_ptr<QWidget> List() {
  auto list = std::make_unique<TFontListBox>();
  list->SetOwnerData(true);
  list->SetShowSubTitle(true);
  list->SetFontSize(16);
  // The list asks for each row's strings here instead of storing them. Row 5 gives 5 % 4 = 1,
  // "DejaVu Serif". The lambda captures nothing, so it may outlive this function.
  list->SetOnData([](int i, std::string& name, std::string& text, std::string& sub) {
    name = kFamilies[i % 4];
    text = name;
    sub = name;
  });
  // The count follows the callback, so no row exists before there is something to fill it.
  list->SetCount(8);
  return list;
}

std::unique_ptr<QWidget> Dialog(bool advanced) {
  // The list asks the dialog's font manager while drawing: the dialog
  // lives as long as its form.
  auto* dialog = new TFontSelectDialogSpr(true);
  // The start font and the filter are set before BuildForm, so the form is built with them.
  dialog->InitialFont = "DejaVu Sans";
  dialog->FilterNameStr = "dejavu";
  auto form = dialog->BuildForm(nullptr);
  // Qt sends destroyed from QObject's destructor, after QWidget's has deleted the child widgets.
  // The font list is therefore gone before the dialog it asks.
  QObject::connect(form.get(), &QObject::destroyed, [dialog] { delete dialog; });
  if (advanced) {
    // Both widgets are looked up by object name and used directly, so the form must keep these two
    // names.
    form->findChild<QWidget*>("Options")->show();
    form->findChild<QWidget*>("Advanced")->hide();
  }
  return std::unique_ptr<QWidget>(form.release());
}

void AddFonts(Gallery& g) {
  // The size equals the resize in Frame, so the gallery's own resize does not move the splitter.
  g.Add("mainwindow-frame", {520, 300}, [](int) { return Frame(true); });
  g.Add("mainwindow-frame-collapsed", {520, 300}, [](int) { return Frame(false); });
  g.Add("fontlistbox", {260, 260}, [](int) { return List(); });
  g.Add("fontselectdialog", {400, 550}, [](int) { return Dialog(false); });
  g.Add("fontselectdialog-advanced", {600, 550}, [](int) { return Dialog(true); });
}

}  // namespace
// The macro pastes this name into a variable's name, so it must be a plain, unqualified function
// name.
QB_GALLERY_FAMILY(AddFonts);
}  // namespace qb::gallery
