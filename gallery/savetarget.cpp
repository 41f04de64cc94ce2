// The save-target panel with the image presets, as a batch job shows it.
#include "framework/qt/save_target_panel.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

// The panel keeps a pointer to its model: the model lives as its child.
class OwningSaveTargetPanel : public QWidget {
 public:
  explicit OwningSaveTargetPanel(int language) {
    model_.SetStorageProfile(spImgDefFromFile);
    panel_ = new TSaveTargetPanel(&model_, this);
    panel_->SetLanguage(language);
  }
  void resizeEvent(QResizeEvent*) override { panel_->setGeometry(rect()); }

 private:
  TSaveSettingsContainerModel model_;
  TSaveTargetPanel* panel_;
};

void AddSaveTarget(Gallery& g) {
  g.Add("savetargetpanel", {380, 230},
        [](int language) { return std::make_unique<OwningSaveTargetPanel>(language); });
}

}  // namespace
QB_GALLERY_FAMILY(AddSaveTarget);
}  // namespace qb::gallery
