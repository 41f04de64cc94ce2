// The installed font families for the font chooser: sorted by name, each
// classified by drawing a letter (fixed or variable width; serif, sans serif
// or other; thin, average or thick strokes), and the subset that passes a
// name filter and the class switches.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qb {

struct TFMFontRec {
  std::string Name;
  std::string Source = "System";
  bool SourceVisible = true;
  bool FilterVisible = true;
  std::string SearchName;  // lower case
  std::string FileType = "?";
  int Kind = 0;  // 0: installed
  bool FixedWidth = false;
  int FontClass = 0;    // 0 serif, 1 sans serif, 2 other
  int WeightClass = 0;  // 0 thin, 1 average, 2 thick
  int DarkPixels = 0;
  bool Classified = false;
};

// The class of one family from the letter drawn at size 50.
void ClassifyFontByDrawing(TFMFontRec& rec);

class TFontManager {
 public:
  // Fills in a record's classes; the drawing classifier by default.
  using Classifier = std::function<void(TFMFontRec&)>;

  TFontManager();

  // The families QFontDatabase lists, without fontconfig's generic aliases.
  void LoadSystemFonts();
  // The same steps for a given list of family names.
  void LoadFonts(const std::vector<std::string>& names);
  void SetClassifier(Classifier classifier) { classifier_ = std::move(classifier); }

  int FontCountAll() const { return static_cast<int>(fonts_.size()); }
  int FontCountVisible() const { return static_cast<int>(visible_.size()); }
  int StyleFontCountAll() const { return FontCountAll() * styleCount_; }
  int StyleFontCountVisible() const { return FontCountVisible() * styleCount_; }
  // The n-th visible record (classified); an empty record outside the list.
  TFMFontRec GetFontRec(int n);

  bool VisibleSystemFonts() const { return visibleSystem_; }
  void SetVisibleSystemFonts(bool on);
  bool VisibleFileFonts() const { return visibleFile_; }
  void SetVisibleFileFonts(bool on);

  // Order: serif, sans serif, other, thin, average, thick, fixed, variable.
  void SetShowFlags(bool serif, bool sansSerif, bool other, bool thin, bool average, bool thick, bool fixedWidth,
                    bool variableWidth);
  bool ShowFontClassSerifFonts() const { return show_[0]; }
  void SetShowFontClassSerifFonts(bool on) { SetShow(0, on); }
  bool ShowFontClassSansSerifFonts() const { return show_[1]; }
  void SetShowFontClassSansSerifFonts(bool on) { SetShow(1, on); }
  bool ShowFontClassOtherFonts() const { return show_[2]; }
  void SetShowFontClassOtherFonts(bool on) { SetShow(2, on); }
  bool ShowFontWidthThinFonts() const { return show_[3]; }
  void SetShowFontWidthThinFonts(bool on) { SetShow(3, on); }
  bool ShowFontWidthAverageFonts() const { return show_[4]; }
  void SetShowFontWidthAverageFonts(bool on) { SetShow(4, on); }
  bool ShowFontWidthThickFonts() const { return show_[5]; }
  void SetShowFontWidthThickFonts(bool on) { SetShow(5, on); }
  bool ShowWidthFixedFonts() const { return show_[6]; }
  void SetShowWidthFixedFonts(bool on) { SetShow(6, on); }
  bool ShowWidthVariableFonts() const { return show_[7]; }
  void SetShowWidthVariableFonts(bool on) { SetShow(7, on); }

  // Comma- or semicolon-separated terms; "-term" excludes. Stored lower case.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& filter);

  // Regular, bold, italic, bold italic: the variants each family is shown in.
  void SetStyleVariants(bool regular, bool bold, bool italic, bool boldItalic);
  int StyleVariantCount() const { return styleCount_; }

 private:
  void SetShow(int i, bool on);
  void UpdateFilter();
  void RebuildVisible();
  void Classify(TFMFontRec& rec);

  std::vector<TFMFontRec> fonts_;
  std::vector<int> visible_;
  bool show_[8] = {true, true, true, true, true, true, true, true};
  bool visibleSystem_ = true;
  bool visibleFile_ = true;
  std::string filter_;
  int styleCount_ = 1;
  Classifier classifier_;
};

}  // namespace qb
