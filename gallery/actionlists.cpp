// Action lists: the editor with a few rows and a picked row, the new-action
// dialog, and the configuration of a two-scope type.
#include "controls/virtuallistview.h"
#include "framework/qt/actionlist_controls.h"
#include "framework/qt/actionlist_dialogs.h"
#include "framework/qt/actionlist_option.h"
#include "framework/qt/settings_container_panel.h"
#include "gallery/gallery.h"
#include "tests/framework/actionlist_fixture.h"

namespace qb::gallery {
namespace {

// Built on the first call and kept until exit; each shot gets its address, so the model must
// outlive their widgets and a change made through one shows in the others.
TActionListRec& Model() {
  static TActionListRec model = [] {
    TActionListRec m;
    test::RegisterActionFixture(m, true);
    return m;
  }();
  return model;
}

std::unique_ptr<QWidget> Editor(int language) {
  auto* ed = new TActionListEditor;
  ed->Open(0, 0, &Model(), "/nonexistent/", "al", alkNew, "", 0, 0, language);
  TActionListViewRows rows(ed->ListView());
  // The text holds four actions, one per CR LF. The doubled backslashes in the title reach the
  // parser as the characters \r\n, so they do not split that row.
  ActionListTextToListView(rows, &Model(),
                           "replace ALL \"old text\" new -cr\r\nmove 1-3:SELECTED 2,4\r\n"
                           "case title \"first\\r\\nsecond\"\r\nnote to self\r\n",
                           true);
  ed->ListView()->SelectRow(0);
  ed->hide();
  return std::unique_ptr<QWidget>(ed);
}

std::unique_ptr<QWidget> NewAction(int language) {
  auto* d = new TActionListNewActionDialog;
  d->Open(0, 0, language, 0, &Model(), nullptr);
  d->Config()->SetAction(test::atReplace, "SELECTED", "a", "b", "-c");
  d->hide();
  // Matches the size registered for this shot in AddActionLists; change both together.
  d->resize(450, 520);
  return std::unique_ptr<QWidget>(d);
}

// Both controls are children of the returned widget, which deletes them. The chooser ends at y 70
// and the configuration starts at 80.
std::unique_ptr<QWidget> TwoScopes(int language) {
  auto w = std::make_unique<QWidget>();
  auto* chooser = new TActionTypeChooser(w.get());
  chooser->SetModel(&Model(), 2);  // radio buttons of one category
  chooser->move(10, 10);
  chooser->resize(330, 60);
  auto* config = new TActionConfig(w.get());
  config->SetModel(&Model(), 0, test::atMove);
  config->SetAction(test::atMove, "ALL:SELECTED", "1,3,5-9", "", "");
  config->ApplyTypeCaptions(language);
  config->move(10, 80);
  // The width is fixed before adjustSize, so the height is worked out for 330 pixels.
  config->setFixedWidth(330);
  config->adjustSize();
  return w;
}

// The tab, the option and its default text are declared before BuildControls; captions and the
// selection follow once there are controls to receive them. The ID from Declare ties these steps
// together.
std::unique_ptr<QWidget> Option(int language) {
  auto panel = std::make_unique<TSettingsContainer>();
  auto* options = new TActionListOptions(*panel, &Model());
  panel->Model().AddTab(Text(677).toStdString(), "actions", -1, true, true, scTabTypeLabel,
                        scTabContentDefault, 1, true);
  const std::int32_t id = options->Declare(0, "list", Text(680).toStdString(), "/nonexistent/");
  options->Block(id)->DefaultText = "replace ALL \"old text\" new -cr\r\nmove 1-3:SELECTED 2,4\r\n";
  panel->BuildControls();
  panel->UpdateLanguage(language);
  options->UpdateLanguage(language);
  options->SelectList(id);
  return panel;
}

void AddActionLists(Gallery& g) {
  g.Add("actionlist-option", {620, 300}, Option);
  g.Add("actionlist-editor", {1000, 600}, Editor);
  g.Add("actionlist-newaction", {450, 520}, NewAction);
  g.Add("actionlist-config", {350, 370}, TwoScopes);
}

}  // namespace
QB_GALLERY_FAMILY(AddActionLists);
}  // namespace qb::gallery
