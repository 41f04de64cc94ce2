// A list of font samples, each drawn in its own font, with the family name
// as a subtitle. Items come on demand from OnData, so a list of hundreds of
// families loads only the fonts of the rows it draws.
#pragma once

#include <QAbstractScrollArea>

#include <functional>
#include <string>
#include <vector>

#include "controls/types.h"

namespace qb {

class TFontListBox : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TFontListBox(QWidget* parent = nullptr);

  // Font name, sample text (lines split at CR LF) and subtitle of an item.
  using DataProc = std::function<void(int index, std::string& fontName, std::string& text, std::string& subTitle)>;
  void SetOnData(DataProc proc) { onData_ = std::move(proc); }

  bool OwnerData() const { return ownerData_; }
  void SetOwnerData(bool on) { ownerData_ = on; }
  int Count() const { return count_; }
  // Taken only with OwnerData on; clears the selection.
  void SetCount(int count);
  int ItemIndex() const { return itemIndex_; }
  bool Selected(int index) const;
  int SelectedCount() const;
  int TopIndex() const { return top_; }

  bool ShowFont() const { return showFont_; }
  void SetShowFont(bool on);
  bool ShowSubTitle() const { return showSubTitle_; }
  void SetShowSubTitle(bool on);
  int FontSize() const { return fontSize_; }
  void SetFontSize(int size);
  int SpacingBetweenItems() const { return spacingBetween_; }
  void SetSpacingBetweenItems(int v);
  int SpacingInItems() const { return spacingIn_; }
  void SetSpacingInItems(int v);
  // The sample's colour.
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color);
  // The subtitle's family; empty: the list's own font.
  const std::string& SubTitleFont() const { return subTitleFont_; }
  void SetSubTitleFont(const std::string& family);
  TColor SubTitleFontColor() const { return subTitleColor_; }
  void SetSubTitleFontColor(TColor color);
  // Points; 0: the size of the list's own font.
  int SubTitleFontSize() const { return subTitleSize_; }
  void SetSubTitleFontSize(int size);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool on) { multiSelect_ = on; }

  TColor BackgroundColor() const { return background_; }
  void SetBackgroundColor(TColor color);
  TColor HighlightColor() const { return highlight_; }
  void SetHighlightColor(TColor color);
  // HighlightColor on white, else the background shifted.
  TColor SelectionColor() const { return selection_; }

  const std::string& InitialFontName() const { return initialFontName_; }
  void SetInitialFontName(const std::string& name) { initialFontName_ = name; }

  // An item's height once drawn or measured; 0 before.
  int ItemHeight(int index) const;

 signals:
  // The current item's family changed.
  void OnSelectFont(const QString& fontName);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Item {
    bool selected = false;
    int height = 0;
    std::string fontName;
  };
  struct Data {
    std::string name, text, subTitle;
  };
  Data Ask(int index);
  int Measure(int index);
  void ClearHeights();
  void UpdateFitting();
  void ClearSelection();
  void SelectIndex(int index);
  void MoveSelection(int delta, bool keep);
  void ScrollIntoView(int index);
  void SetTop(int index);
  void NotifySelect();
  int ItemAt(int y) const;
  QFont SampleFont(const std::string& name) const;
  QFont SubTitleTextFont() const;

  std::vector<Item> items_;
  DataProc onData_;
  bool ownerData_ = false;
  int count_ = 0;
  int itemIndex_ = -1;
  int top_ = 0;
  int fitting_ = 0;
  int pageStep_ = 1;
  bool showFont_ = true;
  bool showSubTitle_ = false;
  int fontSize_ = 0;
  int spacingBetween_ = 8;
  int spacingIn_ = 4;
  bool multiSelect_ = false;
  TColor background_ = 0xFFFFFF;
  TColor highlight_ = 0xFFEBD7;
  TColor selection_ = 0xFFEBD7;
  TColor fontColor_ = 0;
  TColor subTitleColor_ = 0x808080;
  std::string subTitleFont_;
  int subTitleSize_ = 0;
  std::string initialFontName_;
  int wheelRest_ = 0;
};

}  // namespace qb
