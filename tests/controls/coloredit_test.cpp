// The colour edit and the font-name edit typed into, pasted into and opened
// through "...", driven by QTest keys and clicks.
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "controls/coloredit.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"

namespace qb {
namespace {

// Types, pastes and picks values in a colour edit and a font-name edit, and compares the shown
// text, the stored value, the palette and the number of change signals. Text and stored value can
// differ: an incomplete or invalid colour stays visible while the last valid one is kept. A modal
// dialog blocks the click that opens it, so the code acting on the dialog is queued with a zero
// timer before the click and runs inside the dialog's event loop.
class ColorEditTest : public test::GuiTest {};

TEST_F(ColorEditTest, NewEditIsWhiteWithBlackText) {
  TColorEdit edit;
  EXPECT_EQ(edit.ColorAsHexColor(), "FFFFFF");
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("#FFFFFF"));
  EXPECT_EQ(edit.Edit()->palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(ColorEditTest, TypedColourIsNormalisedAtOnceAndColoursTheEdit) {
  TColorEdit edit;
  edit.show();
  QSignalSpy changes(&edit, &TColorEdit::OnChange);
  edit.setFocus();
  // Puts the cursor at the end without selecting, so six Backspaces remove exactly the six digits
  // and leave "#".
  edit.Edit()->end(false);
  for (int i = 0; i < 6; ++i) QTest::keyClick(edit.Edit(), Qt::Key_Backspace);
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("#"));
  EXPECT_EQ(changes.count(), 0);
  // "#" and other characters cannot be typed; hex digits can.
  QTest::keyClicks(edit.Edit(), "x#g");
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("#"));
  QTest::keyClicks(edit.Edit(), "ff0000");
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("#FF0000"));
  EXPECT_EQ(edit.ColorAsTColor(), RGBToColor(255, 0, 0));
  EXPECT_EQ(edit.Edit()->palette().color(QPalette::Base), QColor(255, 0, 0));
  EXPECT_EQ(edit.Edit()->palette().color(QPalette::Text), QColor(Qt::white));
  // Only the sixth digit completes a colour. "#ff0" on the way there is not taken as a short form,
  // or there would be more than one signal.
  EXPECT_EQ(changes.count(), 1);
  // Checks painted pixels as well, since a palette entry alone does not prove that the background
  // is drawn in that colour.
  const QImage img = test::Render(*edit.Edit());
  EXPECT_EQ(img.pixelColor(img.width() / 2, 3), QColor(255, 0, 0));
}

TEST_F(ColorEditTest, PastingInvalidTextKeepsTheColourValidTextSetsIt) {
  TColorEdit edit;
  edit.show();
  // Outer spaces and "#" are dropped and letters become upper case. The spy is created afterwards,
  // so this call is not counted.
  edit.SetColorAsHexColor(" #00ff00 ");
  EXPECT_EQ(edit.ColorAsHexColor(), "00FF00");
  QSignalSpy changes(&edit, &TColorEdit::OnChange);
  edit.Edit()->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("not a colour"));
  QTest::keyClick(edit.Edit(), Qt::Key_V, Qt::ControlModifier);
  // Pasting is not filtered like typing: the invalid text stays in the field, but neither the
  // stored colour nor the signal count moves.
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("not a colour"));
  EXPECT_EQ(edit.ColorAsHexColor(), "00FF00");
  EXPECT_EQ(changes.count(), 0);
  // Selects the leftover text so that the next paste replaces it instead of being inserted into
  // it.
  QTest::keyClick(edit.Edit(), Qt::Key_A, Qt::ControlModifier);
  QApplication::clipboard()->setText(QStringLiteral("#1a2b3c"));
  QTest::keyClick(edit.Edit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("#1A2B3C"));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(ColorEditTest, ColourDialogConfirmedSetsTheColour) {
  TColorEdit edit;
  edit.show();
  QSignalSpy changes(&edit, &TColorEdit::OnChange);
  test::GuardModal("the colour dialog");
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The dialog has to open with the edit's present colour, white for a new edit.
    EXPECT_EQ(dialog->currentColor(), QColor(Qt::white));
    dialog->setCurrentColor(QColor(0, 0, 255));
    // Ends the dialog's event loop, which lets the mouseClick() below return.
    dialog->accept();
  });
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("#0000FF"));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(ColorEditTest, FontNameEditTypingAndCancelledChooser) {
  TFontNameEditSpr edit;
  edit.show();
  edit.SetFontName("DejaVu Sans");
  QSignalSpy changes(&edit, &TFontNameEditSpr::OnChange);
  QTest::keyClicks(edit.Edit(), " Mono");
  EXPECT_EQ(edit.FontName(), "DejaVu Sans Mono");
  EXPECT_EQ(edit.Edit()->toolTip(), QStringLiteral("DejaVu Sans Mono"));
  // Five typed characters, the space included, give five signals: every keystroke counts as a new
  // name, unlike in the colour edit.
  EXPECT_EQ(changes.count(), 5);
  // The default chooser, cancelled: the name stays.
  test::GuardModal("the font chooser");
  QTimer::singleShot(0, [] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  EXPECT_EQ(edit.FontName(), "DejaVu Sans Mono");
  EXPECT_EQ(changes.count(), 5);
  // A confirmed choice sets the name.
  edit.SetChooser([](QWidget*, std::string& name) {
    // The chooser writes the name through the reference and returns true to have it taken over. It
    // opens no dialog, so the click below needs no timer.
    name = "Liberation Serif";
    return true;
  });
  QTest::mouseClick(edit.Button(), Qt::LeftButton);
  EXPECT_EQ(edit.FontName(), "Liberation Serif");
  EXPECT_EQ(edit.Edit()->text(), QStringLiteral("Liberation Serif"));
  // The whole name is replaced in one step, so the count rises by one and not by one per
  // character.
  EXPECT_EQ(changes.count(), 6);
}

}  // namespace
}  // namespace qb
