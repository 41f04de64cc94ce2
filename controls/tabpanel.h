// Pages under (or over) a tabbed label strip; exactly the selected page is
// visible. Pages register themselves when the panel becomes their parent.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "controls/tabbedlabel.h"

namespace qb {

class TTabPanel;

class TTabPanelTab : public QWidget {
  Q_OBJECT
 public:
  // A panel as parent registers the page.
  explicit TTabPanelTab(QWidget* parent = nullptr, const std::string& caption = {});
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  std::string StrID;
  // The index in its panel, -1 without one.
  int Index() const;
  // Showing a page of a panel selects it, so that one page stays visible.
  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;

 private:
  std::string caption_;
};

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

class TTabPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TTabPanel(QWidget* parent = nullptr);

  // An empty caption becomes "Tab" + (TabCount + 1).
  TTabPanelTab* AddTab(const std::string& caption);
  int TabCount() const { return static_cast<int>(pages_.size()); }
  // Null out of range (and an assertion in debug builds).
  TTabPanelTab* GetTab(int index) const;
  int IndexOfTab(const TTabPanelTab* tab) const;
  int TabIndex() const { return tabIndex_; }
  // Ignored for the current index, below -1 and from TabCount on; -1 hides
  // the page without an event.
  void SetTabIndex(int index);
  TTabPosition TabsPosition() const { return position_; }
  void SetTabsPosition(TTabPosition position);
  void SetCaption(const std::string& caption) { strip_->SetCaption(caption); }
  TTabbedLabel* Strip() const { return strip_; }

 signals:
  void OnTabChange(int newOpenTabIndex);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class TTabPanelTab;
  void Register(TTabPanelTab* tab);
  void Place();
  TTabbedLabel* strip_;
  std::vector<TTabPanelTab*> pages_;
  int tabIndex_ = -1;
  TTabPosition position_ = tpTop;
  bool stripAtBottom_ = false;
};

}  // namespace qb
