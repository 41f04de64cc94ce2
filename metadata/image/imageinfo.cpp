#include "metadata/image/imageinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/basic.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "core/rounding.h"
#include "core/utf8.h"
#include "metadata/limits.h"
#include "metadata/metafile.h"

namespace qb {

namespace {

TImageInfoFormat DetectFromBytes(const unsigned char* b) {
  if (b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0) return iifICO;
  if (b[0] == 0 && b[1] == 0 && b[2] == 2 && b[3] == 0) return iifCUR;
  if (std::memcmp(b, "8BPS", 4) == 0) return iifPSD;
  if (b[0] == 'B' && b[1] == 'M') return iifBMP;
  if (std::memcmp(b, "GIF8", 4) == 0 && (b[4] == '7' || b[4] == '9') && b[5] == 'a') return iifGIF;
  if (b[0] == 'I' && b[1] == 'I' && b[2] == 0x2A && b[3] == 0) return iifTIFF;
  if (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 0x2A) return iifTIFF;
  if (b[0] == 'P') {
    switch (b[1]) {
      case '1': case '4': return iifPBM;
      case '2': case '5': return iifPGM;
      case '3': case '6': return iifPPM;
      case '7': return iifPAM;
      case 'F': case 'f': return iifPFM;
      default: break;
    }
  }
  if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0) return iifWEBP;
  static const unsigned char kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(b, kPng, 8) == 0) return iifPNG;
  if (b[0] == 0xFF && b[1] == 0xD8) return iifJPG;
  return iifUnknow;
}

TImageInfoFormat DetectOpen(TMetaFile& f) {
  unsigned char b[12];
  f.Seek(0);
  if (f.Size() < 12 || !f.ReadExact(b, 12)) return iifUnknow;
  return DetectFromBytes(b);
}

// Bits per pixel of a PNG from its IHDR colour type.
std::int32_t PngDepth(unsigned bitDepth, unsigned colourType) {
  switch (colourType) {
    case 2: return std::int32_t(bitDepth * 3);
    case 4: return std::int32_t(bitDepth * 2);
    case 6: return std::int32_t(bitDepth * 4);
    default: return std::int32_t(bitDepth);
  }
}

}  // namespace

TImageInfo::TImageInfo(const std::string& fileName) {
  Tag = 0;
  Reset();
  if (!fileName.empty()) ReadFromFile(fileName);
}

void TImageInfo::Reset() {
  FileName.clear();
  ResolutionUnit = Width = Height = 0;
  AspectRatioFactor = 0;
  AspectRatioStr.clear();
  ColorDepth = ResolutionX = ResolutionY = ImageCount = Quality = 0;
  format_ = iifUnknow;
}

TImageInfoFormat TImageInfo::DetectImageFormat(const std::string& fileName) {
  TMetaFile f;
  if (!f.Open(fileName)) return iifUnknow;
  return DetectOpen(f);
}

bool TImageInfo::RunReader(TImageInfoFormat family, TMetaFile& f) {
  f.Seek(0);
  switch (family) {
    case iifJPG: return ReadJPEG(f);
    case iifPNG: return ReadPNG(f);
    case iifBMP: return ReadBMP(f);
    case iifGIF: return ReadGIF(f);
    case iifTIFF: return ReadTIFF(f);
    case iifICO: case iifCUR: return ReadICO(f);
    case iifPSD: return ReadPSD(f);
    case iifWEBP: return ReadWEBP(f);
    case iifPBM: case iifPGM: case iifPPM: case iifPAM: case iifPFM: return ReadPNM(f);
    default: return false;
  }
}

