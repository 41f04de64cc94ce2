// The main window's help paragraph names its buttons as they are captioned
// in that language: "Add Files", "Search Folder" and the save button, whose
// caption is text 200 ("Save"), not the menu's "Save List", each quoted as
// the language quotes a caption.
#include <gtest/gtest.h>

#include <string>

#include "texts/languages.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {
namespace {

class HelpCaptions : public ::testing::Test {
 protected:
  void SetUp() override { InstallProgramTexts(); }
  void TearDown() override {
    LoadLanguage(kLangEN);
    OnLanguageLoaded = nullptr;
  }
};

TEST_F(HelpCaptions, HelpNamesTheButtonsAsCaptioned) {
  for (int language : {kLangEN, kLangDE, kLangDA, kLangPTBR, kLangES, kLangZHSIMP, kLangFR, kLangRU,
                       kLangNL, kLangIT, kLangJA, kLangPL, kLangAR}) {
    SCOPED_TRACE(language);
    LoadLanguage(language);
    const std::string help = SprText(1083);
    // The quotes around "Add Files" are the language's quotes of a caption.
    const std::string add = SprText(506);
    const std::size_t at = help.find(add);
    ASSERT_NE(at, std::string::npos);
    ASSERT_GT(at, 0u);
    std::size_t open = at - 1;
    while (open > 0 && (static_cast<unsigned char>(help[open]) & 0xC0) == 0x80) --open;
    std::size_t close = at + add.size() + 1;
    while (close < help.size() && (static_cast<unsigned char>(help[close]) & 0xC0) == 0x80) ++close;
    const std::string before = help.substr(open, at - open);
    const std::string after = help.substr(at + add.size(), close - at - add.size());
    for (int button : {508, 200})
      EXPECT_NE(help.find(before + SprText(button) + after), std::string::npos)
          << button << " " << before << SprText(button) << after;
  }
}

}  // namespace
}  // namespace qb
