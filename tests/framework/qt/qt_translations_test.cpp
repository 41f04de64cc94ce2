#include "framework/qt/qt_translations.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>

#include "tests/support/gui.h"
#include "tests/support/qt_catalogue.h"
#include "tests/support/test_support.h"
#include "texts/languages.h"

namespace qb {
namespace {

class QtTexts : public test::GuiTest {
 protected:
  void TearDown() override { UseQtTexts(kLangEN); }
};

QString QtTextOf(int language, const char* context, const char* source) {
  return test::QtCatalogueText(QtCatalogueFileName(language), context, source);
}

QString FileNameLabel(const QFileDialog& dialog) {
  const auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
  return label ? label->text() : QStringLiteral("<no label>");
}

std::unique_ptr<QFileDialog> BareSaveDialog() {
  auto dialog = std::make_unique<QFileDialog>();
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  return dialog;
}

// Every language of the program, through a switch from the one before
// (German first, so that each later language must replace a catalogue):
// a save dialog made afterwards and one already made show Qt's texts of
// that language; English and Serbian, which Qt has no catalogue for, show
// Qt's English. The application keeps its direction: Arabic mirrors the
// windows the program flips, not every window.
TEST_F(QtTexts, EveryLanguageGetsQtsOwnTexts) {
  QB_REQUIRE(QFileInfo::exists(test::QtCataloguePath(QtCatalogueFileName(kLangDE))), "Qt's catalogues (package qt6-translations-l10n)");
  for (int language : {kLangDE, kLangAR, kLangDA, kLangPTBR, kLangES, kLangZHSIMP, kLangFR, kLangRU, kLangNL,
                       kLangIT, kLangJA, kLangSR, kLangPL, kLangEN}) {
    SCOPED_TRACE(language);
    const bool hasCatalogue = language != kLangEN && language != kLangSR;
    auto open = BareSaveDialog();
    EXPECT_EQ(UseQtTexts(language), hasCatalogue);
    const QString fileName = QtTextOf(language, "QFileDialog", "File &name:");
    if (hasCatalogue) {
      EXPECT_NE(fileName.toStdString(), "File &name:");
    }
    EXPECT_EQ(FileNameLabel(*BareSaveDialog()).toStdString(), fileName.toStdString());
    QCoreApplication::processEvents();  // the open one is told through the event loop
    EXPECT_EQ(FileNameLabel(*open).toStdString(), fileName.toStdString());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().toStdString(),
              QtTextOf(language, "QPlatformTheme", "Cancel").toStdString());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    // A second call keeps what is there.
    EXPECT_EQ(UseQtTexts(language), hasCatalogue);
    EXPECT_EQ(FileNameLabel(*BareSaveDialog()).toStdString(), fileName.toStdString());
  }
}


// The middle of what is drawn inside rect of the widget's picture (pixels
// far from the picture's most common colour), in the widget's coordinates;
// -1 for nothing drawn.
int InkCentreX(QWidget& window, QRect rect) {
  const QImage image = window.grab().toImage();
  const qreal scale = image.width() / static_cast<qreal>(window.width());
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, background = colour;
  int left = -1, right = -1;
  const QRect r(QPoint(qRound(rect.left() * scale), qRound(rect.top() * scale)),
                QPoint(qRound(rect.right() * scale), qRound(rect.bottom() * scale)));
  for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x)
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
              std::abs(qBlue(p) - qBlue(background)) > 200) {
        if (left < 0) left = x;
        right = x;
        break;
      }
    }
  return left < 0 ? -1 : qRound((left + right) / 2.0 / scale);
}

QRect InWindow(const QWidget& child) { return QRect(child.mapTo(child.window(), QPoint(0, 0)), child.size()); }

// Qt's own dialogs read in the language's direction, as drawn: in Arabic
// the message box's icon is drawn right of its text and the save dialog's
// file name label right of its field; in German and English the other way
// round. A dialog whose direction the program set keeps it, and the
// application keeps its own.
TEST_F(QtTexts, QtsOwnDialogsReadInTheLanguagesDirection) {
  for (int language : {kLangAR, kLangDE, kLangAR, kLangEN}) {
    SCOPED_TRACE(language);
    UseQtTexts(language);
    const bool rtl = language == kLangAR;
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;

    QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("Some words of a message"),
                    QMessageBox::Cancel);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.layoutDirection(), direction);
    auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(icon && text);
    const int iconInk = InkCentreX(box, InWindow(*icon)), textInk = InkCentreX(box, InWindow(*text));
    ASSERT_GE(iconInk, 0);
    ASSERT_GE(textInk, 0);
    EXPECT_EQ(iconInk > textInk, rtl) << iconInk << " " << textInk;

    auto save = BareSaveDialog();
    save->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(save.get()));
    EXPECT_EQ(save->layoutDirection(), direction);
    auto* label = save->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    auto* edit = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(label && edit);
    const int labelInk = InkCentreX(*save, InWindow(*label));
    ASSERT_GE(labelInk, 0);
    EXPECT_EQ(labelInk > InWindow(*edit).center().x(), rtl) << labelInk;

    QMessageBox own(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Cancel);
    own.setLayoutDirection(Qt::LeftToRight);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    EXPECT_EQ(own.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  }
}

}  // namespace
}  // namespace qb