bool TImageInfo::ReadFromFile(const std::string& fileName) {
  Reset();
  const std::string ext = utf8::UpperCase(GetFileExtWithoutDot(fileName));
  TMetaFile f;
  if (!f.Open(fileName)) return false;
  FileName = fileName;

  TImageInfoFormat byExt = iifUnknow;
  if (ext == "JPG" || ext == "JPEG" || ext == "JPE" || ext == "JIF" || ext == "JFIF") byExt = iifJPG;
  else if (ext == "PNG") byExt = iifPNG;
  else if (ext == "BMP" || ext == "DIP") byExt = iifBMP;
  else if (ext == "GIF") byExt = iifGIF;
  else if (ext == "TIFF" || ext == "TIF") byExt = iifTIFF;
  else if (ext == "ICO" || ext == "CUR") byExt = iifICO;
  else if (ext == "PSD" || ext == "PDD") byExt = iifPSD;
  else if (ext == "PBM" || ext == "PGM" || ext == "PPM" || ext == "PNM" || ext == "PAM" || ext == "PFM") byExt = iifPPM;
  else if (ext == "WEBP") byExt = iifWEBP;

  bool ok = byExt != iifUnknow && RunReader(byExt, f);
  if (!ok) ok = RunReader(DetectOpen(f), f);

  if (Width > 0 && Height > 0) {
    AspectRatioFactor = double(std::max(Width, Height)) / double(std::min(Width, Height));
    AspectRatioStr = FormatAspectRatio(Width, Height, 2, true, ":");
  }
  return ok;
}

bool TImageInfo::ReadJPEG(TMetaFile& f) {
  const std::int64_t size = f.Size();
  std::uint8_t soi[2];
  if (size <= 8 || !f.ReadExact(soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
  std::uint8_t prefix;
  if (!f.ReadU8(prefix)) return false;
  while (f.Pos() < size - 8 && prefix == 0xFF) {
    std::uint8_t code;
    if (!f.ReadU8(code)) return false;
    if (code >= 0xC0 && code <= 0xC3) {
      f.Skip(3);  // length and precision
      std::uint16_t h, w;
      std::uint8_t components;
      if (!f.ReadU16BE(h) || !f.ReadU16BE(w) || !f.ReadU8(components)) return false;
      Height = h;
      Width = w;
      ColorDepth = components * 8;
      format_ = iifJPG;
      ImageCount = 1;
      const double pixels = double(Width) * double(Height);
      Quality = pixels == 0 ? 0 : ClampInt32(RoundHalfEven(double(size) / (pixels / 1.7) * 100.0));
      return true;
    }
    if (code == 0xE0) {
      std::uint16_t len;
      if (!f.ReadU16BE(len) || len < 14) return false;
      f.Skip(7);
      std::uint8_t units;
      std::uint16_t rx, ry;
      if (!f.ReadU8(units) || !f.ReadU16BE(rx) || !f.ReadU16BE(ry)) return false;
      ResolutionUnit = (units == 1 || units == 2) ? units : 0;
      ResolutionX = rx;
      ResolutionY = ry;
      f.Skip(len - 14);
      if (!f.ReadU8(prefix)) return false;
    } else if (code == 0x01 || (code >= 0xD0 && code <= 0xD9)) {
      if (!f.ReadU8(prefix)) return false;
    } else if (code == 0xFF) {
      prefix = 0xFF;  // fill byte: read the marker code again
    } else {
      std::uint16_t len;
      if (!f.ReadU16BE(len) || len < 2) return false;
      f.Skip(len - 2);
      if (!f.ReadU8(prefix)) return false;
    }
  }
  return false;
}

bool TImageInfo::ReadPNG(TMetaFile& f) {
  unsigned char b[26] = {};
  f.Read(b, sizeof b);
  static const unsigned char kSig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(b, kSig, 8) != 0) return false;
  Width = ClampInt32(LoadU32BE(b + 16));
  Height = ClampInt32(LoadU32BE(b + 20));
  ColorDepth = PngDepth(b[24], b[25]);
  ImageCount = 1;
  if (Width >= 1 && Height >= 1) {
    format_ = iifPNG;
    return true;
  }
  return false;
}

bool TImageInfo::ReadBMP(TMetaFile& f) {
  unsigned char b[54];
  if (!f.ReadExact(b, 14) || b[0] != 'B' || b[1] != 'M') return false;
  if (!f.ReadExact(b + 14, 40)) return false;
  Width = std::int32_t(LoadU32LE(b + 18));
  // Top-down bitmaps store a negative height; INT32_MIN has no positive twin.
  Height = ClampInt32(std::llabs(std::int64_t(std::int32_t(LoadU32LE(b + 22)))));
  ColorDepth = LoadU16LE(b + 28);
  ImageCount = 1;
  Quality = 100;
  format_ = iifBMP;
  return true;
}

bool TImageInfo::ReadGIF(TMetaFile& f) {
  unsigned char b[13];
  if (!f.ReadExact(b, 13)) return false;
  if (std::memcmp(b, "GIF89a", 6) != 0 && std::memcmp(b, "GIF87a", 6) != 0) return false;
  Width = LoadU16LE(b + 6);
  Height = LoadU16LE(b + 8);
  const unsigned packed = b[10];
  ColorDepth = std::int32_t((packed & 7) + 1);
  if (packed & 0x80) f.Skip(3 * (std::int64_t(1) << ((packed & 7) + 1)));
  Quality = 100;
  // Count image separators at left edge 0 over the rest of the file, streamed.
  std::int32_t count = 0;
  unsigned char buf[65536];
  unsigned char carry[2] = {0xFF, 0xFF};  // last two bytes of the previous block
  std::size_t n;
  while ((n = f.Read(buf, sizeof buf)) > 0) {
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char b0 = i >= 2 ? buf[i - 2] : (i == 1 ? carry[1] : carry[0]);
      unsigned char b1 = i >= 1 ? buf[i - 1] : carry[1];
      if (b0 == 0x2C && b1 == 0 && buf[i] == 0 && count < INT32_MAX) ++count;
    }
    if (n >= 2) {
      carry[0] = buf[n - 2];
      carry[1] = buf[n - 1];
    } else {
      carry[0] = carry[1];
      carry[1] = buf[0];
    }
  }
  ImageCount = count;
  if (Width >= 1 && Height >= 1) {
    format_ = iifGIF;
    return true;
  }
  return false;
}

