// The system-integration dialogs: autostart (tray start chosen, the
// all-users choice disabled as on a desktop without a writable system
// folder) and file associations (another program holds the extension).
#include <QLayout>

#include "framework/qt/system_integration_dialogs.h"
#include "gallery/gallery.h"
#include "texts/text_table.h"

namespace qb::gallery {
namespace {

// The dialogs size themselves to their contents; the picture gives them the
// gallery's size instead (at least their own, for the longest language).
std::unique_ptr<QWidget> Unfixed(std::unique_ptr<QDialog> d) {
  d->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  d->setMinimumSize(0, 0);
  d->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  return d;
}

void AddSystemIntegration(Gallery& g) {
  g.Add("autostart-dialog", {450, 255}, [](int) {
    return Unfixed(std::make_unique<TSystemIntegrationAutostartDialog>(acNone | acNormal | acTray,
                                                                       TAutostartState{amTray, false}, false));
  });
  g.Add("associations-dialog", {420, 170}, [](int) {
    TFileAssociationBackend fake;
    fake.associatedProgram = [](const TFileAssociationRow&) { return std::string("/usr/bin/mousepad"); };
    fake.associate = [](const TFileAssociationRow&, const std::string&, const std::string&, std::string&) {
      return false;
    };
    fake.remove = [](const TFileAssociationRow&, std::string&) { return false; };
    return Unfixed(std::make_unique<TSystemIntegrationFileAssociationsDialog>(
        "Quillbox", "/opt/quillbox/quillbox", std::vector<TFileAssociationRow>{{"qbs", SprText(11), "Settings"}},
        fake));
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddSystemIntegration);
}  // namespace qb::gallery
