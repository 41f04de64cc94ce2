// Raw panel and image check boxes in every icon type and state.
#include <QLabel>

#include "controls/imagecheckbox.h"
#include "controls/rawpanel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

void AddPanels(Gallery& g) {
  g.Add("imagecheckbox", {170, 60}, [](int) {
    auto panel = std::make_unique<TRawPanel>();
    panel->SetColor(clWhite);
    int x = 4;
    for (TImageCheckBoxIconType type : {itArrow, itSquare, itCircle}) {
      for (bool checked : {false, true}) {
        auto* box = new TImageCheckBox(panel.get());
        box->SetIconType(type);
        box->SetChecked(checked);
        box->move(x, 4);
        auto* big = new TImageCheckBox(panel.get());
        big->SetIconType(type);
        big->SetIconSize(17);
        big->SetAutoSize(true);
        big->SetChecked(checked);
        big->move(x + 2, 34);
        x += 27;
      }
    }
    return panel;
  });
  g.Add("rawpanel", {220, 60}, [](int) {
    auto panel = std::make_unique<TRawPanel>();
    panel->SetColor(0xE0C0A0);
    auto* arrow = new TImageCheckBox(panel.get());
    arrow->move(4, 18);
    // Text 196: a caption in the current language beside the expander.
    auto* caption = new QLabel(Text(196), panel.get());
    caption->setGeometry(32, 18, 180, 25);
    return panel;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddPanels);
}  // namespace qb::gallery
