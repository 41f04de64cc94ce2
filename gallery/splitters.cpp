// Splitter panels: side by side with a dotted grip, stacked with a line.
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

#include "controls/splitterpanel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

void Fill(QWidget* side, const QString& text, const char* colour) {
  side->setAutoFillBackground(true);
  QPalette palette = side->palette();
  palette.setColor(QPalette::Window, QColor(colour));
  side->setPalette(palette);
  auto* layout = new QVBoxLayout(side);
  auto* label = new QLabel(text, side);
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addStretch();
}

void AddSplitters(Gallery& g) {
  g.Add("splitterpanel", {360, 130}, [](int) {
    auto panel = std::make_unique<TSplitterPanel>();
    panel->SetSplitterStyle(ssStyleDots);
    // A long text on side A, a short one on side B.
    Fill(panel->GetSide(0), Text(226), "#F0F0E0");
    Fill(panel->GetSide(1), Text(23), "#E0F0F0");
    panel->SetResizeBehavior(rbThirdOne);
    return panel;
  });
  g.Add("splitterpanel-stacked", {200, 160}, [](int) {
    auto panel = std::make_unique<TSplitterPanel>();
    panel->SetSplitterOrientation(soVertical);
    panel->SetSplitterStyle(ssStyleOrthLine);
    Fill(panel->GetSide(0), Text(23), "#F0F0E0");
    Fill(panel->GetSide(1), Text(15), "#E0F0F0");
    panel->SetResizeBehavior(rbFixedSideB);
    return panel;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddSplitters);
}  // namespace qb::gallery
