// The controls gallery: every component built with fixed contents and
// grabbed to a PNG, left to right (NAME.png), German (NAME-de.png, the long
// texts) and Arabic, mirrored (NAME-ar.png).
//
// To add a component family, add one file gallery/<family>.cpp:
//
//   static void AddRawPanels(qb::gallery::Gallery& g) {
//     g.Add("rawpanel", {120, 40}, [](int language) { ...; return widget; });
//   }
//   QB_GALLERY_FAMILY(AddRawPanels);
//
// The factory runs after LoadLanguage(language), so SprText gives that
// language's texts; the gallery mirrors the widget for Arabic itself
// (FlipControlForLanguage) and resizes it to the stated size. The CTest test
// checks that each PNG exists, has that size and is not one flat colour.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qb::gallery {

using Factory = std::function<std::unique_ptr<QWidget>(int language)>;

struct Shot {
  std::string name;  // file stem; letters, digits and "-"
  QSize size;        // the widget's size and the PNG's
  Factory build;
};

class Gallery {
 public:
  void Add(std::string name, QSize size, Factory build);
  const std::vector<Shot>& shots() const { return shots_; }

 private:
  std::vector<Shot> shots_;
};

// Text id in the language loaded for the shot being built.
QString Text(int id);

// A built dialog shown as a plain child of the picture.
std::unique_ptr<QWidget> Embedded(std::unique_ptr<QDialog> dialog);

// Hooks a family's registration function in at start-up (see the top).
struct Registration {
  Registration(const char* family, void (*addShots)(Gallery&));
};

}  // namespace qb::gallery

#define QB_GALLERY_FAMILY(fn) static const ::qb::gallery::Registration qb_gallery_family_##fn(#fn, &fn)