bool TImageInfo::ReadTIFF(TMetaFile& f) {
  Width = Height = ColorDepth = ResolutionX = ResolutionY = ResolutionUnit = 0;
  unsigned char h[8];
  if (!f.ReadExact(h, 8)) return false;
  bool le;
  if (h[0] == 'I' && h[1] == 'I' && LoadU16LE(h + 2) == 42)
    le = true;
  else if (h[0] == 'M' && h[1] == 'M' && LoadU16BE(h + 2) == 42)
    le = false;
  else
    return false;
  auto u16 = [le](const unsigned char* p) { return le ? LoadU16LE(p) : LoadU16BE(p); };
  auto u32 = [le](const unsigned char* p) { return le ? LoadU32LE(p) : LoadU32BE(p); };
  auto readU16 = [&](std::uint16_t& v) {
    unsigned char b[2];
    if (!f.ReadExact(b, 2)) return false;
    v = u16(b);
    return true;
  };
  auto readU32 = [&](std::uint32_t& v) {
    unsigned char b[4];
    if (!f.ReadExact(b, 4)) return false;
    v = u32(b);
    return true;
  };

  f.Seek(u32(h + 4));
  std::uint16_t entries;
  if (!readU16(entries)) return false;
  static const int kTypeSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
  for (unsigned i = 0; i < entries; ++i) {
    unsigned char e[12];
    if (!f.ReadExact(e, 12)) return false;
    const std::uint16_t tag = u16(e), type = u16(e + 2);
    const std::uint32_t count = u32(e + 4);
    if (tag < 256) continue;
    auto single = [&]() -> std::int32_t {
      switch (type) {
        case 3: return u16(e + 8);
        case 4: return ClampInt32(u32(e + 8));
        case 5: {
          const std::int64_t back = f.Pos();
          f.Seek(u32(e + 8));
          unsigned char r[8];
          std::int32_t v = 0;
          if (f.ReadExact(r, 8)) {
            const std::uint32_t num = u32(r), den = u32(r + 4);
            v = den == 0 ? 0 : ClampInt32(RoundHalfEven(double(num) / double(den)));
          }
          f.Seek(back);
          return v;
        }
        default: return 0;
      }
    };
    switch (tag) {
      case 256: Width = single(); break;
      case 257: Height = single(); break;
      case 282: ResolutionX = single(); break;
      case 283: ResolutionY = single(); break;
      case 296: {
        const std::int32_t unit = single();
        if (unit == 2) ResolutionUnit = 1;
        else if (unit == 3) ResolutionUnit = 2;
        break;
      }
      case 258: {
        if (count == 1) {
          ColorDepth = single();
          break;
        }
        const std::uint64_t bytes64 = std::uint64_t(count) * std::uint64_t(type <= 12 ? kTypeSize[type] : 0);
        std::vector<unsigned char> arr;
        if (bytes64 <= 4) {
          arr.assign(e + 8, e + 8 + bytes64);
        } else {
          const std::uint32_t bytes = std::uint32_t(std::min<std::uint64_t>(bytes64, limits::kTiffMaxSampleArrayBytes));
          const std::int64_t back = f.Pos();
          f.Seek(u32(e + 8));
          arr.resize(bytes);
          arr.resize(f.Read(arr.data(), bytes));
          f.Seek(back);
        }
        std::int32_t sum = 0;
        for (std::size_t k = 0; k < count && k + 2 <= arr.size(); ++k) sum += u16(arr.data() + 2 * k) & 0xFF;
        ColorDepth = sum;
        break;
      }
      default: break;
    }
  }
  std::uint32_t next;
  if (!readU32(next)) next = 0;
  ImageCount = 1;
  while (next != 0) {
    f.Seek(next);
    std::uint16_t n;
    if (!readU16(n)) break;  // a chain into nowhere ends the count
    f.Skip(std::int64_t(n) * 12);
    if (!readU32(next)) next = 0;
    ++ImageCount;
    if (ImageCount > limits::kTiffMaxDirectories) return false;
  }
  if (Width >= 1 && Height >= 1) {
    format_ = iifTIFF;
    return true;
  }
  return false;
}

