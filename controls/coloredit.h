// Two small compound controls of the settings pages: a colour edit ("#" and
// six hex digits on a background of that colour, "..." opens the colour
// dialog) and a font-name edit ("..." opens a font chooser).
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "controls/types.h"

class QLineEdit;
class QToolButton;

namespace qb {

class TColorEdit : public QWidget {
  Q_OBJECT
 public:
  // White.
  explicit TColorEdit(QWidget* parent = nullptr);

  TColor ColorAsTColor() const { return color_; }
  // Writes "#RRGGBB" into the edit and colours it; no OnChange.
  void SetColorAsTColor(TColor color);
  // RRGGBB without "#".
  std::string ColorAsHexColor() const;
  // Trimmed text that IsValidHexColor accepts sets the colour; other texts
  // are ignored.
  void SetColorAsHexColor(std::string_view text);

  QLineEdit* Edit() const { return edit_; }
  QToolButton* Button() const { return button_; }

 signals:
  // The user changed the colour (typing a valid colour, pasting one, or the
  // colour dialog).
  void OnChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditChanged();
  void ChooseColor();

  QLineEdit* edit_;
  QToolButton* button_;
  TColor color_ = clWhite;
};

class TFontNameEditSpr : public QWidget {
  Q_OBJECT
 public:
  explicit TFontNameEditSpr(QWidget* parent = nullptr);

  const std::string& FontName() const { return fontName_; }
  // Shows the name in the edit and as its tooltip; no OnChange.
  void SetFontName(std::string_view name);

  // What "..." runs: given the current name, true and the chosen name in it
  // when confirmed. By default a modal font chooser.
  using Chooser = std::function<bool(QWidget* parent, std::string& fontName)>;
  void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }

  QLineEdit* Edit() const { return edit_; }
  QToolButton* Button() const { return button_; }

 signals:
  void OnChange();

 private:
  void Choose();

  QLineEdit* edit_;
  QToolButton* button_;
  std::string fontName_;
  Chooser chooser_;
};

}  // namespace qb
