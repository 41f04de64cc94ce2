// Padding button, multi-line check box and radio button, digit edit, edit
// with button and date-time edit, driven through QTest events.
#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "controls/buttonsedits.h"
#include "controls/fontmeasurer.h"
#include "controls/textfit.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Compares the controls' sizes, texts and signals with values worked out in the tests. Expected
// sizes come from a FontMeasurer built on the control's own font, so they do not depend on which
// fonts a machine has. Input goes to shown widgets, and the outcome is read through the controls'
// getters and through signal spies, which also show where a setter or a mere change of focus must
// stay silent. The date tests name their locale explicitly, so the machine's own settings do not
// decide the format.
class ButtonsEditsTest : public test::GuiTest {};

TEST_F(ButtonsEditsTest, PaddingButtonWantsCaptionPlusPadding) {
  TPaddingButton b(QStringLiteral("Create list"));
  const FontMeasurer m(b.font(), MeasuringDevice());
  EXPECT_EQ(b.sizeHint(), QSize(m.TextWidth("Create list") + 24, m.TextHeight() + 6));
  // The padding follows the font.
  QFont f = b.font();
  f.setPixelSize(12);
  b.setFont(f);
  // A new measurer, because m was built on the font the button had before.
  const FontMeasurer m2(f, MeasuringDevice());
  const QSize want(m2.TextWidth("Create list") + 24, m2.TextHeight() + 6);
  EXPECT_EQ(b.sizeHint(), want);
  b.SetPaddingHorizontal(2);
  // The padding counts on both sides: 24 pixels were 2 * 12, and 2 * 2 = 4 is 20 less. The setter
  // changes the button's actual size, not just its hint.
  EXPECT_EQ(b.size().width(), want.width() - 20);
  b.show();
  QSignalSpy clicks(&b, &QPushButton::clicked);
  QTest::mouseClick(&b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(ButtonsEditsTest, CheckBoxWrapsToLinesTimesTextHeightAndToggleOnText) {
  TCheckBoxML box;
  box.SetCaption("Open the file after it has been created and show it in the program that is set up for it");
  box.resize(160, 10);
  const FontMeasurer m(box.font(), MeasuringDevice());
  // The caption has less than the full 160 pixels: the width of "ww" is taken off before wrapping,
  // and the box must take off the same to reach this height.
  const auto lines = WrapTextToWidth(box.Caption(), 160 - m.TextWidth("ww"), m);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(box.hasHeightForWidth());
  EXPECT_EQ(box.heightForWidth(160), static_cast<int>(lines.size()) * m.TextHeight());
  // The box was only 10 pixels high, too low for the click on the last line below.
  box.resize(160, box.heightForWidth(160));
  box.show();
  QSignalSpy toggles(&box, &QCheckBox::toggled);
  // On the last wrapped line, far from the indicator.
  QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(120, box.height() - 4));
  EXPECT_TRUE(box.isChecked());
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_FALSE(box.isChecked());
  EXPECT_EQ(toggles.count(), 2);
  // A short caption keeps the single-line height.
  box.SetCaption("Short");
  // The qualified call asks the plain QCheckBox for its hint, past any override in TCheckBoxML.
  EXPECT_EQ(box.heightForWidth(160), box.QCheckBox::sizeHint().height());
}

TEST_F(ButtonsEditsTest, LineBreaksInCaptionBecomeOneBlank) {
  // A CR LF pair gives one blank, not two, and blanks next to a break merge with it. Two blanks
  // without a break between them stay two, so this is no general clean-up of blanks.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Line one\r\nline two", "Line one line two"},
               {"a\rb\nc", "a b c"},
               {"a \r\n b", "a b"},
               {"no breaks  kept", "no breaks  kept"}};
  for (const auto& c : cases) {
    TRadioButtonML radio;
    radio.SetCaption(c.in);
    EXPECT_EQ(radio.Caption(), c.out) << c.in;
  }
}