bool TImageInfo::ReadICO(TMetaFile& f) {
  const TImageInfoFormat kind = DetectOpen(f);
  if (kind != iifICO && kind != iifCUR) return false;
  f.Seek(4);
  std::uint16_t count;
  if (!f.ReadU16LE(count) || count == 0 || count > limits::kIconMaxImages) return false;
  struct Img {
    std::int32_t w, h, bpp;
  };
  std::vector<Img> images;
  images.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    unsigned char d[16];
    f.Seek(6 + std::int64_t(i) * 16);
    if (!f.ReadExact(d, 16)) return false;
    const std::uint32_t bytes = LoadU32LE(d + 8), offset = LoadU32LE(d + 12);
    if (offset < 6 + std::uint64_t(count) * 16 || std::uint64_t(offset) + bytes > std::uint64_t(f.Size()) || bytes < 16)
      return false;
    unsigned char hdr[26] = {};
    f.Seek(offset);
    if (!f.ReadExact(hdr, std::min<std::uint32_t>(bytes, sizeof hdr))) return false;
    static const unsigned char kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    Img img{};
    if (std::memcmp(hdr, kPng, 8) == 0) {
      if (bytes < 26) return false;
      img.w = ClampInt32(LoadU32BE(hdr + 16));
      img.h = ClampInt32(LoadU32BE(hdr + 20));
      img.bpp = PngDepth(hdr[24], hdr[25]);
    } else {
      // A DIB without its file header: the height covers image and mask.
      if (LoadU32LE(hdr) < 12) return false;
      img.w = d[0] == 0 ? 256 : d[0];
      img.h = d[1] == 0 ? 256 : d[1];
      img.bpp = LoadU16LE(hdr + 14);
    }
    switch (img.bpp) {
      case 1: case 4: case 8: case 15: case 16: case 24: case 32: break;
      default: img.bpp = 0;
    }
    images.push_back(img);
  }
  const Img* best = &images[0];
  for (const Img& img : images)
    if (img.w > best->w) best = &img;
  Width = best->w;
  Height = best->h;
  ColorDepth = best->bpp;
  format_ = kind;
  ImageCount = std::int32_t(images.size());
  Quality = 100;
  return true;
}

