/*
 * Keeps the font families and works out which of them are shown. Loading sorts fonts_ by
 * lower-case name; the name filter and class switches then set FilterVisible, the source switches
 * set SourceVisible, and RebuildVisible gathers the indexes of the records with both flags into
 * visible_. GetFontRec reads through visible_, so a change to the order or to either flag has to
 * end in RebuildVisible. Classes are worked out once per record and stay in it.
 */
#include "controls/fontmanager.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <string_view>

#include "core/basic.h"
#include "core/utf8.h"

namespace qb {

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Not families but fontconfig's names for its defaults: a document written
// with them names no real font.
bool IsGenericAlias(const std::string& name) { return name == "Monospace" || name == "Sans Serif" || name == "Serif"; }

}  // namespace

// Scans a drawn "D" along one row for stroke weight and number of strokes, then down the column
// just left of its stem, where only serifs should leave marks.
void ClassifyFontByDrawing(TFMFontRec& rec) {
  QFont font(QString::fromStdString(rec.Name), 50);
  // Grey edges would all count as dark; whole pixels come closer to the
  // stroke thresholds.
  font.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics metrics(font);
  const int h = metrics.height();
  const int w = metrics.horizontalAdvance(QStringLiteral("D"));
  QImage image(w + 10, h + 10, QImage::Format_RGB32);
  // The black left outside the white w by h area is a margin that counts as dark in both scans,
  // and the thresholds below include it.
  image.fill(Qt::black);
  {
    // The painter's block ends before the pixels are read, so the drawing is finished by then.
    QPainter p(&image);
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(5, 5, w, h), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("D"));
  }
  auto dark = [&image](int x, int y) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return true;
    return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  };
  int j = 0, i = 0, stemX = 0;
  bool prevDark = false;
  const int row = h / 2;
  // Here j counts dark pixels and i dark runs. The margin adds 11 to j (x from w to w + 10, the
  // last one outside the image) and normally one run, so a plain D gives three runs: stem, bowl,
  // margin.
  for (int x = 0; x <= w + 10; ++x) {
    const bool d = dark(x, row);
    if (d) {
      ++j;
      if (!prevDark) {
        // If the stem starts at x = 9, stemX is 8, the last light column before it.
        if (i == 0) stemX = x - 1;
        ++i;
      }
    }
    prevDark = d;
  }
  int k = 0;
  prevDark = false;
  for (int y = 0; y <= h + 10; ++y) {
    const bool d = dark(stemX, y);
    if (d && !prevDark) ++k;
    prevDark = d;
  }
  const int wW = metrics.horizontalAdvance(QStringLiteral("W"));
  rec.FixedWidth = wW == metrics.horizontalAdvance(QStringLiteral("i")) && wW == metrics.horizontalAdvance(QStringLiteral("g"));
  // The bottom margin is one run of k. A sans serif D adds none, so k = 1; serifs at top and
  // bottom make k = 3; more runs mean a broken or ornate shape.
  rec.FontClass = k <= 2 ? 1 : (k == 3 ? 0 : 2);
  if (i > 3) rec.FontClass = 2;
  // With the margin's 11 pixels taken off, up to 3 dark pixels are thin and up to 15 average. A
  // stem and a bowl of 4 pixels each give j = 19, average.
  rec.WeightClass = j <= 14 ? 0 : (j <= 26 ? 1 : 2);
  rec.DarkPixels = j;
  rec.Classified = true;
}

TFontManager::TFontManager() : classifier_(ClassifyFontByDrawing) {}

void TFontManager::LoadSystemFonts() {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) {
    std::string name = family.toStdString();
    if (!IsGenericAlias(name)) names.push_back(std::move(name));
  }
  LoadFonts(names);
}

void TFontManager::LoadFonts(const std::vector<std::string>& names) {
  std::vector<std::string> sortedNames(names);
  // binary_search below needs sorted names; the caller's list stays as it is.
  std::sort(sortedNames.begin(), sortedNames.end());
  for (const std::string& name : names) {
    // A vertical variant only stands in when its plain twin is missing.
    if (!name.empty() && name[0] == '@' &&
        std::binary_search(sortedNames.begin(), sortedNames.end(), name.substr(1)))
      continue;
    TFMFontRec rec;
    rec.Name = name;
    rec.SearchName = utf8::LowerCase(name);
    rec.SourceVisible = visibleSystem_;
    fonts_.push_back(std::move(rec));
  }
  // visible_ holds positions in fonts_, so it is stale after this sort until UpdateFilter rebuilds
  // it.
  std::sort(fonts_.begin(), fonts_.end(),
            [](const TFMFontRec& a, const TFMFontRec& b) { return a.SearchName < b.SearchName; });
  // Classes are drawn when first needed (a class switch off, or a record
  // handed out), so opening the chooser does not draw every family.
  UpdateFilter();
}

