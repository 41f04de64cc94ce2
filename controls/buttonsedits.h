// Small descendants of the standard widgets: a button sized around its
// caption, check boxes and radio buttons whose captions wrap, an edit that
// takes only digits, an edit with a "..." button and a masked date-time
// edit.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/numbers.h"

class QToolButton;

namespace qb {

class TPaddingButton : public QPushButton {
  Q_OBJECT
 public:
  explicit TPaddingButton(QWidget* parent = nullptr);
  explicit TPaddingButton(const QString& caption, QWidget* parent = nullptr);

  int PaddingHorizontal() const { return paddingH_; }
  int PaddingVertical() const { return paddingV_; }
  void SetPaddingHorizontal(int v);
  void SetPaddingVertical(int v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);

  // Caption text size + 2 x padding, in the button's font.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  void Refit();
  int paddingH_ = 12;
  int paddingV_ = 3;
  bool autoSize_ = true;
};

// CR and LF become blanks, then double blanks collapse to one.
std::string FlattenLineBreaks(std::string_view caption);

// A button caption as shown: "&&" gives "&", a single "&" (the mnemonic
// mark) is dropped.
std::string ShownButtonCaption(const QString& text);

// Check box and radio button painting their caption wrapped to the width
// (less the width of "ww" for the box), growing in height with the lines.
// A click anywhere on the control toggles it.
template <class Base>
class TMultiLineButton : public Base {
 public:
  explicit TMultiLineButton(QWidget* parent = nullptr);

  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  // Line breaks in caption are flattened, and the caption kept that way.
  void SetCaption(std::string_view caption);
  std::string Caption() const { return Base::text().toStdString(); }

  bool hasHeightForWidth() const override { return wordWrap_; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  bool hitButton(const QPoint& pos) const override { return Base::rect().contains(pos); }
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  int BoxAllowance() const;
  int SingleLineHeight() const;
  bool wordWrap_ = true;
};

class TCheckBoxML : public TMultiLineButton<QCheckBox> {
  Q_OBJECT
 public:
  using TMultiLineButton<QCheckBox>::TMultiLineButton;
};

class TRadioButtonML : public TMultiLineButton<QRadioButton> {
  Q_OBJECT
 public:
  using TMultiLineButton<QRadioButton>::TMultiLineButton;
};

enum TAllowedChars { acAllowAll, acOnlyDigits };

// Only the digits of typed, pasted and dropped text reach an edit set to
// acOnlyDigits; callers still check the value they read.
class TAdvancedEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TAdvancedEdit(QWidget* parent = nullptr);
  TAllowedChars AllowedCharacters() const { return allowed_; }
  void SetAllowedCharacters(TAllowedChars v);
  std::string Text() const { return text().toStdString(); }
  void SetText(std::string_view s);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void PasteFiltered();
  TAllowedChars allowed_ = acAllowAll;
};

// Only the ASCII digits of text.
QString DigitsOf(const QString& text);

class TEditWithButton : public QWidget {
  Q_OBJECT
 public:
  explicit TEditWithButton(QWidget* parent = nullptr);
  const std::string& Value() const { return value_; }
  void SetValue(std::string_view v);
  QLineEdit* Edit() const { return edit_; }
  QToolButton* Button() const { return button_; }

 signals:
  void OnChange();
  void OnButtonClick();

 private:
  QLineEdit* edit_;
  QToolButton* button_;
  std::string value_;
};

// The display format and the mask (in its "!99.99.9999 99:99:99;1;_" form)
// derived from a locale's short date and long time formats.
struct DateTimeEditFormat {
  std::string displayFormat;
  std::string mask;
};
DateTimeEditFormat DeriveDateTimeEditFormat(std::string_view shortDateFormat,
                                            std::string_view longTimeFormat);
// The mask as a QLineEdit input mask: separators "/" and ":" become the
// locale's, characters Qt reads as mask codes are escaped.
QString ToQtInputMask(const DateTimeEditFormat& f, const FormatSettings& fs);

enum TDateTimeEditFormat { defDefault };

// The current local date and time.
TDateTime NowDateTime();

class TDateTimeEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TDateTimeEdit(QWidget* parent = nullptr,
                         const FormatSettings& fs = SystemFormatSettings());
  TDateTimeEditFormat Format() const { return format_; }
  void SetFormat(TDateTimeEditFormat f);
  TDateTime DateTime() const { return dateTime_; }
  void SetDateTime(TDateTime v);
  std::string DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator() const;
  void SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(std::string_view stamp);
  const std::string& DisplayFormat() const { return format_str_.displayFormat; }

 signals:
  void OnDateTimeChange(double dateTime);

 private:
  bool ReadText();
  void ShowDateTime();
  FormatSettings fs_;
  TDateTimeEditFormat format_ = defDefault;
  DateTimeEditFormat format_str_;
  TDateTime dateTime_ = 0;
};

}  // namespace qb
