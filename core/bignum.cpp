#include "core/bignum.h"

#include <limits>

namespace qb {

namespace {
constexpr std::string_view kAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
}  // namespace

int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 36;
  return 0;
}

std::string DigitChar(int value) {
  if (value < 0 || value > 61) return "";
  return std::string(1, kAlphabet[static_cast<std::size_t>(value)]);
}

void TBigNumber::Put(std::size_t i, std::int64_t v) {
  // Only values above the 32-bit range need an early carry; in a base that
  // cannot carry they are clamped (such a number is meaningless anyway).
  while (v > kInt32Max) {
    if (base_ < 2) {
      v = kInt32Max;
      break;
    }
    if (i >= digits_.size()) digits_.resize(i + 1, 0);
    const std::int64_t carry = v / base_;
    digits_[i] = static_cast<std::int32_t>(v % base_);
    ++i;
    v = carry + (i < digits_.size() ? digits_[i] : 0);
  }
  if (i >= digits_.size()) digits_.resize(i + 1, 0);
  digits_[i] = static_cast<std::int32_t>(v);
}

bool TBigNumber::Normalized() const {
  // While AutoNormalize holds, every digit is below the base between calls,
  // which lets the operations carry in one pass.
  return AutoNormalize && base_ >= 2;
}

void TBigNumber::AddInt(std::int32_t v) {
  if (v < 0) return;
  if (Normalized()) {
    std::uint64_t carry = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; carry != 0; ++i) {
      if (i == digits_.size()) digits_.push_back(0);
      const std::uint64_t x = static_cast<std::uint32_t>(digits_[i]) + carry;
      digits_[i] = static_cast<std::int32_t>(x % base_);
      carry = x / base_;
    }
    if (digits_.empty()) digits_.push_back(0);  // an empty number gets the digit 0
    return;
  }
  if (digits_.empty())
    Put(0, v);
  else
    Put(0, static_cast<std::int64_t>(digits_[0]) + v);
  if (AutoNormalize) Normalize();
}

void TBigNumber::AddDigits(const TIntArray& d) {
  if (digits_.size() < d.size()) digits_.resize(d.size(), 0);
  for (std::size_t i = 0; i < d.size(); ++i)
    if (d[i] > 0) Put(i, static_cast<std::int64_t>(digits_[i]) + d[i]);
  if (AutoNormalize) Normalize();
}

void TBigNumber::MultiplyInt(std::int32_t f) {
  if (f < 0) return;
  if (Normalized()) {
    // Digit below 62 times f plus carry: within 64 bits for any 32-bit f.
    std::uint64_t carry = 0;
    for (auto& digit : digits_) {
      const std::uint64_t x = static_cast<std::uint64_t>(digit) * static_cast<std::uint32_t>(f) + carry;
      digit = static_cast<std::int32_t>(x % base_);
      carry = x / base_;
    }
    while (carry != 0) {
      digits_.push_back(static_cast<std::int32_t>(carry % base_));
      carry /= base_;
    }
    return;
  }
  // From the top down, so an early carry lands on a digit already multiplied.
  for (std::size_t i = digits_.size(); i-- > 0;) Put(i, static_cast<std::int64_t>(digits_[i]) * f);
  if (AutoNormalize) Normalize();
}

void TBigNumber::Normalize() {
  if (base_ < 2) return;
  std::int64_t carry = 0;
  for (std::size_t i = 0; i < digits_.size(); ++i) {
    const std::int64_t v = digits_[i] + carry;
    if (v >= base_) {
      digits_[i] = static_cast<std::int32_t>(v % base_);
      carry = v / base_;
    } else {
      digits_[i] = static_cast<std::int32_t>(v);
      carry = 0;
    }
  }
  while (carry > 0) {
    digits_.push_back(static_cast<std::int32_t>(carry % base_));
    carry /= base_;
  }
}

std::string TBigNumber::ToString() const {
  if (digits_.empty()) return "0";
  std::string out;
  for (std::size_t i = digits_.size(); i-- > 0;) out += DigitChar(digits_[i]);
  return out;
}

void TBigNumber::SetFromText(std::string_view text, std::uint8_t fromBase) {
  if (text.empty()) return;
  std::string t = Trim(text);
  if (fromBase <= 36)
    for (char& c : t)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  if (fromBase == base_) {
    TIntArray d(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) d[t.size() - 1 - i] = DigitValue(t[i]);
    AddDigits(d);
    return;
  }

  // Horner's rule, several characters per step: value = value * B^k + chunk.
  // B^k stays at most 2^24, so a chunk (digits up to 61 each) and a digit
  // times B^k both stay below 2^31.
  std::int64_t stepFactor = 1;
  int stepChars = 0;
  while (stepChars < 8 && stepFactor * fromBase <= (1 << 24) && fromBase > 1) {
    stepFactor *= fromBase;
    ++stepChars;
  }
  if (stepChars == 0) stepChars = 1;  // base 0 or 1: one character per step
  TBigNumber acc(base_);
  std::size_t i = 0;
  while (i < t.size()) {
    std::int64_t chunk = 0, factor = 1;
    for (int k = 0; k < stepChars && i < t.size(); ++k, ++i) {
      chunk = chunk * fromBase + DigitValue(t[i]);
      factor *= fromBase;
    }
    acc.MultiplyInt(static_cast<std::int32_t>(factor));
    // Leading zeros leave the number empty, as if skipped.
    if (chunk != 0 || !acc.digits_.empty()) acc.AddInt(static_cast<std::int32_t>(chunk));
  }
  AddDigits(acc.digits_);
}

std::string ConvertNumberBase(std::string_view text, std::uint8_t fromBase, int toBase) {
  if (Trim(text).empty()) return "0";
  if (fromBase < 2 || fromBase > 62 || toBase < 2 || toBase > 62) return "";
  TBigNumber n(static_cast<std::uint8_t>(toBase));
  n.SetFromText(text, fromBase);
  return n.ToString();
}

}  // namespace qb
