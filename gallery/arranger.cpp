// A settings-like page placed by the control arranger: labelled options, an
// edit with a button beside it, and a button row.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/controlarranger.h"
#include "controls/controlhelpers.h"
#include "controls/fontmeasurer.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

void AddArranger(Gallery& g) {
  g.Add("arranger-page", {380, 260}, [](int) {
    auto page = std::make_unique<QWidget>();
    page->resize(380, 260);
    TControlArranger a;
    FontMeasurer m(page->font());
    a.SetPosition(13, 13);
    auto* heading = new QLabel(Text(225), page.get());  // "Storage Options"
    heading->adjustSize();
    a.PlaceControl(heading);
    for (int id : {184, 185, 187}) {  // "Open file after creating", ...
      auto* option = new QCheckBox(Text(id), page.get());
      option->adjustSize();
      option->resize(FitControlWidthToText(option, m, 0, 0), option->height());
      option->setChecked(id == 185);
      a.PlaceControl(option);
    }
    a.AddSpacing();
    auto* location = new QLabel(Text(203), page.get());  // "Storage Location"
    location->adjustSize();
    auto* edit = new QLineEdit(QStringLiteral("/home/user/Documents/list.html"), page.get());
    edit->resize(200, edit->sizeHint().height());
    auto* browse = new QPushButton(Text(201), page.get());  // "Save as"
    a.FitButtonWidth(browse);
    a.PlaceControl(location);
    a.PlaceRow({edit, browse});
    a.AddSpacing();
    auto* ok = new QPushButton(Text(188), page.get());
    auto* cancel = new QPushButton(Text(196), page.get());
    a.PlaceButtonRow({ok, cancel});
    return page;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddArranger);
}  // namespace qb::gallery
