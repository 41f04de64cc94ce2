/*
 * Sizes, paints and filters the input of small widgets built on the standard Qt ones. The buttons
 * derive their geometry from FontMeasurer, and the wrapping ones use the same measuring steps in
 * heightForWidth and paintEvent, so the height a layout reserves matches the lines drawn. The
 * digit edit sends typed, pasted and dropped text through one digit rule before QLineEdit sees it.
 * The date-time edit turns locale formats into a display format and an input mask, shows its value
 * through them and reads the text back when editing finishes. Setting a value from code stays
 * silent; the change signals come from the user's edits.
 */
#include "controls/buttonsedits.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>

#include "controls/fontmeasurer.h"
#include "controls/textfit.h"
#include "core/basic.h"

namespace qb {

// ---- TPaddingButton ---------------------------------------------------------------

TPaddingButton::TPaddingButton(QWidget* parent) : QPushButton(parent) {}
TPaddingButton::TPaddingButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

// The new padding counts on both sides: with a padding of 12 and 3, a caption of 50 x 16 pixels
// gives a button of 74 x 22.
void TPaddingButton::SetPaddingHorizontal(int v) {
  if (v == paddingH_) return;
  paddingH_ = v;
  Refit();
}

void TPaddingButton::SetPaddingVertical(int v) {
  if (v == paddingV_) return;
  paddingV_ = v;
  Refit();
}

void TPaddingButton::SetAutoSize(bool v) {
  autoSize_ = v;
  Refit();
}

// updateGeometry makes a surrounding layout ask for the size hint again, while resize serves a
// button that stands in no layout. With auto size off the button keeps the size it has.
void TPaddingButton::Refit() {
  updateGeometry();
  if (autoSize_) resize(sizeHint());
}

QSize TPaddingButton::sizeHint() const {
  // Without auto size the paddings play no part and the style's own hint applies.
  if (!autoSize_) return QPushButton::sizeHint();
  const FontMeasurer m(font(), MeasuringDevice());
  return {m.TextWidth(text().toStdString()) + 2 * paddingH_, m.TextHeight() + 2 * paddingV_};
}

// ---- Multi-line check box and radio button -----------------------------------------

std::string FlattenLineBreaks(std::string_view caption) {
  // Works in two passes so that blanks next to a line break collapse too: "a\r\n b" becomes "a",
  // three blanks, "b", and then "a b". A leading run shrinks to one blank but is not removed.
  std::string s(caption);
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// The caption as a check box shows it: "&&" is one "&", a single "&" only
// marks the mnemonic letter.
std::string ShownButtonCaption(const QString& text) {
  // "&Save && exit" gives "Save & exit". Going through UTF-8 byte by byte works because '&' cannot
  // occur inside a multi-byte character.
  std::string out;
  const std::string s = text.toStdString();
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        // Skips the second "&" of the pair; otherwise it would be taken as the start of another
        // mark, and "&&&&" would not come out as "&&".
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// Inherited members are written with Base:: throughout, because a template does not look up plain
// names in a base class that depends on its parameter.
template <class Base>
TMultiLineButton<Base>::TMultiLineButton(QWidget* parent) : Base(parent) {
  // The height follows the width, so it cannot be the fixed one of a plain
  // check box.
  QSizePolicy p = Base::sizePolicy();
  p.setVerticalPolicy(QSizePolicy::Minimum);
  p.setHeightForWidth(true);
  Base::setSizePolicy(p);
}

// Only the height-for-width flag follows the switch. The layout must ask again and the control
// must repaint, as both the size and the way of painting change.
template <class Base>
void TMultiLineButton<Base>::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  QSizePolicy p = Base::sizePolicy();
  p.setHeightForWidth(v);
  Base::setSizePolicy(p);
  Base::updateGeometry();
  Base::update();
}

template <class Base>
void TMultiLineButton<Base>::SetCaption(std::string_view caption) {
  // Only a caption with a line break is flattened, so double blanks in a one-line caption are kept
  // as they are.
  const std::string flat = caption.find_first_of("\r\n") == std::string_view::npos ? std::string(caption)
                                                                                     : FlattenLineBreaks(caption);
  Base::setText(QString::fromStdString(flat));
  Base::updateGeometry();
}

// The room kept for the box grows with the font. heightForWidth and paintEvent must take the same
// value, or the text would wrap into more lines than the height allows for.
template <class Base>
int TMultiLineButton<Base>::BoxAllowance() const {
  return FontMeasurer(Base::font(), MeasuringDevice()).TextWidth("ww");
}

// The qualified call reaches the plain widget's hint. A virtual call would come back through
// sizeHint and heightForWidth to this method without end.
template <class Base>
int TMultiLineButton<Base>::SingleLineHeight() const {
  return Base::sizeHint().height();
}

template <class Base>
int TMultiLineButton<Base>::heightForWidth(int width) const {
  const std::string caption = ShownButtonCaption(Base::text());
  if (!wordWrap_ || caption.empty()) return SingleLineHeight();
  const FontMeasurer m(Base::font(), MeasuringDevice());
  // With a width of 120 and an allowance of 20 the room is 100. A caption that wraps into three
  // lines of 16 pixels then gives a height of 48. A caption exactly as wide as the room already
  // goes to the wrapper.
  const int room = width - BoxAllowance();
  if (m.TextWidth(caption) < room) return SingleLineHeight();
  const auto lines = WrapTextToWidth(caption, room, m);
  return std::max<int>(1, static_cast<int>(lines.size())) * m.TextHeight();
}

template <class Base>
QSize TMultiLineButton<Base>::sizeHint() const {
  const QSize base = Base::sizeHint();
  if (!wordWrap_) return base;
  // Before the widget has been given a size, width() is only Qt's default, so the plain one-line
  // width is used. Afterwards the hint keeps the current width and adapts the height to it.
  const int w = Base::width() > 0 && Base::testAttribute(Qt::WA_Resized) ? Base::width() : base.width();
  return {w, heightForWidth(w)};
}

// Lets a layout squeeze the control down to the box and 20 pixels of text; the caption then wraps
// instead of holding the control at its one-line width.
template <class Base>
QSize TMultiLineButton<Base>::minimumSizeHint() const {
  if (!wordWrap_) return Base::minimumSizeHint();
  return {BoxAllowance() + 20, SingleLineHeight()};
}

template <class Base>
void TMultiLineButton<Base>::resizeEvent(QResizeEvent* e) {
  Base::resizeEvent(e);
  // The height in sizeHint depends on the width just set, so the layout has to ask again after a
  // resize.
  if (wordWrap_) Base::updateGeometry();
}

// Measurements are taken afresh on each call and nothing is cached, so a new font only needs a new
// layout pass and a repaint.
template <class Base>
void TMultiLineButton<Base>::changeEvent(QEvent* e) {
  Base::changeEvent(e);
  if (e->type() == QEvent::FontChange || e->type() == QEvent::LayoutDirectionChange) {
    Base::updateGeometry();
    Base::update();
  }
}

template <class Base>
void TMultiLineButton<Base>::paintEvent(QPaintEvent* e) {
  if (!wordWrap_) {
    Base::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionButton opt;
  Base::initStyleOption(&opt);
  const bool isCheck = std::is_same_v<Base, QCheckBox>;
  const auto indicator = isCheck ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
  // The style supplies the box's size and its side, also for right-to-left. Only the vertical
  // place is changed, to centre the box beside several lines, and opt.rect must hold the result
  // because drawPrimitive paints into it.
  QRect box = Base::style()->subElementRect(indicator, &opt, this);
  box.moveTop((Base::height() - box.height()) / 2);
  opt.rect = box;
  Base::style()->drawPrimitive(isCheck ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &opt, &p,
                               this);
  const FontMeasurer m(Base::font(), MeasuringDevice());
  const int allowance = BoxAllowance();
  const int room = Base::width() - allowance;
  const std::string caption = ShownButtonCaption(Base::text());
  TStrArray lines;
  // This must stay the same test as in heightForWidth, or the painted lines and the reserved
  // height would differ.
  if (m.TextWidth(caption) < room) lines.push_back(caption);
  else lines = WrapTextToWidth(caption, room, m);
  const int lineH = m.TextHeight();
  // Centres the block of lines: two lines of 16 pixels in a height of 60 start at y = 14.
  int y = (Base::height() - static_cast<int>(lines.size()) * lineH) / 2;
  p.setPen(Base::palette().color(Base::isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  const bool rtl = Base::isRightToLeft();
  for (const auto& line : lines) {
    const QRect r = rtl ? QRect(0, y, room, lineH) : QRect(allowance, y, room, lineH);
    p.drawText(r, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
               QString::fromStdString(line));
    y += lineH;
  }
  if (Base::hasFocus()) {
    QStyleOptionFocusRect fr;
    fr.initFrom(this);
    // The focus frame surrounds the text without the box. Left-to-right it starts 2 pixels before
    // the text and still ends at the right edge, since allowance - 2 + room + 2 is the full width.
    fr.rect = rtl ? QRect(0, 0, room, Base::height()) : QRect(allowance - 2, 0, room + 2, Base::height());
    Base::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, this);
  }
}

// The member bodies are in this source file, so other files link against these two instantiations.
// A further base class needs its own line here.
template class TMultiLineButton<QCheckBox>;
template class TMultiLineButton<QRadioButton>;

// ---- TAdvancedEdit ---------------------------------------------------------------------

QString DigitsOf(const QString& text) {
  // "030-12 a" gives "03012". The comparison with '0' to '9' drops the digits of other scripts,
  // which QChar::isDigit would let through.
  QString out;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') out += c;
  return out;
}

TAdvancedEdit::TAdvancedEdit(QWidget* parent) : QLineEdit(parent) {}

// Takes effect on later input; text already in the edit stays as it is, and SetText is not
// filtered either.
void TAdvancedEdit::SetAllowedCharacters(TAllowedChars v) { allowed_ = v; }

void TAdvancedEdit::SetText(std::string_view s) { setText(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))); }

// Serves both the paste key and the menu entry. insert replaces the selection, so a clipboard
// without digits still deletes selected text, as long as something is selected.
void TAdvancedEdit::PasteFiltered() {
  if (isReadOnly()) return;
  const QString digits = DigitsOf(QApplication::clipboard()->text());
  if (!digits.isEmpty() || hasSelectedText()) insert(digits);
}

void TAdvancedEdit::keyPressEvent(QKeyEvent* e) {
  if (allowed_ == acOnlyDigits) {
    // Must come before the character test: the base class would insert the clipboard unfiltered.
    if (e->matches(QKeySequence::Paste)) {
      PasteFiltered();
      e->accept();
      return;
    }
    const QString t = e->text();
    // Keys without text, such as the arrows, and combinations with Ctrl, Alt or Meta go on to
    // QLineEdit, so copy and cursor movement keep working.
    if (!t.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
      const QChar c = t.at(0);
      const bool ok = t.size() == 1 && ((c >= u'0' && c <= u'9') || c == QChar(8) || c == QChar(127));
      // Return, Escape and Tab carry a control character as text and would fail the digit test,
      // yet QLineEdit and the dialog around it need them.
      if (!ok && e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Delete && e->key() != Qt::Key_Return &&
          e->key() != Qt::Key_Enter && e->key() != Qt::Key_Escape && e->key() != Qt::Key_Tab) {
        e->ignore();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(e);
}

void TAdvancedEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  if (allowed_ == acOnlyDigits) {
    for (QAction* a : menu->actions())
      if (a->objectName() == QLatin1String("edit-paste")) {
        // Cuts the action from QLineEdit's own paste first; otherwise one click would paste both
        // the raw and the filtered text.
        a->disconnect();
        connect(a, &QAction::triggered, this, &TAdvancedEdit::PasteFiltered);
      }
  }
  // popup returns at once, so the menu cannot be deleted here and has to delete itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

void TAdvancedEdit::dropEvent(QDropEvent* e) {
  if (allowed_ != acOnlyDigits || !e->mimeData()->hasText()) {
    QLineEdit::dropEvent(e);
    return;
  }
  // The base class gets a copy of the event holding only the digits. It marks that copy as
  // accepted or not, so the state is carried back to the real event afterwards.
  QMimeData filtered;
  filtered.setText(DigitsOf(e->mimeData()->text()));
  QDropEvent copy(e->position(), e->possibleActions(), &filtered, e->buttons(), e->modifiers(), e->type());
  QLineEdit::dropEvent(&copy);
  e->setAccepted(copy.isAccepted());
}

// ---- TEditWithButton --------------------------------------------------------------------

TEditWithButton::TEditWithButton(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(edit_, 1);
  layout->addWidget(button_);
  button_->setText(QStringLiteral("..."));
  button_->setFixedHeight(edit_->sizeHint().height());
  setFocusProxy(edit_);
  resize(100, edit_->sizeHint().height());
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // textEdited comes from the user's typing and not from setText, which is why SetValue raises no
  // OnChange.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    value_ = t.toStdString();
    edit_->setToolTip(t);
    emit OnChange();
  });
  connect(button_, &QToolButton::clicked, this, &TEditWithButton::OnButtonClick);
}

// An unchanged value returns early, which leaves the cursor where it is; setText would move it to
// the end.
void TEditWithButton::SetValue(std::string_view v) {
  if (v == value_) return;
  value_ = v;
  const QString q = QString::fromStdString(value_);
  edit_->setText(q);
  edit_->setToolTip(q);
}

// ---- TDateTimeEdit ---------------------------------------------------------------------

namespace {

void ReplaceFirst(std::string& s, std::string_view what, std::string_view with) {
  const auto pos = s.find(what);
  if (pos != std::string::npos) s.replace(pos, what.size(), with);
}

}  // namespace

DateTimeEditFormat DeriveDateTimeEditFormat(std::string_view shortDateFormat, std::string_view longTimeFormat) {
  std::string f = std::string(shortDateFormat) + " " + std::string(longTimeFormat);
  // Month and weekday names ("d mmm yyyy" of the C locale) cannot be typed
  // into a digit mask: the month becomes its number, the weekday the day.
  for (const char* name : {"mmmm", "mmm"}) ReplaceFirst(f, name, "mm");
  // The longer name goes first: replacing "ddd" inside "dddd" would leave "ddd" behind.
  for (const char* name : {"dddd", "ddd"}) ReplaceFirst(f, name, "dd");
  if (f.find("dd") == std::string::npos) ReplaceFirst(f, "d", "dd");
  if (f.find("mm") == std::string::npos) ReplaceFirst(f, "m", "mm");
  // The "yy" step must precede the "y" step, which would turn "yy" into "yyyyy". Once "yyyy" is
  // there, the second test skips it.
  if (f.find("yyyy") == std::string::npos) ReplaceFirst(f, "yy", "yyyy");
  if (f.find("yyyy") == std::string::npos) ReplaceFirst(f, "y", "yyyy");
  // A one-digit hour, minute or second field could not take 10 and more in a
  // fixed-width mask: widened like the day and month.
  if (f.find("hh") == std::string::npos && f.find("HH") == std::string::npos) ReplaceFirst(f, "h", "hh");
  if (f.find("nn") == std::string::npos) ReplaceFirst(f, "n", "nn");
  if (f.find("ss") == std::string::npos) ReplaceFirst(f, "s", "ss");
  for (auto [upper, lower] : {std::pair{"M", "m"}, {"D", "d"}, {"Y", "y"}, {"H", "h"}, {"N", "n"}, {"S", "s"}})
    ReplaceFirst(f, upper, lower);
  DateTimeEditFormat out;
  out.displayFormat = f;
  std::string mask;
  for (char c : f) {
    const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    mask += (l == 'd' || l == 'h' || l == 's' || l == 'y' || l == 'm' || l == 'n') ? '9' : l;
  }
  out.mask = "!" + mask + ";1;_";
  return out;
}

QString ToQtInputMask(const DateTimeEditFormat& f, const FormatSettings& fs) {
  std::string_view m = f.mask;
  // Cuts the frame added by DeriveDateTimeEditFormat, the leading "!" and all from the first ";",
  // leaving only the places and separators.
  if (!m.empty() && m.front() == '!') m.remove_prefix(1);
  m = m.substr(0, m.find(';'));
  static const QString kMaskCodes = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
  QString out;
  auto literal = [&](const QString& text) {
    for (QChar c : text) {
      // A separator that is also a Qt mask code, for example "#", would otherwise turn into an
      // input place.
      if (kMaskCodes.contains(c)) out += u'\\';
      out += c;
    }
  };
  for (char c : m) {
    if (c == '9') out += u'9';
    else if (c == '/') literal(QString::fromStdString(fs.dateSeparator));
    else if (c == ':') literal(QString::fromStdString(fs.timeSeparator));
    else literal(QString(QChar::fromLatin1(c)));
  }
  return out + QStringLiteral(";_");
}

TDateTime NowDateTime() {
  // Reads the clock once, so that date and time belong to the same moment even around midnight.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  TDateTime v = 0;
  TryEncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), v);
  return v;
}

TDateTimeEdit::TDateTimeEdit(QWidget* parent, const FormatSettings& fs) : QLineEdit(parent), fs_(fs) {
  SetFormat(defDefault);
  dateTime_ = NowDateTime();
  ShowDateTime();
  // A finished edit that leaves the value the same raises no signal.
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (ReadText()) emit OnDateTimeChange(dateTime_);
  });
}

