// The HTML export writes colours with its own three lines (the file list
// cannot link the controls); both forms must agree.
#include <gtest/gtest.h>

#include "controls/hexcolor.h"
#include "filelist/export/htmlexport.h"

namespace qb {
namespace {

TEST(HtmlColor, AgreesWithTheControlsForm) {
  for (TColor c : {clBlack, clWhite, TColor{255}, TColor{0x123456}, RGBToColor(1, 2, 254),
                   RGBToColor(0xAB, 0xCD, 0xEF), clDefault, clNone})
    EXPECT_EQ(HtmlHexColor(c), ColorToHexColor(c)) << c;
}

}  // namespace
}  // namespace qb
