// Buttons, multi-line check and radio boxes, edits, the dialogs built in
// code (embedded, so they can be grabbed), the ID and choice combo boxes and
// one box with its list open.
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include "controls/buttonsedits.h"
#include "controls/choiceboxes.h"
#include "controls/dialogs.h"
#include "controls/idcombobox.h"
#include "gallery/gallery.h"
#include "texts/text_table.h"

namespace qb::gallery {

// Turns a top-level dialog into a plain child of a new frame. The unique_ptr gives up the dialog
// and the frame becomes its parent, so deleting the frame deletes the dialog.
std::unique_ptr<QWidget> Embedded(std::unique_ptr<QDialog> dialog) {
  auto frame = std::make_unique<QWidget>();
  QDialog* d = dialog.release();
  // Passing Qt::Widget drops the dialog's window flag; otherwise it would stay a separate window
  // and not be drawn inside the frame.
  d->setParent(frame.get(), Qt::Widget);
  // A dialog with a fixed size would clamp the resize below, so both bounds are lifted first;
  // QWIDGETSIZE_MAX is Qt's value for no maximum.
  d->setMinimumSize(0, 0);
  d->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // Without a layout the size hint can be invalid, so such a dialog keeps the size it was built
  // with.
  if (d->layout()) d->resize(d->sizeHint());
  d->move(0, 0);
  // A child widget does not paint its own background by default, as a window does.
  d->setAutoFillBackground(true);
  return frame;
}

namespace {

std::string T(int id) { return SprText(id); }

// The control placed at (4, 4) in a widget of the shot's width, as wide as
// the width allows and as high as it wants to be at that width.
QWidget* Place(QWidget* frame, QWidget* control, int width, int top = 4) {
  control->setParent(frame);
  const int w = width - 8;
  // A wrapping control's height depends on its width: in a 220 pixel shot w is 212, and the height
  // is asked for at 212. Other controls use their size hint.
  control->setGeometry(4, top, w, control->hasHeightForWidth() ? control->heightForWidth(w) : control->sizeHint().height());
  return control;
}

// Takes ownership of the control through the frame. The width should equal the one given to g.Add,
// as nothing else links the two numbers.
std::unique_ptr<QWidget> Single(QWidget* control, int width) {
  auto frame = std::make_unique<QWidget>();
  Place(frame.get(), control, width);
  return frame;
}

// Each lambda builds a fresh widget when called. The language number is used just by the boxes
// that take it in a setter; the other shots get their words through Text, T or a caption function.
void AddChoices(Gallery& g) {
  g.Add("paddingbutton", {140, 34}, [](int) {
    auto* b = new TPaddingButton(Text(201));  // "Save as"
    auto frame = std::make_unique<QWidget>();
    b->setParent(frame.get());
    b->move(4, 4);
    // Keeps the button at its natural size; Single would stretch it across the shot.
    b->resize(b->sizeHint());
    return frame;
  });
  g.Add("checkboxml", {220, 76}, [](int) {
    auto* box = new TCheckBoxML;
    box->SetCaption(T(18));  // a long option text
    box->setChecked(true);
    return Single(box, 220);
  });
  g.Add("radiobuttonml", {220, 90}, [](int) {
    auto frame = std::make_unique<QWidget>();
    int top = 4;
    for (int id : {19, 184}) {
      auto* r = new TRadioButtonML;
      r->SetCaption(T(id));
      r->setChecked(id == 19);
      // QRect's bottom is the last row inside the rectangle, so adding 5 leaves 4 free rows. A 30
      // pixel high button at 4 has its bottom at 33, and the next starts at 38.
      top = Place(frame.get(), r, 220, top)->geometry().bottom() + 5;
    }
    return frame;
  });
  g.Add("advancededit", {140, 34}, [](int) {
    auto* e = new TAdvancedEdit;
    e->SetAllowedCharacters(acOnlyDigits);
    e->SetText("1024");
    return Single(e, 140);
  });
  g.Add("editwithbutton", {220, 34}, [](int) {
    auto* e = new TEditWithButton;
    e->SetValue("/home/user/Documents");
    return Single(e, 220);
  });
  g.Add("datetimeedit", {180, 34}, [](int) {
    auto* e = new TDateTimeEdit;
    // Fourteen digits without separators: here 31 January 2024, 23:59:59.
    e->SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator("20240131235959");
    return Single(e, 180);
  });

  g.Add("dialog-message", {540, 120}, [](int) {
    return Embedded(MakeMessageForm(T(1), T(18) + "\n" + T(184), T(188)));
  });
  g.Add("dialog-input", {340, 130}, [](int) {
    // The kind argument picks the input control. The list of choices is filled for the combo shot
    // and stays empty for the edit and memo shots.
    return Embedded(MakeInputDialog(T(11), T(12) + ":", T(188), T(196), "Quillbox", {}, idkEdit, false));
  });
  g.Add("dialog-input-combo", {340, 130}, [](int) {
    return Embedded(
        MakeInputDialog(T(11), T(12) + ":", T(188), T(196), "", {T(423), T(424), T(292)}, idkComboBox, false));
  });
  g.Add("dialog-input-memo", {340, 250}, [](int) {
    return Embedded(MakeInputDialog(T(15), T(16) + ":", T(188), T(196), T(18) + "\n" + T(19), {}, idkMemo, false));
  });
  g.Add("dialog-question", {420, 140}, [](int) {
    auto frame = Embedded(MakeQuestionDialog(T(2), T(187) + "?", T(188), T(196), T(120)));
    return frame;
  });

  g.Add("idcombobox", {220, 34}, [](int) {
    auto* box = new TIDComboBox;
    // The same number serves as text ID, string ID and integer ID, so the loop below can look up
    // each caption from the item itself.
    for (int id : {423, 424, 292}) box->AddItemByTextID(id, std::to_string(id), id);
    for (int i = 0; i < box->Count(); ++i) box->SetShownText(i, T(box->GetItemTextID(i)));
    box->SetSorted(true);
    // 424 is an item's ID, not its position, so the choice does not depend on the order after
    // sorting.
    box->SetSelectedIntId(424);
    return Single(box, 220);
  });
  g.Add("idcomboboxwithedit", {220, 70}, [](int) {
    auto* box = new TAdvancedLineBreakComboBox;
    AdvancedLineBreakSwitches s;
    s.customStr = true;
    box->SetCaptionFunction(GetLineBreakCaptionSpr);
    box->SetShowItems(s);
    // The ID carries the custom text after its dash, here a semicolon. The customStr switch is set
    // first so that the box offers that entry; the CSV box below follows the same pattern with a
    // number sign.
    box->SetSelectedStrId("customstr-;");
    return Single(box, 220);
  });
  g.Add("comboboxspr", {220, 34}, [](int) {
    auto* box = new TComboBoxSpr;
    // The two items show both ways to give a caption: by text ID 225, or literally with -1 in
    // place of the ID. The last argument is the integer ID, so selecting 1 picks this first item.
    box->AddItem(225, "", "opt", 1);
    box->AddItem(-1, "HTML", "html", 2);
    box->SetSelectedIntId(1);
    return Single(box, 220);
  });
  g.Add("codepagebox", {260, 34}, [](int) {
    auto* box = new TCodePageComboBox;
    box->SetCaptionFunction(GetCodePageCaptionSpr);
    box->SetCodePage(1252);
    box->RefreshItems();
    return Single(box, 260);
  });
  g.Add("codepagebox-open", {260, 300}, [](int) {
    auto frame = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    auto* box = new TCodePageComboBox;
    box->SetCaptionFunction(GetCodePageCaptionSpr);
    box->SetShowItems(true, true);
    box->SetCodePage(1252);
    layout->addWidget(box);
    // The open list as the popup draws it: the same model and selection.
    auto* list = new QListView;
    // setModel does not take ownership; the box keeps its model, and both widgets belong to the
    // frame. The model must be set before the current index, which refers to it.
    list->setModel(box->model());
    list->setCurrentIndex(box->model()->index(box->currentIndex(), 0));
    list->setFrameShape(QFrame::Box);
    // Stretch 1 gives the list the height left over by the box, which was added without stretch.
    layout->addWidget(list, 1);
    return frame;
  });
  g.Add("linebreakbox", {420, 34}, [](int) {
    auto* box = new TLineBreakComboBox;
    box->SetCaptionFunction(GetLineBreakCaptionSpr);
    box->SetShowItems(false, false, true, true);
    return Single(box, 420);
  });
  g.Add("csvparambox", {220, 70}, [](int) {
    auto* box = new TCSVParamComboBox;
    CSVParamSwitches s;
    s.customStr = true;
    box->SetCaptionFunction(GetCSVParamCaptionSpr);
    box->SetShowItems(s);
    box->SetSelectedStrId("customstr-#");
    return Single(box, 220);
  });
  g.Add("fileformatbox", {260, 34}, [](int language) {
    auto* box = new TFileFormatComboBox;
    box->SetProfile(ffpImgDefNew);
    box->UpdateLanguage(language);
    return Single(box, 260);
  });
  g.Add("sizetypebox", {140, 34}, [](int) {
    auto* box = new TSizeTypeComboBox;
    box->SetSizeType(sizeTypeMB);
    return Single(box, 140);
  });
  g.Add("alignmentbox", {140, 34}, [](int) {
    auto* box = new TAlignmentComboBox;
    box->SetAlignment(taCenter);
    return Single(box, 140);
  });
  g.Add("alignmentverticalbox", {140, 34}, [](int) {
    auto* box = new TAlignmentVerticalComboBox;
    box->SetAlignment(tavBottom);
    return Single(box, 140);
  });
  g.Add("numberbox", {100, 34}, [](int) {
    auto* box = new TNumberComboBox;
    box->SetValueInterval(5);
    box->SetValueMax(100);
    box->SetValue(25);
    return Single(box, 100);
  });
  g.Add("textcombobox", {180, 34}, [](int language) {
    auto* box = new TTextComboBox;
    box->addItems({QStringLiteral("<linebreak>"), QStringLiteral("<space>")});
    // The text mixes plain letters with one placeholder from the list and one that is not in it.
    box->SetTextRaw("a<space>b<tab>");
    box->SetLanguage(language);
    return Single(box, 180);
  });
  g.Add("fontstylebox", {140, 34}, [](int) {
    auto* box = new TFontStyleComboBox;
    box->SetFontStyleType(fstBoldItalic);
    return Single(box, 140);
  });
  g.Add("advancedcombobox", {180, 34}, [](int) {
    auto* box = new TAdvancedComboBox;
    box->SetItems({"*.txt", "*.jpg"});
    // The text is not one of the two items, so the shot shows an entry of its own rather than a
    // picked row.
    box->SetText("*.png;*.jpg");
    return Single(box, 180);
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddChoices);
}  // namespace qb::gallery
