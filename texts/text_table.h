// The global text table and the language loader.
// Every caption and message is read from SprTexts by text ID: the library's
// texts are IDs 0-907, the program's hook adds 908-1100. Used on the GUI
// thread only; there is no lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "texts/languages.h"
#include "texts/text_tables.h"

namespace qb {

constexpr int kLibraryTextCount = 908;  // IDs 0-907

// The table: empty until the first LoadLanguage, then 908 entries (1100 once
// the program's hook has run). Read it through SprText.
extern std::vector<std::string> SprTexts;

// The text of one ID; the empty text for an ID outside the table (a caller's
// bug: debug builds assert).
const std::string& SprText(int id);
// The text with "..." after it: the caption of a command that opens a dialog.
std::string SprTextDots(int id);

// Called last by LoadLanguage with the number LoadLanguage received; null
// until the program installs its hook.
using TLanguageLoadedHook = void (*)(int language);
extern TLanguageLoadedHook OnLanguageLoaded;

// Fills IDs 0-907 for a language: English first, then the language's table
// over it (none for 0, 11 or an unknown number), then the texts that hold the
// web address, the derived texts, and finally the hook. Nothing of an earlier
// load survives. The caller keeps the language number.
void LoadLanguage(int language);

// The steps of LoadLanguage.
void SetLanguageIndependentTexts();  // 0, 884-889, 896, 897
void SetTextsEN();
void SetTextsDE();
void SetTextsDA();
void SetTextsPTBR();
void SetTextsES();
void SetTextsZHSIMP();
void SetTextsFR();
void SetTextsRU();
void SetTextsNL();
void SetTextsIT();
void SetTextsJA();
void SetTextsPL();
void SetTextsAR();
void SetWebAddressTexts();  // 819, 820, 822, 824, 825
void SetDerivedTexts();     // 409-415, 479-487, 516, 890-895

// The library table of a language number; empty for 0 (English is applied
// separately), 11 and every unknown number.
TextTable LibraryTextTable(int language);

// Writes every entry of a table into SprTexts at id - firstId + base; entries
// outside the table's current length are skipped (debug builds assert).
void ApplyTextTable(TextTable table, int firstId = 0, int base = 0);

// The texts that name the project's web address carry the token "<WEB>".
inline constexpr std::string_view kWebAddressToken = "<WEB>";

// The project's web address (build setting QB_WEB_ADDRESS; empty by default).
std::string_view WebAddress();

// A text with its "<WEB>" tokens resolved, in one pass. With an address,
// every token becomes the address. Without one, a link "<a=<WEB>>label</a>"
// becomes its plain label, and a paragraph (paragraphs are separated by
// CR LF CR LF) that holds a bare token is left out with its separator.
std::string ApplyWebAddress(std::string_view text, std::string_view address);

}  // namespace qb
