// The file list's filter options dialog (both pages) and columns dialog,
// with the list's texts in the shot's language.
#include <QDialog>
#include <QTabWidget>
#include <QVBoxLayout>

#include "filelist/filelistlanguage.h"
#include "filelist/filelistmodel.h"
#include "filelist/qt/columnsdialog.h"
#include "filelist/qt/filefilteroptionsdialog.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

// Holds a dialog object and shows its form as a child; the object goes
// first, taking its form with it.
template <typename Dialog>
class DialogShot : public QWidget {
 public:
  DialogShot(std::unique_ptr<TFileListModel> list, std::unique_ptr<Dialog> dialog)
      : list_(std::move(list)), dialog_(std::move(dialog)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QDialog* form = dialog_->Form();
    // Qt::Widget takes away the dialog's window type, so the form is drawn inside this widget's
    // layout instead of as a window of its own.
    form->setParent(this, Qt::Widget);
    layout->addWidget(form);
  }
  // This runs before QWidget's destructor deletes the children, so the form is already off the
  // child list by then and is not deleted twice.
  ~DialogShot() override { dialog_.reset(); }

 private:
  // Declared before dialog_ and so destroyed after it: the columns dialog is built on this model
  // and must not outlive it.
  std::unique_ptr<TFileListModel> list_;
  std::unique_ptr<Dialog> dialog_;
};

std::unique_ptr<TFileListModel> TranslatedList() {
  auto list = std::make_unique<TFileListModel>();
  ApplyListLanguage(*list);
  return list;
}

// page is the index of the tab to show; formats picks image extensions instead of text ones.
std::unique_ptr<QWidget> FilterShot(int page, bool formats) {
  auto list = TranslatedList();
  auto d = std::make_unique<TFileFilterOptionsDialog>();
  SetFilterDialogTexts(*list, *d);
  d->NamePattern = "report";
  d->ShowOnlyTextFilesOption = true;
  d->Extensions = formats ? "png,jpg" : "txt,md";
  // The limited set holds both extensions chosen above, png and jpg.
  if (formats) d->AllowedExtensions = "jpg,png,gif,webp,tif,bmp";
  // Texts and options go in before Prepare; the form and its tab widget are asked for only
  // afterwards. The form must contain a QTabWidget, as the result of findChild is used directly.
  d->Prepare();
  d->Form()->findChild<QTabWidget*>()->setCurrentIndex(page);
  return std::make_unique<DialogShot<TFileFilterOptionsDialog>>(std::move(list), std::move(d));
}

void AddFileListDialogs(Gallery& g) {
  g.Add("filterdialog", {450, 400}, [](int) { return FilterShot(0, false); });
  g.Add("filterdialog-formats", {450, 400}, [](int) { return FilterShot(0, true); });
  g.Add("filterdialog-settings", {450, 400}, [](int) { return FilterShot(1, false); });
  g.Add("columnsdialog", {480, 430}, [](int) -> std::unique_ptr<QWidget> {
    auto list = TranslatedList();
    list->SetColumnCategoryCaptionFunc(ColumnCategoryCaption);
    auto d = std::make_unique<TFileListViewColumnsDialog>(*list);
    // A reference into the model, not a copy. Moving the list pointer into DialogShot below leaves
    // the model at its address, so the dialog's link to it holds too.
    const TFileListViewStrRes& t = list->StrRes();
    d->StrOk = t.StrOK;
    d->StrCancel = t.StrCancel;
    d->StrColumns = t.StrColumns;
    d->StrColumn = t.StrColumn;
    d->StrCategory = t.StrCategory;
    d->StrReset = t.StrReset;
    d->StrResetToDefault = t.StrResetToDefault;
    TFileListViewColumnVisInfoArray rows;
    // Counts the rows so that every third one is switched off: 0 and 1 are on, 2 (size) is off,
    // then 5, 8 and 11.
    int n = 0;
    for (TFileListViewColumnType type :
         {flvColName, flvColPath, flvColSize, flvColDateModified, flvColTextEncoding,
          flvColImageWidth, flvColAudioArtist, flvColVideoDuration, flvColDocumentPageCount,
          flvColAttributeHidden, flvColCheckSumSHA2_256, flvColCombinedDuration, flvColStatus})
      rows.push_back({list->FindColumnInfo(type, 0, false), n++ % 3 != 2});
    d->SetRows(rows);
    d->Prepare();
    return std::make_unique<DialogShot<TFileListViewColumnsDialog>>(std::move(list), std::move(d));
  });
}

}  // namespace

QB_GALLERY_FAMILY(AddFileListDialogs);

}  // namespace qb::gallery
