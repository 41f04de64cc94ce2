/*
 * Keeps a set of page widgets and a tab strip in step, so that one page shows at a time. A page
 * enters through Register, either from its own constructor or when it is reparented to a panel,
 * and its position in pages_ is also its tab number in the strip. Strip clicks and a page's show()
 * both end in SetTabIndex, which swaps the pages and then emits OnTabChange. Place lays out the
 * strip and gives the pages one common rectangle.
 */
#include "controls/tabpanel.h"

#include <QEvent>

#include <algorithm>
#include <cassert>

namespace qb {

TTabPanelTab::TTabPanelTab(QWidget* parent, const std::string& caption) : QWidget(parent), caption_(caption) {
  setVisible(false);
  if (auto* panel = qobject_cast<TTabPanel*>(parent)) panel->Register(this);
}

void TTabPanelTab::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (auto* panel = qobject_cast<TTabPanel*>(parentWidget())) {
    const int i = panel->IndexOfTab(this);
    if (i >= 0) panel->strip_->SetTabCaption(i, caption);
  }
}

int TTabPanelTab::Index() const {
  auto* panel = qobject_cast<TTabPanel*>(parentWidget());
  return panel ? panel->IndexOfTab(this) : -1;
}

void TTabPanelTab::setVisible(bool visible) {
  if (visible)
    if (auto* panel = qobject_cast<TTabPanel*>(parentWidget())) {
      const int i = panel->IndexOfTab(this);
      // Selecting shows the page through this function again, then as the
      // active one.
      if (i >= 0 && i != panel->TabIndex()) {
        // The recursion ends because SetTabIndex stores the new index before it calls show(): the
        // second pass finds i equal to TabIndex() and reaches QWidget::setVisible.
        panel->SetTabIndex(i);
        return;
      }
    }
  QWidget::setVisible(visible);
}

bool TTabPanelTab::event(QEvent* event) {
  // The index test keeps a page that is already listed from being registered twice.
  if (event->type() == QEvent::ParentChange)
    if (auto* panel = qobject_cast<TTabPanel*>(parentWidget()); panel && panel->IndexOfTab(this) < 0)
      panel->Register(this);
  return QWidget::event(event);
}

TTabPanel::TTabPanel(QWidget* parent) : QWidget(parent), strip_(new TTabbedLabel(this)) {
  resize(300, 150);
  setFocusPolicy(Qt::TabFocus);
  connect(strip_, &TTabbedLabel::OnTabClick, this, [this](int tab) { SetTabIndex(tab); });
  Place();
}

TTabPanelTab* TTabPanel::AddTab(const std::string& caption) {
  // Counted before the page exists: with two pages present the new one becomes "Tab3".
  const std::string c = caption.empty() ? "Tab" + std::to_string(TabCount() + 1) : caption;
  auto* page = new TTabPanelTab(this, c);
  update();
  return page;
}

void TTabPanel::Register(TTabPanelTab* tab) {
  tab->hide();
  pages_.push_back(tab);
  // The page must be in pages_ by now, as TabCount() - 1 is taken as its tab number.
  strip_->SetTabCaption(TabCount() - 1, tab->Caption());
  Place();
  if (tabIndex_ == -1) SetTabIndex(TabCount() - 1);
}

TTabPanelTab* TTabPanel::GetTab(int index) const {
  assert(index >= 0 && index < TabCount());
  if (index < 0 || index >= TabCount()) return nullptr;
  return pages_[static_cast<std::size_t>(index)];
}

int TTabPanel::IndexOfTab(const TTabPanelTab* tab) const {
  auto it = std::find(pages_.begin(), pages_.end(), tab);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TTabPanel::SetTabIndex(int index) {
  if (index == tabIndex_ || index < -1 || index >= TabCount()) return;
  if (tabIndex_ >= 0) pages_[static_cast<std::size_t>(tabIndex_)]->hide();
  tabIndex_ = index;
  if (index < 0) return;
  TTabPanelTab* page = pages_[static_cast<std::size_t>(index)];
  // The page gets its geometry before it becomes visible.
  Place();
  page->show();
  strip_->SetTabIndex(index);
  emit OnTabChange(index);
}

void TTabPanel::SetTabsPosition(TTabPosition position) {
  if (position == position_) return;
  position_ = position;
  // Left and right are not drawn: the strip stays where it is.
  if (position == tpTop) stripAtBottom_ = false;
  if (position == tpBottom) stripAtBottom_ = true;
  Place();
}

void TTabPanel::Place() {
  const int h = std::max(strip_->sizeHint().height(), 1);
  // With a height of 150 and a strip of 20 the pages get 130; a panel lower than its strip gives
  // them 0 rather than a negative height.
  const int pageH = std::max(0, height() - h);
  strip_->setGeometry(0, stripAtBottom_ ? pageH : 0, width(), h);
  const QRect pageRect(0, stripAtBottom_ ? 0 : h, width(), pageH);
  for (TTabPanelTab* p : pages_) p->setGeometry(pageRect);
}

void TTabPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

}  // namespace qb
