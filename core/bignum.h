// Big numbers and base conversion: a non-negative whole number of any length
// written in one base (2 to 62, digits 0-9, A-Z, a-z) converted into the text
// of the same number in another. The hash columns use it to write digests in
// radixes other than 16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/basic.h"

namespace qb {

// "0"-"9" 0-9, "A"-"Z" 10-35, "a"-"z" 36-61, anything else 0.
int DigitValue(char ch);
// The digit of a value 0 to 61; empty for any other value.
std::string DigitChar(int value);

// The number written in text (read in fromBase) written in toBase. Quirks
// kept on purpose: bases up to 36 read letters in either case; a character
// that is no digit counts as 0 but keeps its place ("1-1" in base 10 is
// 101); a digit at or above fromBase is taken at its value ("G" in base 16
// is 16); with equal bases the digits are copied, leading zeros included.
// The text is trimmed. An empty text gives "0" for any base; otherwise a base
// outside 2 to 62 gives the empty text.
std::string ConvertNumberBase(std::string_view text, std::uint8_t fromBase, int toBase);

// A number kept as digits in its own base, least significant first. Between
// operations a digit may exceed the base until Normalize carries it; a
// digit that would leave the 32-bit range is carried at once.
class TBigNumber {
 public:
  explicit TBigNumber(std::uint8_t base) : base_(base) {}

  // Normalise after every arithmetic operation (on from construction).
  bool AutoNormalize = true;

  std::uint8_t Base() const { return base_; }

  // Adds the number written in text, read in fromBase (see
  // ConvertNumberBase). An empty text changes nothing.
  void SetFromText(std::string_view text, std::uint8_t fromBase);
  // Adds v to the lowest digit (an empty number gets the single digit v).
  // Negative values are not supported and change nothing.
  void AddInt(std::int32_t v);
  // Adds d digit by digit at the same positions (same base), lengthening
  // the number as needed. Negative digits are skipped.
  void AddDigits(const TIntArray& d);
  // Multiplies every digit by f; a negative f changes nothing.
  void MultiplyInt(std::int32_t f);
  // Carries until every digit is below the base. Does nothing in a base
  // below 2, which has no meaningful carry.
  void Normalize();
  // "0" for an empty number, else the digits from the most significant on
  // (a zero digit at the top is written too).
  std::string ToString() const;
  TIntArray GetDigits() const { return digits_; }

 private:
  bool Normalized() const;
  // Stores v at index i, carrying what does not fit 32 bits.
  void Put(std::size_t i, std::int64_t v);

  TIntArray digits_;
  std::uint8_t base_;
};

}  // namespace qb
