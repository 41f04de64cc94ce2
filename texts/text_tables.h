// The compiled-in text tables: one table per language and kind (library
// texts, IDs 1-907; program texts, IDs 908-1100), each a list of
// {id, text} sorted by ascending id, UTF-8 in NFC. A table holds exactly the
// IDs its language translates; everything else keeps the English text.
#pragma once

#include <cstddef>
#include <span>

namespace qb {

struct TextEntry {
  int id;
  const char* text;
};

using TextTable = std::span<const TextEntry>;

extern const TextTable kLibraryTextsEN;
extern const TextTable kLibraryTextsDE;
extern const TextTable kLibraryTextsDA;
extern const TextTable kLibraryTextsPTBR;
extern const TextTable kLibraryTextsES;
extern const TextTable kLibraryTextsZHSIMP;
extern const TextTable kLibraryTextsFR;
extern const TextTable kLibraryTextsRU;
extern const TextTable kLibraryTextsNL;
extern const TextTable kLibraryTextsIT;
extern const TextTable kLibraryTextsJA;
extern const TextTable kLibraryTextsPL;
extern const TextTable kLibraryTextsAR;

extern const TextTable kProgramTextsEN;
extern const TextTable kProgramTextsDE;
extern const TextTable kProgramTextsDA;
extern const TextTable kProgramTextsPTBR;
extern const TextTable kProgramTextsES;
extern const TextTable kProgramTextsZHSIMP;
extern const TextTable kProgramTextsFR;
extern const TextTable kProgramTextsRU;
extern const TextTable kProgramTextsNL;
extern const TextTable kProgramTextsIT;
extern const TextTable kProgramTextsJA;
extern const TextTable kProgramTextsPL;
extern const TextTable kProgramTextsAR;

}  // namespace qb
