// The program's own texts, IDs 908-1084: table texts in every language,
// fixed texts, and texts composed on every load from library and program
// texts. Program text number n is ID 908 + n. The tables also carry the
// messages added later, IDs 1085-1106, which the library range has no room
// for.
#pragma once

#include "texts/text_tables.h"

namespace qb {

constexpr int kProgramTextBase = 908;
// Why a profile name is refused (the settings files).
constexpr int kTextNameStartsWithDot = 1085;
constexpr int kTextNameHasControlChar = 1086;
constexpr int kTextNameHasSlash = 1087;
// Values of a settings file refused for their form (the settings files).
constexpr int kTextValuesRefused = 1088;
// Nothing opens a file the program was asked to open (the main window).
constexpr int kTextNoProgramOpens = 1089;
// A link the safe writer does not follow, "<F>" the link (every writer);
// handed to the writer on every load.
constexpr int kTextLinkRefused = 1090;
// A reading category waits: reads that do not return have reached the
// bound of readers left behind (the main window's status line).
constexpr int kTextReadsHeld = 1091;
// The help link finds no installed help file (the main window).
constexpr int kTextNoHelpInstalled = 1092;
// The question before every stored setting is deleted (the settings window).
constexpr int kTextDeleteSettingsQuestion = 1093;
// How a settings file names one of its lines, "<X>" the line number, and
// why a whole file is refused or a line is not used (the settings files).
constexpr int kTextSettingsLine = 1094;
constexpr int kTextLineNotText = 1095;
constexpr int kTextLineCutOff = 1096;
constexpr int kTextMixedEncodings = 1097;
constexpr int kTextLinesNotUsed = 1098;
// Entries not read because a read on their drive does not return, after
// their count (the main window's status line).
constexpr int kTextSkippedNoResponse = 1099;
// A folder or path did not answer in time, a mount whose server is silent
// (the folder tree, the folder selection dialog, the list's adding).
constexpr int kTextNotResponding = 1100;
// A user waits on a path's answer, "<F>" the path (the wait window).
constexpr int kTextWaitingFor = 1101;
// Entries a walk, a drop or the command line left out because they did not
// answer, after their count (the list's message, the status line).
constexpr int kTextLeftOutNoResponse = 1102;
// The program's file dialog: its field captions and the Up button's tip.
constexpr int kTextFileNameLabel = 1103;
constexpr int kTextFileTypeLabel = 1104;
constexpr int kTextLookInLabel = 1105;
constexpr int kTextUpOneLevel = 1106;
constexpr int kTextCountWithProgram = 1107;  // IDs 0-1106

// The hook: extends SprTexts to 1107 entries and fills 908-1106 for the
// language (English for 0, 11 and unknown numbers), composing last, and
// gives the safe writer its text.
void LoadProgramTexts(int language);

// Installs LoadProgramTexts as OnLanguageLoaded. The program calls it once
// at start, before its first LoadLanguage.
void InstallProgramTexts();

// The steps of LoadProgramTexts; base is the ID of program text 0 (908).
void SetFixedProgramTexts(int base);     // 1057-1068
void SetProgramTextsEN(int base);        // 908-976, 1082-1106
void SetProgramTextsDE(int base);
void SetProgramTextsDA(int base);
void SetProgramTextsPTBR(int base);
void SetProgramTextsES(int base);
void SetProgramTextsZHSIMP(int base);
void SetProgramTextsFR(int base);
void SetProgramTextsRU(int base);
void SetProgramTextsNL(int base);
void SetProgramTextsIT(int base);
void SetProgramTextsJA(int base);
void SetProgramTextsPL(int base);
void SetProgramTextsAR(int base);
void SetComposedProgramTexts(int base);  // the 92 composed texts

// The program table of a language number; empty for 0, 11 and unknown numbers.
TextTable ProgramTextTable(int language);

// IDs of the composed texts, ascending.
const int* ComposedProgramTextIds(int& count);

}  // namespace qb
