// The status strip under a list: its line and bar fill its width, the line
// wraps, and a new text lays out the window only when the line's height
// changes (several texts a second while reading).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "controls/statusstrip.h"
#include "tests/support/gui.h"
#include "tests/support/test_support.h"

namespace qb {
namespace {

// Counts the window's layout requests.
class LayoutRequests : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return QObject::eventFilter(watched, event);
  }
};

class StatusStripTest : public test::GuiTest {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    above = new QWidget;
    above->setMinimumHeight(100);
    layout->addWidget(above, 1);
    strip = new TStatusStrip;
    layout->addWidget(strip);
    window->resize(300, 240);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), test::BudgetMs(10)));
    window->installEventFilter(&requests);
  }
  // Pending layout work done, as the event loop does it.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void SetText(const QString& text) {
    strip->Label()->setText(text);
    Settle();
  }
  // The line and the bar as the strip places them.
  void ExpectPlaced() const {
    EXPECT_EQ(strip->Label()->geometry().width(), strip->width());
    EXPECT_EQ(strip->Label()->height(), strip->Label()->heightForWidth(strip->width()));
    EXPECT_GT(strip->Bar()->geometry().top(), strip->Label()->geometry().bottom());
    EXPECT_LE(strip->Bar()->geometry().bottom(), strip->height() - 1);
    EXPECT_EQ(strip->Bar()->width(), strip->width());
    EXPECT_EQ(strip->geometry().bottom() + 1 + window->layout()->contentsMargins().bottom(), window->height());
  }

  std::unique_ptr<QWidget> window;
  QWidget* above = nullptr;
  TStatusStrip* strip = nullptr;
  LayoutRequests requests;
};

TEST_F(StatusStripTest, ANewTextLaysOutTheWindowOnlyWhenTheLineChangesHeight) {
  const QString shortText = "Reading: MD5 (1/10) - 10.00 %";
  const QString longText = QString("Reading: MD5 (1/10), Audio (2/10), Images (3/10), Documents (4/10), ") +
                           "Videos (5/10), Text (6/10) - 35.00 %";
  SetText(shortText);
  const int oneLine = strip->height();
  ExpectPlaced();
  const struct {
    const char* name;
    QString text;
    bool relaidOut;
  } cases[] = {
      {"another text of one line", "Reading: MD5 (2/10) - 20.00 %", false},
      {"a text that wraps", longText, true},
      {"another text that wraps as much", QString(longText).replace("35.00", "36.00"), false},
      {"one line again", shortText, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    requests.count = 0;
    SetText(c.text);
    EXPECT_EQ(requests.count > 0, c.relaidOut) << requests.count << " layout requests of the window";
    EXPECT_EQ(strip->Label()->text(), c.text);
    ExpectPlaced();
    if (c.relaidOut && c.text == longText) {
      EXPECT_GT(strip->height(), oneLine);
    }
  }
  EXPECT_EQ(strip->height(), oneLine);
  // A narrower window wraps the line there too.
  SetText(longText);
  const int wide = strip->height();
  window->resize(160, 300);
  Settle();
  EXPECT_GT(strip->height(), wide);
  ExpectPlaced();
}

}  // namespace
}  // namespace qb
