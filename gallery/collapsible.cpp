// Collapsible panels (one open, one collapsed with the shrinking caption)
// and check panels, stacked as in the main window's right-hand column.
#include <QCheckBox>
#include <QVBoxLayout>

#include "controls/collapsiblepanel.h"
#include "controls/rawpanel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

// The layout installs itself on the tab, so the tab must come without one: Qt refuses a second
// layout on the same widget.
void FillTab(QWidget* tab, std::initializer_list<int> ids) {
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(8, 2, 4, 4);
  for (int id : ids) layout->addWidget(new QCheckBox(Text(id), tab));
}

std::unique_ptr<QWidget> Column(bool checkPanels) {
  auto column = std::make_unique<TRawPanel>();
  column->SetColor(clWhite);
  auto* layout = new QVBoxLayout(column.get());
  layout->setContentsMargins(4, 4, 4, 4);
  // Pass 0 builds the open panel and pass 1 the closed one. Both branches leave section set, so
  // the shared steps after them need no null check.
  for (int i = 0; i < 2; ++i) {
    TCaptionBarSection* section = nullptr;
    const int caption = i == 0 ? 514 : 226;  // "Include", "Storage Format"
    if (checkPanels) {
      auto* p = new TCheckPanel(column.get());
      p->SetCaption(Text(caption).toStdString());
      p->SetChecked(i == 0);
      p->SetOpen(i == 0);
      section = p;
    } else {
      auto* p = new TCollapsiblePanel(column.get());
      p->SetCaption(Text(caption).toStdString());
      p->SetCaptionBorderSpacingBottom(4);
      // Only the closed panel gets the shrinking spacing; the open one keeps its class's default.
      if (i == 1) p->SetCollapseBehaviorCaptionBorderSpacing(cbcbsShrink);
      p->SetOpen(i == 0);
      section = p;
    }
    section->SetAutoSize(true);
    section->CaptionBar()->SetColor(0xE8D8C8);
    FillTab(section->GetTab(), {341, 22});
    layout->addWidget(section);
  }
  // The stretch takes the spare height, so the panels stay at the top instead of spreading over
  // the column.
  layout->addStretch(1);
  return column;
}

void AddCollapsible(Gallery& g) {
  g.Add("collapsiblepanel", {320, 120}, [](int) { return Column(false); });
  g.Add("checkpanel", {320, 120}, [](int) { return Column(true); });
}

}  // namespace
QB_GALLERY_FAMILY(AddCollapsible);
}  // namespace qb::gallery
