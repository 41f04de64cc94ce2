// The HTML panel driven by the mouse: hints and the hand cursor on hover,
// link clicks reaching the injected opener or OnLinkClick, and auto size in
// a layout.
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "controls/htmlpanel.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Drives a shown THTMLPanel with mouse events and checks what the user would get. A test sets
// markup, takes the link and hint areas the panel laid out from it, and aims at their centres, so
// it needs no knowledge of font widths. Clicked addresses go to an injected opener that collects
// them in a list instead of opening them, while numbered links arrive as the OnLinkClick signal.
// The sizing test uses panels of its own, and the painting test counts pixels in a rendered image.
class HtmlPanelTest : public test::GuiTest {
 protected:
  void SetUp() override {
    panel.resize(300, 80);
    // Set before any test can click, so addresses land in the list in click order.
    panel.SetOpener([this](const std::string& a) { opened.push_back(a); });
    panel.show();
  }
  // The middle of the area's rectangle: left 21, right 49, top 0, bottom 16 gives (35, 8).
  QPoint CentreOf(const HtmlArea& a) {
    return QPoint((a.rect.left + a.rect.right) / 2, (a.rect.top + a.rect.bottom) / 2);
  }
  THTMLPanel panel;
  std::vector<std::string> opened;
};

TEST_F(HtmlPanelTest, HoverShowsHintAndHandClickOpensCompletedAddress) {
  panel.SetURLAppendix("?from=qb");
  panel.SetURLAppendixForURLPart("EXAMPLE.org");
  panel.SetHTML("Read <hint=More words>this</hint> and <a=example.org/help>the help</a> now");
  // The counts are asserted because the areas are indexed below.
  ASSERT_EQ(panel.HintAreas().size(), 1u);
  ASSERT_EQ(panel.LinkAreas().size(), 1u);
  // On a real X server the pointer moves for real: the window must be there.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QTest::mouseMove(&panel, CentreOf(panel.HintAreas()[0]));
  // Hover results are waited for, since the move may reach the panel only after the event loop has
  // turned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.toolTip() == QStringLiteral("More words"); }, test::BudgetMs(5)));
  EXPECT_NE(panel.cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(&panel, CentreOf(panel.LinkAreas()[0]));
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.cursor().shape() == Qt::PointingHandCursor; }, test::BudgetMs(5)));
  // Leaving the hint must also clear its text, not just change the cursor.
  EXPECT_EQ(panel.toolTip(), QString());
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, CentreOf(panel.LinkAreas()[0]));
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.org/help?from=qb"});
  // Beside the link: nothing opens, the cursor is the default again.
  QTest::mouseMove(&panel, QPoint(2, 60));
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.cursor().shape() == Qt::ArrowCursor; }, test::BudgetMs(5)));
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 60));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HtmlPanelTest, LinkNumbersFireOnLinkClickAndOpenNothing) {
  QSignalSpy clicks(&panel, &THTMLPanel::OnLinkClick);
  // The three links take three paths: "link: 12 " is trimmed and emitted as 12, "link:x" has no
  // number and does nothing at all, and the last goes to the opener.
  panel.SetHTML("<a=link: 12 >twelve</a> <a=link:x>none</a> <a=https://host/x>host</a>");
  ASSERT_EQ(panel.LinkAreas().size(), 3u);
  for (const HtmlArea& a : panel.LinkAreas()) QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, CentreOf(a));
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks[0][0].toInt(), 12);
  EXPECT_EQ(opened, std::vector<std::string>{"https://host/x"});
  // The right button opens nothing.
  QTest::mouseClick(&panel, Qt::RightButton, Qt::NoModifier, CentreOf(panel.LinkAreas()[2]));
  EXPECT_EQ(opened.size(), 1u);
}

// Kept on purpose: addresses with a scheme open as written, bare ones are
// completed with https (see LinkTargets in the layout tests).
TEST_F(HtmlPanelTest, ClickedAddressesKeepTheirSchemeAndBareOnesGetHttps) {
  panel.SetHTML("<a=https://example.org>one</a> <a=http://example.org/x>two</a> <a=www.example.org>three</a> "
                "<a=example.org/y>four</a>");
  ASSERT_EQ(panel.LinkAreas().size(), 4u);
  for (const HtmlArea& a : panel.LinkAreas()) QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, CentreOf(a));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org", "http://example.org/x",
                                               "https://www.example.org", "https://www.example.org/y"}));
}

