#include "framework/qt/qt_translations.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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

}  // namespace
}  // namespace qb
