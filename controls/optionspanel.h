// A grid of check boxes for a set of on/off options, built from list texts
// and read back as the list of checked IDs.
#pragma once

#include <QWidget>

#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"

class QCheckBox;
class QGridLayout;

namespace qb {

struct TOptionsPanelOption {
  int kind = 0;  // 0: a check box; anything else keeps its grid cell empty
  std::string caption;
  std::string id;  // reported when checked
  int number = 0;  // carried along, not read
  bool checked = false;
  QCheckBox* control = nullptr;  // set when the boxes are built
};
using TOptionsPanelOptions = std::vector<TOptionsPanelOption>;

class TOptionsPanel : public QWidget {
  Q_OBJECT
 public:
  // 300 x 50, one column.
  explicit TOptionsPanel(QWidget* parent = nullptr);

  // 1: one below the other; 0: all in one row; n: rows of n. Takes effect
  // when the options are next set.
  int Columns() const { return columns_; }
  void SetColumns(int columns) { columns_ = columns; }
  // 0: the columns share the width evenly.
  int FixedControlWidth() const { return fixedWidth_; }
  void SetFixedControlWidth(int width) { fixedWidth_ = width; }

  // Both lists are split at "," and ";" (trimmed, empty parts dropped); one
  // box per entry of `all`, checked when `checked` holds it exactly (case
  // sensitive). The order is (checked, all) for every caller. The boxes of
  // an earlier call are removed.
  void SetOptionsAsText(std::string_view checked, std::string_view all);
  void SetOptions(const TOptionsPanelOptions& options);
  const TOptionsPanelOptions& Options() const { return options_; }

  // IDs of the checked boxes in option order.
  TStrArray GetCheckedOptions() const;
  std::string GetCheckedOptionsAsText(std::string_view separator) const;

 signals:
  // Any box changed (by the user or by the program).
  void OnChange();

 private:
  void Build();
  int columns_ = 1;
  int fixedWidth_ = 0;
  TOptionsPanelOptions options_;
  QGridLayout* grid_;
};

}  // namespace qb