bool TImageInfo::ReadPSD(TMetaFile& f) {
  unsigned char b[26];
  if (f.Size() < 26 || !f.ReadExact(b, 26) || std::memcmp(b, "8BPS", 4) != 0) return false;
  Height = ClampInt32(LoadU32BE(b + 14));
  Width = ClampInt32(LoadU32BE(b + 18));
  // Bits per pixel: channels times bits per channel.
  ColorDepth = std::int32_t(LoadU16BE(b + 12)) * std::int32_t(LoadU16BE(b + 22));
  ImageCount = 1;
  format_ = iifPSD;
  return true;
}

bool TImageInfo::ReadPNM(TMetaFile& f) {
  unsigned char magic[2];
  if (f.Size() < 8 || !f.ReadExact(magic, 2) || magic[0] != 'P') return false;
  TImageInfoFormat kind;
  switch (magic[1]) {
    case '1': case '4': kind = iifPBM; break;
    case '2': case '5': kind = iifPGM; break;
    case '3': case '6': kind = iifPPM; break;
    case '7': kind = iifPAM; break;
    case 'F': case 'f': kind = iifPFM; break;
    default: return false;
  }
  std::string text = f.ReadString(limits::kPnmHeaderBytes);
  if (auto z = text.find('\0'); z != std::string::npos) text.resize(z);

  const TCharSet blanksAndControls = TCharSet::Range(0, 32);
  if (text.find('#') != std::string::npos) {
    TStrArray lines;
    SplitLines(lines, text);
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
    if (widthFlag) {
      if (numeric) Width = v;
      widthFlag = false;
    }
    if (heightFlag) {
      if (numeric) Height = v;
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
      if (Width == 0) Width = v;
      else if (Height == 0) Height = v;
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
  switch (kind) {
    case iifPBM: ColorDepth = 1; break;
    case iifPGM: ColorDepth = sampleBits; break;
    case iifPPM: ColorDepth = 3 * sampleBits; break;
    case iifPAM: ColorDepth = channels > 0 ? channels * sampleBits : 32; break;
    case iifPFM: ColorDepth = magic[1] == 'F' ? 96 : 32; break;
    default: break;
  }
  ImageCount = 1;
  Quality = 100;
  format_ = kind;
  return true;
}

bool TImageInfo::ReadWEBP(TMetaFile& f) {
  unsigned char b[32];
  if (f.Size() < 32 || !f.ReadExact(b, 32)) return false;
  if (std::memcmp(b, "RIFF", 4) != 0 || LoadU32LE(b + 4) == 0 || std::memcmp(b + 8, "WEBP", 4) != 0) return false;
  if (std::memcmp(b + 12, "VP8X", 4) == 0) {
    Width = std::int32_t(LoadU24LE(b + 24) + 1);
    Height = std::int32_t(LoadU24LE(b + 27) + 1);
  } else if (std::memcmp(b + 12, "VP8L", 4) == 0) {
    const std::uint32_t v = LoadU32LE(b + 21);
    Width = std::int32_t((v & 0x3FFF) + 1);
    Height = std::int32_t(((v >> 14) & 0x3FFF) + 1);
  } else if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
    Width = LoadU16LE(b + 26) & 0x3FFF;
    Height = LoadU16LE(b + 28) & 0x3FFF;
  } else {
    return false;
  }
  ColorDepth = 24;
  Quality = 100;
  format_ = iifWEBP;
  ImageCount = 1;
  return true;
}

}  // namespace qb
