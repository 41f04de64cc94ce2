// An Arabic dialog is mirrored: after FlipControlForLanguage the OK and
// Cancel buttons swap sides and the page label (text 617, filled) follows
// the right-to-left direction. Set QB_RTL_SCREENSHOT to a PNG path to keep a
// picture of the dialog for a reader to check the reading order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QString>
#include <QVBoxLayout>

#include <cstdlib>
#include <string>

#include "tests/support/test_support.h"
#include "core/qtstrings.h"
#include "texts/languages.h"
#include "texts/placeholders.h"
#include "texts/qt/flip_control.h"
#include "texts/text_table.h"

#include "tests/support/lsan_fontconfig.h"

namespace qb {
namespace {

class RtlDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "rtl_dialog_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  void TearDown() override { LoadLanguage(kLangEN); }
};

struct Dialog {
  QDialog window;
  QLabel* label = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;

  Dialog() {
    auto* column = new QVBoxLayout(&window);
    label = new QLabel(ToQString(FillPlaceholders(SprText(617), {{"<X>", "1"}, {"<Y>", "3"}})));
    column->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = new QPushButton(ToQString(SprText(188)));
    cancel = new QPushButton(ToQString(SprText(196)));
    row->addWidget(ok);
    row->addWidget(cancel);
    column->addLayout(row);
    window.resize(360, 110);
  }
  void Settle() {
    window.layout()->activate();
    QApplication::processEvents();
  }
};

TEST_F(RtlDialogTest, ArabicMirrorsTheButtonsAndBackAgain) {
  LoadLanguage(kLangAR);
  Dialog d;
  d.window.show();
  d.Settle();
  // Left to right: the buttons sit at the right edge, OK before Cancel.
  ASSERT_LT(d.ok->x(), d.cancel->x());
  ASSERT_GT(d.ok->x(), d.window.width() / 2);

  EXPECT_TRUE(FlipControlForLanguage(&d.window, kLangAR));
  d.Settle();
  EXPECT_GT(d.ok->x(), d.cancel->x()) << "OK and Cancel did not swap sides";
  EXPECT_LT(d.cancel->x() + d.cancel->width(), d.window.width() / 2)
      << "the buttons did not move to the left edge";
  EXPECT_EQ(d.label->layoutDirection(), Qt::RightToLeft);
  // The label's leading edge is its right edge now.
  EXPECT_TRUE(QStyle::visualAlignment(d.label->layoutDirection(), d.label->alignment()) &
              Qt::AlignRight);
  EXPECT_EQ(d.label->text(), QString::fromUtf8("3 من 1 الصفحة"));

  const QPixmap shot = d.window.grab();
  ASSERT_FALSE(shot.isNull());
  test::TempDir dir;
  const char* keep = std::getenv("QB_RTL_SCREENSHOT");
  const std::string path = keep && *keep ? std::string(keep) : dir.file("rtl_dialog.png");
  EXPECT_TRUE(shot.save(ToQString(path), "PNG")) << path;

  EXPECT_TRUE(FlipControlForLanguage(&d.window, kLangEN));
  d.Settle();
  EXPECT_LT(d.ok->x(), d.cancel->x());
}

}  // namespace
}  // namespace qb
