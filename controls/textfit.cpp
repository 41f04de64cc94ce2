/*
 * Shortens or wraps text until its measured width fits, and picks a font size or family. The
 * shortening routines build a candidate, measure it as a whole and drop characters until it fits.
 * Cuts go through the UTF-8 helpers, so they fall between characters. What takes a TextMeasurer
 * needs no real font; the font size search and the one-argument GetMonospaceFontName ask the
 * system.
 */
#include "controls/textfit.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

#include "controls/fontmeasurer.h"
#include "core/paths.h"
#include "core/utf8.h"

namespace qb {
namespace {

std::string_view FirstChars(std::string_view s, std::size_t k) { return s.substr(0, utf8::AdvanceChars(s, 0, k)); }

// total must be the character count of s, and k no more than total, or the unsigned subtraction
// wraps.
std::string_view LastChars(std::string_view s, std::size_t total, std::size_t k) {
  return s.substr(utf8::AdvanceChars(s, 0, total - k));
}

}  // namespace

std::string ShortenTextEnd(std::string_view text, int maxWidth, const TextMeasurer& m, std::string_view ellipsis) {
  const std::size_t d = utf8::CountChars(text);
  if (d < 2 || m.TextWidth(text) < maxWidth) return std::string(text);
  std::string candidate;
  // With 10 pixels a character, "Hello world", "..." and maxWidth 80, k runs from 10 down to 6,
  // where "Hello " is trimmed and "Hello..." is exactly 80 wide.
  for (std::size_t k = d - 1; k >= 1; --k) {
    candidate = Trim(FirstChars(text, k));
    candidate += ellipsis;
    if (m.TextWidth(candidate) <= maxWidth) break;
  }
  return candidate;
}

std::string ShortenTextMiddle(std::string_view text, int maxWidth, const TextMeasurer& m, std::string_view ellipsis) {
  const std::size_t d = utf8::CountChars(text);
  if (d < 4 || m.TextWidth(text) < maxWidth) return std::string(text);
  std::string candidate;
  // Starting at d / 2 - 1 leaves out at least two characters: of 10, k = 4 keeps 8. The d < 4 test
  // above keeps the start at 1 or more.
  for (std::size_t k = d / 2 - 1; k >= 1; --k) {
    candidate = Trim(FirstChars(text, k));
    candidate += ellipsis;
    candidate += Trim(LastChars(text, d, k));
    if (m.TextWidth(candidate) <= maxWidth) break;
  }
  return candidate;
}

TStrArray WrapTextToWidth(std::string_view text, int maxWidth, const TextMeasurer& m) {
  TStrArray lines;
  if (text.empty()) return lines;
  TStrArray words;
  Explode(words, " ", text);
  std::string line;
  for (const std::string& word : words) {
    // An empty word leaves the line empty, so blanks at the start of a line vanish.
    if (line.empty()) {
      line = word;
    } else if (m.TextWidth(line + " " + word) > maxWidth) {
      lines.push_back(line);
      line = word;
    } else {
      line += ' ';
      line += word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string MinimizeFileName(std::string_view path, int maxWidth, const TextMeasurer& m) {
  if (m.TextWidth(path) <= maxWidth) return std::string(path);
  std::string narrowest(path);
  int narrowestWidth = m.TextWidth(path);
  for (int len = static_cast<int>(utf8::CountChars(path)) - 1; len >= 1; --len) {
    std::string candidate = ShortenPath(path, len);
    const int w = m.TextWidth(candidate);
    if (w <= maxWidth) return candidate;
    // Fewer characters can still be wider in a proportional font, so the narrowest form is tracked
    // instead of taking the last one.
    if (w < narrowestWidth) narrowestWidth = w, narrowest = std::move(candidate);
  }
  return narrowest;
}

int GetTextWidthForFontSize(const QFont& font, std::string_view text) {
  return FontMeasurer(font, MeasuringDevice()).TextWidth(text);
}

int GetFontSizeForHeight(const std::string& fontName, int pixelHeight) {
  QFont font(QString::fromStdString(fontName));
  const auto heightAt = [&](int size) {
    font.setPointSize(size);
    return QFontMetrics(font, MeasuringDevice()).height();
  };
  // Heights grow with the size, nearly in proportion: a guess from one
  // large size and a step or two from there, where trying every size from
  // 1 loaded a font for each (a start paid a few milliseconds for it).
  constexpr int kProbe = 100;
  const int probe = heightAt(kProbe);
  // Rounded down: if size 100 is 150 pixels high, a wish for 30 starts at 30 * 100 / 150 = 20.
  int size = probe > 0 ? std::clamp(pixelHeight * kProbe / probe, 1, kMaxFontSizePt - 1) : 1;
  // The guess is high enough: step down while the next smaller size is too, so that the smallest
  // one is returned.
  if (heightAt(size) >= pixelHeight) {
    while (size > 1 && heightAt(size - 1) >= pixelHeight) --size;
    return size;
  }
  while (++size < kMaxFontSizePt)
    if (heightAt(size) >= pixelHeight) return size;
  return kMaxFontSizePt;
}

std::string GetMonospaceFontName(const std::string& fallback, const std::vector<std::string>& installed) {
  static const char* const kCandidates[] = {
      "Consolas",          "Lucida Console",      "Courier New",
      "Menlo",             "Andale Mono",         "Courier 10 Pitch",
      "Courier 10 Pitch BT", "Courier 10 Pitch BT Roman", "Liberation Mono",
      "FreeMono",          "Courier",             "DejaVu Sans Mono",
      "Noto Sans Mono"};
  // The order is the preference: the first listed family that is installed wins.
  for (const char* name : kCandidates)
    if (std::find(installed.begin(), installed.end(), name) != installed.end()) return name;
  return fallback;
}

std::vector<std::string> InstalledFontFamilies() {
  std::vector<std::string> installed;
  for (const QString& family : QFontDatabase::families()) installed.push_back(family.toStdString());
  return installed;
}

std::string GetMonospaceFontName(const std::string& fallback) {
  return GetMonospaceFontName(fallback, InstalledFontFamilies());
}

}  // namespace qb