void TFontManager::Classify(TFMFontRec& rec) {
  if (!rec.Classified && classifier_) {
    classifier_(rec);
    // Set here too, so a classifier that leaves the flag alone still runs only once per record.
    rec.Classified = true;
  }
}

TFMFontRec TFontManager::GetFontRec(int n) {
  if (n < 0 || n >= FontCountVisible()) return {};
  // A reference, so the classes are kept in fonts_; the caller gets a copy.
  TFMFontRec& rec = fonts_[static_cast<std::size_t>(visible_[static_cast<std::size_t>(n)])];
  Classify(rec);
  return rec;
}

void TFontManager::SetVisibleSystemFonts(bool on) {
  if (visibleSystem_ == on) return;
  visibleSystem_ = on;
  // FilterVisible is untouched, so neither the name filter nor the classifier has to run again.
  for (TFMFontRec& rec : fonts_) rec.SourceVisible = rec.Kind == 0 ? visibleSystem_ : visibleFile_;
  RebuildVisible();
}

void TFontManager::SetVisibleFileFonts(bool on) {
  if (visibleFile_ == on) return;
  visibleFile_ = on;
  for (TFMFontRec& rec : fonts_) rec.SourceVisible = rec.Kind == 0 ? visibleSystem_ : visibleFile_;
  RebuildVisible();
}

void TFontManager::SetShowFlags(bool serif, bool sansSerif, bool other, bool thin, bool average, bool thick,
                                bool fixedWidth, bool variableWidth) {
  const bool flags[8] = {serif, sansSerif, other, thin, average, thick, fixedWidth, variableWidth};
  std::copy(std::begin(flags), std::end(flags), std::begin(show_));
  UpdateFilter();
}

void TFontManager::SetShow(int i, bool on) {
  if (show_[i] == on) return;
  show_[i] = on;
  UpdateFilter();
}

void TFontManager::SetFilter(const std::string& filter) {
  // SearchName is lower case, so a lower-case filter makes the match ignore case.
  const std::string lower = utf8::LowerCase(filter);
  if (lower == filter_) return;
  filter_ = lower;
  UpdateFilter();
}

void TFontManager::SetStyleVariants(bool regular, bool bold, bool italic, bool boldItalic) {
  styleCount_ = int(regular) + int(bold) + int(italic) + int(boldItalic);
}

void TFontManager::UpdateFilter() {
  const TStrArray terms = SplitByChars(filter_, false, false, false, TCharSet{',', ';'});
  if (filter_.empty()) {
    for (TFMFontRec& rec : fonts_) rec.FilterVisible = true;
  } else if (terms.size() <= 1) {
    // A lone "-" is searched for as text, since there is nothing after it to exclude.
    const bool exclude = filter_.size() > 1 && filter_[0] == '-';
    const std::string term = exclude ? filter_.substr(1) : filter_;
    for (TFMFontRec& rec : fonts_) rec.FilterVisible = Contains(rec.SearchName, term) != exclude;
  } else {
    std::vector<std::string> include, exclude;
    for (const std::string& raw : terms) {
      const std::string term = Trim(raw);
      if (term.empty()) continue;
      if (term.size() > 1 && term[0] == '-') {
        exclude.push_back(term.substr(1));
      } else {
        include.push_back(term);
      }
    }
    for (TFMFontRec& rec : fonts_) {
      // With only excluding terms every name starts as visible. Exclusions come last and win:
      // "arial, -narrow" keeps "arial black" but hides "arial narrow".
      rec.FilterVisible = include.empty() || std::any_of(include.begin(), include.end(), [&](const std::string& t) {
                            return Contains(rec.SearchName, t);
                          });
      for (const std::string& t : exclude)
        if (Contains(rec.SearchName, t)) rec.FilterVisible = false;
    }
  }
  // Class switches come after the name filter, so only families that passed it are drawn. With all
  // switches on, none is.
  if (std::find(std::begin(show_), std::end(show_), false) != std::end(show_)) {
    for (TFMFontRec& rec : fonts_) {
      if (!rec.FilterVisible) continue;
      Classify(rec);
      // FontClass and WeightClass index show_ directly, so a classifier must keep both within 0 to
      // 2. An average sans serif of variable width needs show_[1], show_[4] and show_[7].
      const bool hidden = !show_[rec.FontClass] || !show_[3 + rec.WeightClass] || (rec.FixedWidth && !show_[6]) ||
                          (!rec.FixedWidth && !show_[7]);
      if (hidden) rec.FilterVisible = false;
    }
  }
  RebuildVisible();
}

void TFontManager::RebuildVisible() {
  visible_.clear();
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].SourceVisible && fonts_[i].FilterVisible) visible_.push_back(static_cast<int>(i));
}

}  // namespace qb
