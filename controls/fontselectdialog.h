// The font chooser: a name edit over a list of every installed family drawn
// in itself; "Advanced..." reveals a sample text, a name filter and class
// switches (width, type, stroke weight). Typed names are returned as typed,
// installed or not.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "controls/fontmanager.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qb {

class TFontListBox;

class TFontSelectDialog {
 public:
  // Lists the installed families at once.
  explicit TFontSelectDialog(bool showAdvanced);
  virtual ~TFontSelectDialog();

  // Shows the dialog modally; true for OK. InitialFont then holds the name
  // edit's text (after Cancel too).
  bool Execute(QWidget* parent = nullptr);

  // "Arial" by default: written as is into HTML, where browsers map it; on
  // this system fontconfig resolves it for the samples.
  std::string InitialFont = "Arial";
  std::string FilterNameStr;
  Qt::LayoutDirection BiDiMode = Qt::LeftToRight;

  std::string StrCaption = "Select Font", StrOk = "OK", StrCancel = "Cancel", StrFilter = "Filter",
              StrExampleText = "Example Text", StrAdvanced = "Advanced", StrCharacterWidth = "Character Width",
              StrFixedWidth = "Fixed Width", StrVariableWidth = "Variable Width", StrLineWeight = "Line Weight",
              StrThin = "Thin", StrAverage = "Average", StrThick = "Thick", StrType = "Type", StrSerif = "Serif",
              StrSansSerif = "Sans Serif", StrOthers = "Others", StrFilterDesMultiCommaSemicolon;

  TFontManager& FontManager() { return manager_; }

  // The window while Execute runs (for tests and the gallery); built by
  // BuildForm, which Execute calls.
  QDialog* Form() const { return form_.get(); }
  std::unique_ptr<QDialog> BuildForm(QWidget* parent);

 private:
  TFontManager manager_;
  bool showAdvanced_;
  std::unique_ptr<QDialog> form_;
};

// The same with its texts from the text table.
class TFontSelectDialogSpr : public TFontSelectDialog {
 public:
  explicit TFontSelectDialogSpr(bool showAdvanced);
};

}  // namespace qb