void TDateTimeEdit::SetFormat(TDateTimeEditFormat f) {
  format_ = f;
  format_str_ = DeriveDateTimeEditFormat(fs_.shortDateFormat, fs_.longTimeFormat);
  // The mask is set before the text, so that ShowDateTime fills the places of the new mask.
  setInputMask(ToQtInputMask(format_str_, fs_));
  ShowDateTime();
}

void TDateTimeEdit::ShowDateTime() { setText(QString::fromStdString(FormatDateTime(format_str_.displayFormat, dateTime_, fs_))); }

void TDateTimeEdit::SetDateTime(TDateTime v) {
  if (v == dateTime_) return;
  dateTime_ = v;
  ShowDateTime();
}

// Takes the typed text into dateTime_ and tells whether the value changed. The old value is handed
// to the parser along with the text.
bool TDateTimeEdit::ReadText() {
  if (format_ != defDefault) return false;
  const TDateTime old = dateTime_;
  dateTime_ = ParseDateTimeByPattern(text().toStdString(), format_str_.displayFormat, old);
  return dateTime_ != old;
}

std::string TDateTimeEdit::DateTimeAsYYYYMMDDHHIISSStringWithoutSeparator() const { return DateTimeToStamp(dateTime_); }

void TDateTimeEdit::SetDateTimeAsYYYYMMDDHHIISSStringWithoutSeparator(std::string_view stamp) {
  SetDateTime(StampToDateTime(stamp, dateTime_));
}

}  // namespace qb
