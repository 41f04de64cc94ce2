/*
 * Puts together the markup of one information dialog tab from text table entries and the program
 * data passed in. A tab ID selects both the caption ID and the content, and nothing is kept
 * between calls.
 */
#include "framework/info_dialog_texts.h"

#include "core/config.h"
#include "texts/languages.h"
#include "texts/text_table.h"

namespace qb {

namespace {

std::string Heading(int id) { return "<b>" + SprText(id) + "</b><p2>"; }

}  // namespace

int InfoDialogTabCaptionID(std::int32_t tab) {
  switch (tab) {
    case 5000: return 764;
    case 5001: return 794;
    case 5002: return 765;
    case 5003: return 797;
    case 5004: return 798;
    case 5005: return 800;
    default: return -1;
  }
}

std::string InfoDialogTabContent(std::int32_t tab, const TInfoDialogContent& c) {
  std::string s;
  switch (tab) {
    case 5000:
      // With no help texts the heading is left out too, so it never stands over an empty section.
      if (!c.HelpTexts.empty()) {
        s += Heading(764);
        for (int id : c.HelpTexts) s += SprText(id) + "<p>";
      }
      s += Heading(818) + SprText(819) + "<p>" + SprText(820);
      return s;
    case 5001:
      return Heading(821) + SprText(822) + "<p>" + SprText(823) + "<p>" + SprText(824);
    case 5002:
    case 5003:
    case 5004:
      // The maker's offers: the heading only; the web pages hold the rest.
      return Heading(InfoDialogTabCaptionID(tab));
    case 5005: {
      s = Heading(800);
      s += "© " + c.ProgYear;
      // A year range appears only when the years differ: 2010 and 2024 give "2010-2024", twice
      // 2024 gives "2024".
      if (!c.ProgCompilationYear.empty() && c.ProgCompilationYear != c.ProgYear)
        s += "-" + c.ProgCompilationYear;
      s += " " + std::string(kMakerFolderName);
      s += c.Language == kLangES ? "<p>Versión " : "<p>Version ";
      s += c.ProgVersion + "<p>";
      for (const std::string& line : c.InfoThanks) s += line + "<p>";
      return s;
    }
    default:
      return {};
  }
}

}  // namespace qb
