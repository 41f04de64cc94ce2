// The program object's windows: the splash screen and the information
// dialog (help tab with three help paragraphs, a header picture).
#include <QDialog>
#include <QLinearGradient>
#include <QPainter>

#include "framework/qt/info_dialog.h"
#include "framework/qt/splash_screen.h"
#include "gallery/gallery.h"

namespace qb::gallery {
namespace {

// Paints a stand-alone picture, so no image file is needed. The sizes follow the height: the 200
// pixel splash gets a 22 point title, the 60 pixel header one of 14 points.
QPixmap Banner(QSize size, const QString& title, const QString& subtitle) {
  QPixmap p(size);
  QPainter painter(&p);
  QLinearGradient g(0, 0, size.width(), 0);
  g.setColorAt(0, QColor(0x4E, 0x76, 0x03));
  g.setColorAt(1, QColor(0x54, 0x72, 0xB5));
  painter.fillRect(p.rect(), g);
  painter.setPen(Qt::white);
  QFont f = painter.font();
  f.setPointSize(size.height() > 100 ? 22 : 14);
  f.setBold(true);
  painter.setFont(f);
  // The two text areas overlap but their centres do not: at height 200 the title is centred in 0
  // to 150, about y 75, and the subtitle in 100 to 200, about y 150.
  painter.drawText(p.rect().adjusted(16, 0, -16, -size.height() / 4), Qt::AlignCenter, title);
  f.setPointSize(9);
  f.setBold(false);
  painter.setFont(f);
  painter.drawText(p.rect().adjusted(16, size.height() / 2, -16, 0), Qt::AlignCenter, subtitle);
  return p;
}

void AddProgram(Gallery& g) {
  g.Add("splashscreen", {300, 200}, [](int) {
    return std::make_unique<TSplashScreen>(Banner({300, 200}, "Quillbox", "22.5.23"), 60000);
  });
  g.Add("infodialog", {730, 600}, [](int language) {
    TInfoDialogObj dlg;
    dlg.SetLanguage(language);
    // Fixed years and version numbers keep the picture the same from one build to the next.
    dlg.SetProgInfo("QB", "2009", "2022", "22.5.23", "220523");
    // Library texts stand in for help paragraphs: the gallery loads no program texts.
    dlg.SetHelpTexts({823, 820});
    // Set before ShowDialog so that the dialog has it when it builds its header. The language
    // argument is ignored, as Text already reads the loaded language.
    dlg.OnFetchHeaderImage = [](std::int32_t) {
      return Banner({730, 60}, "Quillbox", Text(792));
    };
    dlg.ShowDialog(5000);
    // dlg is a local and ends with this lambda, so the window is taken out of it and handed to the
    // caller to own.
    return std::unique_ptr<QWidget>(dlg.TakeWindow());
  });
  g.Add("infodialog-licence", {730, 600}, [](int language) {
    TInfoDialogObj dlg;
    dlg.SetLanguage(language);
    dlg.SetProgInfo("QB", "2009", "2022", "22.5.23", "220523");
    dlg.SetInfoThanks({"Qt, zlib, PCRE2"});
    dlg.ShowDialog(5005);
    return std::unique_ptr<QWidget>(dlg.TakeWindow());
  });
}

}  // namespace
QB_GALLERY_FAMILY(AddProgram);
}  // namespace qb::gallery
