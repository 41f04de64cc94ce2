// The advanced memo with a selection, the line view of the text preview,
// and an expandable panel holding a memo, with its plus button.
#include <QApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include "controls/advancedmemo.h"
#include "controls/expandablepanel.h"
#include "controls/linesview.h"
#include "gallery/gallery.h"
#include "texts/text_table.h"

namespace qb::gallery {
namespace {

std::string Lines() {
  std::string text;
  for (int id : {184, 185, 186, 187, 225, 203}) text += SprText(id) + "\n";
  return text + "/home/user/Documents/list.html";
}

void AddMemo(Gallery& g) {
  g.Add("advancedmemo", {260, 130}, [](int) {
    auto memo = std::make_unique<TAdvancedMemo>();
    memo->SetText(Lines());
    QTextCursor c = memo->textCursor();
    c.movePosition(QTextCursor::NextBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
    memo->setFocus();
    return memo;
  });
  // The text preview's view, a line and a half selected.
  g.Add("linesview", {260, 130}, [](int) {
    auto view = std::make_unique<TLinesView>();
    view->SetText(Lines());
    view->GoToLine(1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(view.get(), &down);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
    QApplication::sendEvent(view.get(), &end);
    view->setFocus();
    return view;
  });
  g.Add("expandablepanel", {240, 110}, [](int) {
    auto panel = std::make_unique<TExpandablePanel>();
    panel->SetShowButtonPlus(true);
    auto* layout = new QVBoxLayout(panel.get());
    // Room at the bottom for the grip and the plus button.
    layout->setContentsMargins(0, 0, 0, 12);
    auto* memo = new TAdvancedMemo;
    memo->SetText(Lines());
    layout->addWidget(memo);
    return panel;
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddMemo);
}  // namespace qb::gallery
