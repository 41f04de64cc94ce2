// The font routines with the pinned real fonts: the wiring to Qt's metrics
// and font list.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>

#include <sstream>

#include "controls/fontmeasurer.h"
#include "controls/textfit.h"
#include "controls/types.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

class FontFunctionsTest : public test::GuiTest {
 protected:
  // Height in pixels of a family at a point size. The image's 3780 dots per metre are about 96 dpi
  // (3780 x 0.0254 = 96.01), so the result does not hang on the screen's resolution.
  static int HeightAt(int size, const char* family = "DejaVu Sans") {
    QImage img(1, 1, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    QFont f(QString::fromLatin1(family));
    f.setPointSize(size);
    return QFontMetrics(f, &img).height();
  }
};

TEST_F(FontFunctionsTest, FontSizeIsTheSmallestReachingTheHeight) {
  for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono"}) {
    // Targets on a height, one below and one above it cover both an exact hit and the step to the
    // next size.
    for (int target : {HeightAt(12, family), HeightAt(12, family) - 1, HeightAt(20, family) + 1,
                       HeightAt(7, family), HeightAt(150, family) + 1, HeightAt(400, family)}) {
      const int size = GetFontSizeForHeight(family, target);
      EXPECT_GE(HeightAt(size, family), target) << family;
      // Together with the check before it this proves the smallest size: it reaches the target and
      // one point less does not.
      EXPECT_LT(HeightAt(size - 1, family), target) << family << ": size " << size << " for " << target << " px";
    }
  }
  EXPECT_EQ(GetFontSizeForHeight("DejaVu Sans", 1), 1);
  EXPECT_EQ(GetFontSizeForHeight("DejaVu Sans", -5), 1);
}

TEST_F(FontFunctionsTest, TextWidthFollowsTheFontGiven) {
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPointSize(8);
  QFont big = small;
  big.setPointSize(24);
  const int w8 = GetTextWidthForFontSize(small, "Wide text");
  const int w24 = GetTextWidthForFontSize(big, "Wide text");
  EXPECT_GT(w8, 0);
  // 24 points is three times 8, but advances are rounded per size, hence the tolerance of a
  // quarter of the small width.
  EXPECT_NEAR(w24, 3 * w8, w8 / 4);
  EXPECT_EQ(FontMeasurer(big).TextWidth(""), 0);
}

TEST_F(FontFunctionsTest, AnInstalledMonospaceFontIsFoundAndUsable) {
  const std::string name = GetMonospaceFontName(kNoValueMarker);
  ASSERT_FALSE(IsNoValue(name));
  QFont f(QString::fromStdString(name));
  // QFontInfo describes the font Qt really matched, so a proportional substitute for a missing
  // name would fail here.
  EXPECT_TRUE(QFontInfo(f).fixedPitch()) << name;
}

// What fontconfig lists is what Qt sees on the offscreen platform.
TEST_F(FontFunctionsTest, FontconfigFamiliesAreQtFamilies) {
  QB_REQUIRE_TOOL("fc-list");
  std::istringstream lines(test::RunCommand("fc-list : family"));
  const QStringList families = QFontDatabase::families();
  std::string line;
  int dejavu = 0;
  while (std::getline(lines, line)) {
    // fc-list separates a family's alternative names by commas; the first one is compared.
    const std::string first = line.substr(0, line.find(','));
    if (first.rfind("DejaVu", 0) != 0) continue;
    ++dejavu;
    EXPECT_TRUE(families.contains(QString::fromStdString(first))) << first;
  }
  // Without this the test would pass when no line matched.
  EXPECT_GT(dejavu, 0);
}

}  // namespace
}  // namespace qb
