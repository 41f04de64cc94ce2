// Options panel: three columns of extension check boxes and one stacked
// column of long captions.
#include "controls/optionspanel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

void AddOptions(Gallery& g) {
  g.Add("optionspanel", {300, 80}, [](int) {
    auto panel = std::make_unique<TOptionsPanel>();
    panel->SetColumns(3);
    panel->SetOptionsAsText("jpg;png", "jpg, png, gif; bmp, tif, webp, heic");
    return panel;
  });
  g.Add("optionspanel-stacked", {300, 70}, [](int) {
    auto panel = std::make_unique<TOptionsPanel>();
    const std::string a = Text(341).toStdString();
    const std::string b = Text(22).toStdString();
    panel->SetOptionsAsText(a, a + ";" + b);
    return panel;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddOptions);
}  // namespace qb::gallery
