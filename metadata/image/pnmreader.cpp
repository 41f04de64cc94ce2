/*
 * Parses the text header of the Netpbm family as a list of blank-separated tokens. Bare numbers
 * are taken by position as width, height and sample maximum, while a PAM keyword raises a flag
 * that makes the next token its value. The second magic character picks the format and, with the
 * maximum and channel count, the colour depth.
 */
#include "metadata/image/pnmreader.h"

#include <cstring>
#include <string>

#include "core/basic.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

TImageInfoFormat DetectPnm(const unsigned char* head) {
  if (head[0] != 'P') return iifUnknow;
  switch (head[1]) {
    case '1': case '4': return iifPBM;
    case '2': case '5': return iifPGM;
    case '3': case '6': return iifPPM;
    case '7': return iifPAM;
    case 'F': case 'f': return iifPFM;
    default: return iifUnknow;
  }
}

bool ReadPnm(TMetaFile& f, TImageFacts& r) {
  unsigned char magic[2];
  if (f.Size() < 8 || !f.ReadExact(magic, 2) || magic[0] != 'P') return false;
  const TImageInfoFormat kind = DetectPnm(magic);
  if (kind == iifUnknow) return false;
  std::string text = f.ReadString(limits::kPnmHeaderBytes);
  // Binary samples can follow the header directly, so the text is cut at the first zero byte.
  if (auto z = text.find('\0'); z != std::string::npos) text.resize(z);

  const TCharSet blanksAndControls = TCharSet::Range(0, 32);
  if (text.find('#') != std::string::npos) {
    TStrArray lines;
    SplitLines(lines, text);
    // Comments are cut while the line ends still exist; once the lines are joined, nothing would
    // show where a comment stops.
    for (auto& line : lines) {
      auto hash = line.find('#');
      if (hash != std::string::npos) line = TrimChars(line.substr(0, hash), blanksAndControls);
    }
    text = Implode(" ", lines);
  }
  text = TrimChars(text, blanksAndControls);
  text = StrReplaceAll(text, "\t", " ");
  text = StrReplaceAll(text, "\n", " ");
  text = StrReplaceAll(text, "\r", " ");
  text = StrReplaceAll(text, "  ", " ");
  TStrArray tokens;
  Explode(tokens, " ", text);

  bool widthFlag = false, heightFlag = false, depthFlag = false, maxFlag = false;
  std::int32_t maxValue = 0, channels = 0;
  for (const std::string& t : tokens) {
    const bool numeric = IsIntegerText(t);
    const std::int32_t v = numeric ? StrToIntDef(t, 0) : 0;
    // A keyword's value also runs on into the positional step below. WIDTH 640 thus fills Height
    // as well, until HEIGHT 480 overwrites it; that 480 lands in maxValue until MAXVAL 255
    // replaces it.
    if (widthFlag) {
      if (numeric) r.Width = v;
      widthFlag = false;
    }
    if (heightFlag) {
      if (numeric) r.Height = v;
      heightFlag = false;
    }
    if (depthFlag) {
      if (numeric) channels = v;
      depthFlag = false;
    }
    if (maxFlag) {
      // The real sample maximum of a PAM header, not a positional guess.
      if (numeric) maxValue = v;
      maxFlag = false;
      continue;
    }
    if (numeric) {
      // Zero means not yet found, so r must arrive with zero Width and Height. For 640 480 255 the
      // three numbers land in width, height and maximum; later numbers are ignored.
      if (r.Width == 0) r.Width = v;
      else if (r.Height == 0) r.Height = v;
      else if (maxValue == 0) maxValue = v;
    } else if (t == "WIDTH") {
      widthFlag = true;
    } else if (t == "HEIGHT") {
      heightFlag = true;
    } else if (t == "DEPTH") {
      depthFlag = true;
    } else if (t == "MAXVAL") {
      maxFlag = true;
    }
  }
  // Bits per pixel in every case: channels times bits per sample.
  const std::int32_t sampleBits = maxValue > 255 ? 16 : 8;
  // A PPM with maximum 65535 gives 3 * 16 = 48. PFM samples are 32-bit floats, three a pixel for F
  // and one for f.
  switch (kind) {
    case iifPBM: r.ColorDepth = 1; break;
    case iifPGM: r.ColorDepth = sampleBits; break;
    case iifPPM: r.ColorDepth = 3 * sampleBits; break;
    case iifPAM: r.ColorDepth = channels > 0 ? channels * sampleBits : 32; break;
    case iifPFM: r.ColorDepth = magic[1] == 'F' ? 96 : 32; break;
    default: break;
  }
  r.ImageCount = 1;
  r.Quality = 100;
  r.Format = kind;
  return true;
}

}  // namespace qb