TEST_F(ButtonsEditsTest, RadioButtonClickOnWrappedTextChecks) {
  QWidget parent;
  // Radio buttons with the same parent exclude each other, so checking one unchecks the other.
  auto* a = new TRadioButtonML(&parent);
  auto* b = new TRadioButtonML(&parent);
  a->SetCaption("First choice with a long caption that needs more than one line here");
  b->SetCaption("Second");
  a->setGeometry(0, 0, 150, a->heightForWidth(150));
  b->setGeometry(0, 60, 150, 20);
  a->setChecked(false);
  // The second button starts checked, so the click has to change both.
  b->setChecked(true);
  parent.show();
  // Three pixels above the bottom edge is on the last line of the wrapped caption, away from the
  // indicator.
  QTest::mouseClick(a, Qt::LeftButton, Qt::NoModifier, QPoint(100, a->height() - 3));
  EXPECT_TRUE(a->isChecked());
  EXPECT_FALSE(b->isChecked());
}

TEST_F(ButtonsEditsTest, DigitEditFiltersKeysAndPaste) {
  TAdvancedEdit edit;
  edit.SetAllowedCharacters(acOnlyDigits);
  edit.show();
  edit.setFocus();
  // The letters and the hyphen are dropped one by one, while the digits around them still arrive.
  QTest::keyClicks(&edit, "1a2-b3");
  EXPECT_EQ(edit.Text(), "123");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.Text(), "12");
  QApplication::clipboard()->setText(QStringLiteral("4x5 6"));
  // A paste is filtered, not refused as a whole: "4x5 6" adds 456 behind the 12.
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), "12456");
  // Shift + Insert is a second way to paste and must pass the same filter.
  QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(edit.Text(), "12456456");
  // Keys that type nothing are not filtered: Delete at the start removes the leading 1.
  QTest::keyClick(&edit, Qt::Key_Home);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.Text(), "2456456");
  // Everything goes through when not restricted.
  TAdvancedEdit free;
  free.show();
  QTest::keyClicks(&free, "a1");
  // The clipboard still holds "4x5 6" from above, and here it arrives whole, blank included.
  QTest::keyClick(&free, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(free.Text(), "a14x5 6");
}