TEST_F(HtmlPanelTest, OverlappingAreasFirstLinkWinsLastHintWins) {
  // The setx=0 moves the writing position back to the left edge, so the second hint and link are
  // laid over the first and one point lies in both pairs.
  panel.SetHTML(
      "<hint=first><a=one.org/a>aaaaaa</a></hint><setx=0><hint=second><a=two.org/b>bbbbbb</a></hint>");
  ASSERT_EQ(panel.LinkAreas().size(), 2u);
  const QPoint p(5, 5);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  QTest::mouseMove(&panel, p);
  EXPECT_TRUE(QTest::qWaitFor([&] { return panel.toolTip() == QStringLiteral("second"); }, test::BudgetMs(5)))
      << panel.toolTip().toStdString();
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, p);
  // The click goes to the link that came first, although the hint shown at the same point is the
  // later one.
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.one.org/a"});
}

TEST_F(HtmlPanelTest, AutoCreatedLinksAreClickable) {
  panel.SetAutoCreateLinks(true);
  panel.SetAutoCreateLineBreaks(true);
  panel.SetHTML("Visit example.org/news now.\r\nThanks");
  // HTML() returns the rewritten markup, not the text passed in. The full stop stays outside the
  // link, and the CR LF has become a paragraph tag.
  EXPECT_EQ(panel.HTML(), "Visit <a=example.org/news>example.org/news</a> now.<p>Thanks");
  ASSERT_EQ(panel.LinkAreas().size(), 1u);
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, CentreOf(panel.LinkAreas()[0]));
  EXPECT_EQ(opened, std::vector<std::string>{"https://www.example.org/news"});
}

TEST_F(HtmlPanelTest, MirroredPanelHitsTheMirroredArea) {
  panel.setLayoutDirection(Qt::RightToLeft);
  panel.SetHTML("<a=link:7>seven</a>");
  QSignalSpy clicks(&panel, &THTMLPanel::OnLinkClick);
  // This point would hit the link in a left-to-right panel. Mirrored, the text starts at the right
  // edge, so the point 5 px from that side hits instead.
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(clicks.count(), 0);
  QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel.width() - 5, 5));
  EXPECT_EQ(clicks.count(), 1);
}

TEST_F(HtmlPanelTest, AutoSizedPanelGrowsTallerWhenNarrower) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* auto_panel = new THTMLPanel;
  auto_panel->SetAutoSize(true);
  auto_panel->SetHTML("Many words that wrap onto several lines when the panel becomes narrow enough to need it.");
  // The layout hands the panel to the window, which deletes it.
  layout->addWidget(auto_panel);
  // The stretch takes the spare height, so the panel is not pulled taller than it asks for.
  layout->addStretch();
  window.resize(600, 300);
  window.show();
  // The layout is applied while events are processed; the height read next would otherwise be
  // stale. The same holds after the second resize.
  QApplication::processEvents();
  const int wideHeight = auto_panel->height();
  window.resize(150, 300);
  QApplication::processEvents();
  EXPECT_GT(auto_panel->height(), wideHeight);
  EXPECT_EQ(auto_panel->height(), auto_panel->heightForWidth(auto_panel->width()));
  // Without a layout the panel sizes itself.
  THTMLPanel alone;
  // Starts at 10 px, so a height that fits three lines can only come from the automatic sizing.
  alone.resize(600, 10);
  alone.SetAutoSize(true);
  alone.SetHTML("a<br>b<br>c");
  EXPECT_EQ(alone.height(), alone.ContentHeight());
  EXPECT_GT(alone.height(), 40);
}

TEST_F(HtmlPanelTest, PaintingDrawsTextAndPicture) {
  // A white ground keeps the background out of both counts below.
  panel.SetColor(clWhite);
  panel.SetHTML("<b>Bold</b> <col=ff0000>red</col> <img=html_info>");
  const QImage img = test::Render(panel);
  int red = 0, dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // The limits leave room for smoothed glyph edges. Pure red has a qGray of 255 * 11 / 32 =
      // 87, above 64, so red text does not count as dark.
      if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
      if (qGray(c.rgb()) < 64) ++dark;
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(dark, 10);
}

}  // namespace
}  // namespace qb
