// The HTML panel: every tag kind with a picture, a link and a hint, and a
// narrow auto-sized panel holding a language text and a link.
#include <QFrame>

#include "controls/htmlpanel.h"
#include "controls/rawpanel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

std::string LinkText() {
  // Text 675: a tip sentence in the current language, then a link.
  return Text(675).toStdString() + " <a=example.org/help>example.org/help</a>";
}

void AddHtml(Gallery& g) {
  g.Add("htmlpanel", {470, 230}, [](int) {
    auto panel = std::make_unique<TRawPanel>();
    panel->SetColor(clWhite);
    auto* tags = new THTMLPanel(panel.get());
    tags->setGeometry(0, 0, 300, 230);
    tags->SetPadding(6);
    tags->SetHTML(
        "<b>Bold</b>, <i>italic</i>, <u>underlined</u>, <s>struck</s>,<br>"
        "<col=C00000>red</col>, <col=080>green</col>, <a=example.org/x>a link</a>, "
        "<hint=A hint shows here>a hint</hint><p>"
        "<img=html_info><movex=4>A picture stands on the line.<p2>"
        "Name:<setx=90><remx><b>Column text</b><br><setremx>wraps at its own place<br>"
        "<setstartx=20><column=200>Indented paragraph that wraps inside its column "
        "limit.</column><setstartx=0><p>Unknown <tag> stays text.");
    auto* narrow = new THTMLPanel(panel.get());
    narrow->SetPadding(4);
    narrow->SetColor(0xF0F0F0);
    narrow->setGeometry(310, 0, 150, 10);
    narrow->SetAutoSize(true);
    narrow->SetHTML(LinkText());
    return panel;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddHtml);
}  // namespace qb::gallery
