// The colour edit on a dark and a light colour and the font-name edit.
#include <QLabel>
#include <QVBoxLayout>

#include "controls/coloredit.h"
#include "controls/rawpanel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

void AddEdits(Gallery& g) {
  g.Add("coloredit", {240, 100}, [](int) {
    auto panel = std::make_unique<TRawPanel>();
    auto* column = new QVBoxLayout(panel.get());
    column->setContentsMargins(6, 6, 6, 6);
    auto* dark = new TColorEdit;
    dark->SetColorAsHexColor("203080");
    auto* light = new TColorEdit;
    light->SetColorAsHexColor("FFE080");
    auto* font = new TFontNameEditSpr;
    font->SetFontName("DejaVu Sans");
    column->addWidget(dark);
    column->addWidget(light);
    column->addWidget(font);
    return panel;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddEdits);
}  // namespace qb::gallery