TEST_F(ButtonsEditsTest, EditWithButtonReportsTypingAndClicksNotSetters) {
  TEditWithButton e;
  e.show();
  EXPECT_EQ(e.width(), 100);
  QSignalSpy changes(&e, &TEditWithButton::OnChange);
  QSignalSpy clicks(&e, &TEditWithButton::OnButtonClick);
  e.SetValue("/tmp");
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(e.Edit()->toolTip(), QStringLiteral("/tmp"));
  e.Edit()->setFocus();
  // The caret goes to the end without marking anything, so the keys add to the path instead of
  // replacing it.
  e.Edit()->end(false);
  QTest::keyClicks(e.Edit(), "/x");
  EXPECT_EQ(e.Value(), "/tmp/x");
  // One signal for each of the two typed characters.
  EXPECT_EQ(changes.count(), 2);
  QTest::mouseClick(e.Button(), Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  // Mirrored: the button moves to the left.
  e.setLayoutDirection(Qt::RightToLeft);
  QApplication::processEvents();
  // A layout moves its children only when it is activated, so without this the old positions could
  // be compared.
  e.layout()->activate();
  EXPECT_LT(e.Button()->x(), e.Edit()->x());
}

TEST_F(ButtonsEditsTest, DateTimeMaskFromLocaleFormats) {
  // Days, months and times get two places and years four, then each letter becomes a 9 in the
  // mask: "d/m/yy" gives "dd/mm/yyyy" and "99/99/9999". The separators are kept as they are.
  struct Case {
    const char* date;
    const char* time;
    const char* display;
    const char* mask;
  } cases[] = {
      // Only the first capital M and H become small.
      {"dd.MM.yyyy", "HH:mm:ss", "dd.mM.yyyy hH:mm:ss", "!99.99.9999 99:99:99;1;_"},
      {"d/m/yy", "h:nn:ss", "dd/mm/yyyy hh:nn:ss", "!99/99/9999 99:99:99;1;_"},
      {"yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss", "!9999-99-99 99:99:99;1;_"},
      {"m/d/y", "h:n:s", "mm/dd/yyyy hh:nn:ss", "!99/99/9999 99:99:99;1;_"},
      // Month names (the C locale's short date) become month numbers.
      {"d mmm yyyy", "hh:nn:ss", "dd mm yyyy hh:nn:ss", "!99 99 9999 99:99:99;1;_"},
  };
  for (const auto& c : cases) {
    const auto f = DeriveDateTimeEditFormat(c.date, c.time);
    EXPECT_EQ(f.displayFormat, c.display) << c.date;
    EXPECT_EQ(f.mask, c.mask) << c.date;
  }
  for (const char* locale : {"en_US", "de_DE", "C"}) {
    const FormatSettings fs = FormatSettings::ForLocale(locale);
    TDateTimeEdit edit(nullptr, fs);
    TDateTime v = 0;
    // January has a one-digit number, so the text fills the mask only if the month is shown with
    // its leading zero.
    ASSERT_TRUE(TryEncodeDateTime(2024, 1, 31, 23, 59, 59, 0, v));
    edit.SetDateTime(v);
    // The shown text fills the mask exactly and reads back to the value.
    EXPECT_TRUE(edit.hasAcceptableInput()) << locale << " " << edit.text().toStdString() << " "
                                           << edit.inputMask().toStdString();
    EXPECT_EQ(ParseDateTimeByPattern(edit.text().toStdString(), edit.DisplayFormat(), 0), v) << locale;
  }
  const auto de = FormatSettings::ForLocale("de_DE");
  // Qt wants only the mask and, behind a semicolon, the blank character, so the leading "!" and
  // the middle ";1" of the derived form are gone.
  EXPECT_EQ(ToQtInputMask(DeriveDateTimeEditFormat(de.shortDateFormat, de.longTimeFormat), de),
            QStringLiteral("99.99.9999 99:99:99;_"));
}

TEST_F(ButtonsEditsTest, TypingADateAndLeavingFiresOnce) {
  const FormatSettings fs = FormatSettings::ForLocale("de_DE");
  QWidget window;
  auto* edit = new TDateTimeEdit(&window, fs);
  auto* other = new QLineEdit(&window);
  other->move(0, 40);
  TDateTime start = 0;
  ASSERT_TRUE(TryEncodeDateTime(2020, 5, 6, 7, 8, 9, 0, start));
  edit->SetDateTime(start);
  window.show();
  // Qt sends focus events only within an active window, and the edit has to notice that it loses
  // the focus.
  QApplication::setActiveWindow(&window);
  QSignalSpy changes(edit, &TDateTimeEdit::OnDateTimeChange);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Home);
  // Fourteen digits for 31.01.2024 23:59:59. The mask moves the caret over the separators, so they
  // are not typed.
  QTest::keyClicks(edit, "31012024235959");
  other->setFocus();
  // Fourteen keys and the loss of focus make a single signal in all.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(edit->DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(), "20240131235959");
  // In and out again without typing: nothing.
  edit->setFocus();
  other->setFocus();
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(ButtonsEditsTest, StampRoundTrip) {
  TDateTimeEdit edit(nullptr, FormatSettings::ForLocale("en_US"));
  // The stamp runs from year to second, whatever order the locale shows.
  edit.SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator("20240131235959");
  TDateTime v = 0;
  ASSERT_TRUE(TryEncodeDateTime(2024, 1, 31, 23, 59, 59, 0, v));
  EXPECT_EQ(edit.DateTime(), v);
  EXPECT_EQ(edit.DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(), "20240131235959");
  edit.SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator("2024013x");  // invalid: kept
  EXPECT_EQ(edit.DateTime(), v);
}

}  // namespace
}  // namespace qb
