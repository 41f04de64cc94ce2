// The font manager's filter and class switches on synthetic records, the
// vertical-variant rule, and the drawing classifier on the pinned DejaVu
// fonts.
#include <map>
#include <string>
#include <vector>

#include "controls/fontmanager.h"
#include "tests/support/gui.h"

namespace qb {
namespace {

// Each test builds its own TFontManager, loads families into it, sets a filter or switches, and
// reads back what is still visible. The tests on made-up names install a classifier callback
// before loading, so no real font has to be drawn and the classes are known. The last test keeps
// the built-in classifier and loads the system's fonts. A family's classes are asked for only once
// a class switch is off, and the answer is kept by the manager.
class FontManagerTest : public test::GuiTest {};

// Reads the records by index, so comparing the result checks the sorted order as well as the
// selection.
std::vector<std::string> VisibleNames(TFontManager& m) {
  std::vector<std::string> names;
  for (int i = 0; i < m.FontCountVisible(); ++i) names.push_back(m.GetFontRec(i).Name);
  return names;
}

using Names = std::vector<std::string>;

TEST_F(FontManagerTest, NameFilterTermsAndExclusions) {
  TFontManager m;
  // Leaves every record at its defaults, so the name filter alone decides here.
  m.SetClassifier([](TFMFontRec&) {});
  m.LoadFonts({"Arial", "Arial Bold", "Arial Black", "Times", "Garamond", "Star-Font", "Bold Sans"});
  struct Case {
    const char* filter;
    Names visible;
  };
  // Terms match anywhere in the name and in any case: "AR" finds Garamond and Star-Font too. With
  // "arial, -bold" the first term keeps three names and the second drops Arial Bold. A filter of
  // exclusions alone starts from all names.
  const Case cases[] = {
      {"", {"Arial", "Arial Black", "Arial Bold", "Bold Sans", "Garamond", "Star-Font", "Times"}},
      {"AR", {"Arial", "Arial Black", "Arial Bold", "Garamond", "Star-Font"}},
      {"-ar", {"Bold Sans", "Times"}},
      {"arial, -bold", {"Arial", "Arial Black"}},
      {"-bold;-black", {"Arial", "Garamond", "Star-Font", "Times"}},
      {"-", {"Star-Font"}},  // a lone "-" is looked for, not excluded
      {"times;garamond", {"Garamond", "Times"}},
      {" times", {}},  // one term is taken whole, blanks included
      {"times, ", {"Times"}},
  };
  for (const Case& c : cases) {
    m.SetFilter(c.filter);
    EXPECT_EQ(VisibleNames(m), c.visible) << c.filter;
  }
}

TEST_F(FontManagerTest, ClassSwitchesHideByClassAndAreNotConsultedWhenAllOn) {
  // name -> fixed width, font class, weight class
  const std::map<std::string, TFMFontRec> classes = [] {
    std::map<std::string, TFMFontRec> m;
    auto add = [&m](const char* name, bool fixed, int cls, int weight) {
      TFMFontRec r;
      r.FixedWidth = fixed;
      r.FontClass = cls;
      r.WeightClass = weight;
      m[name] = r;
    };
    // Among the three names containing "s", each class and each weight occurs once, so every class
    // or weight switch turned off hides exactly one of them. The name "mono" lacks an "s" and
    // stays out until the filter is cleared.
    add("mono", true, 1, 1);
    add("serif", false, 0, 0);
    add("sans", false, 1, 2);
    add("script", false, 2, 1);
    return m;
  }();
  int drawn = 0;
  TFontManager m;
  m.SetClassifier([&](TFMFontRec& r) {
    ++drawn;
    const TFMFontRec& c = classes.at(r.Name);
    r.FixedWidth = c.FixedWidth;
    r.FontClass = c.FontClass;
    r.WeightClass = c.WeightClass;
  });
  m.LoadFonts({"serif", "sans", "mono", "script"});
  m.SetFilter("s");
  // Loading and filtering by name have not called the classifier.
  EXPECT_EQ(drawn, 0);
  struct Case {
    bool flags[8];  // serif, sans, other, thin, average, thick, fixed, variable
    Names visible;
  };
  const Case cases[] = {
      {{true, true, true, true, true, true, false, true}, {"sans", "script", "serif"}},
      {{true, true, true, true, true, true, true, false}, {}},
      {{false, true, true, true, true, true, true, true}, {"sans", "script"}},
      {{true, false, true, true, true, true, true, true}, {"script", "serif"}},
      {{true, true, false, true, true, true, true, true}, {"sans", "serif"}},
      {{true, true, true, false, true, true, true, true}, {"sans", "script"}},
      {{true, true, true, true, false, true, true, true}, {"sans", "serif"}},
      {{true, true, true, true, true, false, true, true}, {"script", "serif"}},
  };
  for (const Case& c : cases) {
    const bool* f = c.flags;
    // All eight switches are set each time, so nothing carries over from the case before.
    m.SetShowFlags(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
    EXPECT_EQ(VisibleNames(m), c.visible);
  }
  m.SetFilter("");
  m.SetShowFlags(true, true, true, true, true, true, true, true);
  // With the filter empty, mono is hidden only by its fixed width.
  m.SetShowWidthFixedFonts(false);
  EXPECT_EQ(VisibleNames(m), (Names{"sans", "script", "serif"}));
  EXPECT_EQ(drawn, 4);  // each family drawn once, then remembered
}

TEST_F(FontManagerTest, VerticalVariantOnlyWithoutItsPlainTwin) {
  TFontManager m;
  m.SetClassifier([](TFMFontRec&) {});
  // "@Foo" comes before "Foo", so dropping it cannot depend on having met the plain name first.
  m.LoadFonts({"@Foo", "Foo", "@Bar", "Baz"});
  EXPECT_EQ(VisibleNames(m), (Names{"@Bar", "Baz", "Foo"}));
  EXPECT_EQ(m.FontCountAll(), 3);
  m.SetStyleVariants(true, true, false, true);
  // Three of the four variants are on for three families: 3 * 3 = 9.
  EXPECT_EQ(m.StyleFontCountVisible(), 9);
  m.SetVisibleSystemFonts(false);
  EXPECT_EQ(m.FontCountVisible(), 0);
  // Index 0 is now past the end and yields a record with an empty name.
  EXPECT_EQ(m.GetFontRec(0).Name, "");
}

TEST_F(FontManagerTest, DejaVuMonoIsFixedWidthAndDejaVuSansIsNot) {
  TFontManager m;
  m.LoadSystemFonts();
  m.SetFilter("dejavu sans");
  std::map<std::string, TFMFontRec> found;
  for (int i = 0; i < m.FontCountVisible(); ++i) {
    const TFMFontRec r = m.GetFontRec(i);
    found[r.Name] = r;
  }
  // Checked before the lookups below, because operator[] would insert a default record for a
  // missing name.
  ASSERT_TRUE(found.count("DejaVu Sans Mono"));
  ASSERT_TRUE(found.count("DejaVu Sans"));
  EXPECT_TRUE(found["DejaVu Sans Mono"].FixedWidth);
  EXPECT_FALSE(found["DejaVu Sans"].FixedWidth);
  EXPECT_EQ(found["DejaVu Sans"].FontClass, 1);
  // fontconfig's generic names are not families.
  m.SetFilter("");
  for (int i = 0; i < m.FontCountVisible(); ++i) EXPECT_NE(m.GetFontRec(i).Name, "Sans Serif");
}

}  // namespace
}  // namespace qb
