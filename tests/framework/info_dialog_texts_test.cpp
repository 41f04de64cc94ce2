/*
 * Checks the tagged texts that InfoDialogTabContent builds for the tabs of the information dialog,
 * and the caption ids that belong to them. Expected strings are put together from SprText ids, so
 * a reworded text passes while a changed order or tag fails. The loaded language is shared by the
 * whole process, so the fixture sets it to English around each test.
 */
#include <gtest/gtest.h>

#include <regex>

#include "framework/info_dialog_texts.h"
#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

class InfoDialogTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallProgramTexts(); }
  void SetUp() override { LoadLanguage(kLangEN); }
  void TearDown() override { LoadLanguage(kLangEN); }
};

TEST_F(InfoDialogTexts, TabContents) {
  TInfoDialogContent c;
  c.ProgYear = "2009";
  c.ProgCompilationYear = "2022";
  c.ProgVersion = "22.5.23";
  c.InfoThanks = {"Thanks A", "Thanks B"};
  const std::string concerns = "<b>" + SprText(818) + "</b><p2>" + SprText(819) + "<p>" + SprText(820);

  // No help texts: the tab starts with the concerns.
  EXPECT_EQ(InfoDialogTabContent(5000, c), concerns);
  // Three help texts: the heading, each text as a paragraph, in order.
  c.HelpTexts = {821, 822, 823};
  EXPECT_EQ(InfoDialogTabContent(5000, c), "<b>" + SprText(764) + "</b><p2>" + SprText(821) +
                                               "<p>" + SprText(822) + "<p>" + SprText(823) +
                                               "<p>" + concerns);
  // 824 is not among the HelpTexts given above: this tab brings its own four texts.
  EXPECT_EQ(InfoDialogTabContent(5001, c), "<b>" + SprText(821) + "</b><p2>" + SprText(822) +
                                               "<p>" + SprText(823) + "<p>" + SprText(824));

  const std::string about = InfoDialogTabContent(5005, c);
  // A reverse search from position 0 can match at the start alone, so this is a "starts with"
  // check.
  EXPECT_EQ(about.rfind("<b>" + SprText(800) + "</b><p2>", 0), 0u);
  EXPECT_NE(about.find("2009-2022"), std::string::npos);
  EXPECT_NE(about.find("<p>Version 22.5.23<p>Thanks A<p>Thanks B<p>"), std::string::npos);
  c.Language = kLangES;
  LoadLanguage(kLangES);
  EXPECT_NE(InfoDialogTabContent(5005, c).find("<p>Versión 22.5.23<p>"), std::string::npos);

  // 4999 and 5006 lie just outside the tab range 5000 to 5005.
  for (std::int32_t unknown : {0, 4999, 5006, -1}) {
    EXPECT_EQ(InfoDialogTabContent(unknown, c), "");
    EXPECT_EQ(InfoDialogTabCaptionID(unknown), -1);
  }
}

// The texts that name the web address never show its token or an empty
// link, in any language, whether or not the build names an address.
TEST_F(InfoDialogTexts, NoWebTokenAndNoEmptyLink) {
  // Two forms are caught: a link with no target, <a=>, and one with a target but no text,
  // <a=x></a>.
  const std::regex emptyLink(R"(<a=>|<a=[^>]*></a>)");
  TInfoDialogContent c;
  c.HelpTexts = {819, 820};
  for (std::int32_t language = 0; language <= kLangAR; ++language) {
    LoadLanguage(language);
    c.Language = language;
    for (std::int32_t tab = kInfoTabFirst; tab <= kInfoTabLast; ++tab) {
      SCOPED_TRACE(std::to_string(language) + "/" + std::to_string(tab));
      const std::string s = InfoDialogTabContent(tab, c);
      EXPECT_FALSE(s.empty());
      EXPECT_EQ(s.find(kWebAddressToken), std::string::npos);
      EXPECT_FALSE(std::regex_search(s, emptyLink));
      EXPECT_GE(InfoDialogTabCaptionID(tab), 0);
      EXPECT_FALSE(SprText(InfoDialogTabCaptionID(tab)).empty());
    }
  }
}

}  // namespace
}  // namespace qb
