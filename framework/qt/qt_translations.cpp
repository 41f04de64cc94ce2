#include "framework/qt/qt_translations.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

#include "texts/languages.h"

namespace qb {

namespace {

// Qt's own dialogs (file, message, print, colour, font, input) are windows
// the program does not build, so its mirroring never reaches them, and the
// application's direction stays pinned (see UseQtTexts). They take the
// language's direction as they are first polished, before they show; a
// dialog whose direction was set explicitly keeps it.
class TQtDialogDirection : public QObject {
 public:
  Qt::LayoutDirection Direction = Qt::LeftToRight;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Polish) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow() || dialog->testAttribute(Qt::WA_SetLayoutDirection)) return false;
    static const char* const kQtDialogs[] = {"QMessageBox",  "QFileDialog",       "QColorDialog",
                                             "QFontDialog",  "QInputDialog",      "QProgressDialog",
                                             "QErrorMessage", "QAbstractPrintDialog", "QPageSetupDialog",
                                             "QPrintPreviewDialog"};
    for (const char* name : kQtDialogs) {
      if (dialog->inherits(name)) {
        dialog->setLayoutDirection(Direction);
        break;
      }
    }
    return false;
  }
};

void FollowLanguageInQtDialogs(int language) {
  static QPointer<TQtDialogDirection> filter;
  if (!filter) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    filter = new TQtDialogDirection;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
  }
  filter->Direction = IsRightToLeftLanguage(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace

QString QtCatalogueFileName(int language) {
  // Qt names its catalogues by locale; the program's codes differ for
  // Brazilian Portuguese and Simplified Chinese.
  switch (language) {
    case kLangEN: return {};
    case kLangPTBR: return QStringLiteral("qtbase_pt_BR.qm");
    case kLangZHSIMP: return QStringLiteral("qtbase_zh_CN.qm");
    default: break;
  }
  if (language < 0 || language >= kLanguageCount) return {};
  return QStringLiteral("qtbase_") + QString::fromStdString(GetLanguageISOCode(language, false)) +
         QStringLiteral(".qm");
}

bool UseQtTexts(int language) {
  static std::unique_ptr<QTranslator> installed;
  static int current = kLangEN;
  static bool directionKept = false;
  FollowLanguageInQtDialogs(language);
  if (language == current) return installed != nullptr;
  current = language;
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const QString name = QtCatalogueFileName(language);
  if (name.isEmpty()) return false;
  const QString path = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + name;
  if (!QFileInfo::exists(path)) return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(path)) return false;
  // A catalogue names its language's reading direction, which the
  // application would then give every window; the program mirrors the
  // windows it flips itself (the main window and its menus, the settings
  // window), so the application keeps the direction it started with.
  if (!directionKept && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setLayoutDirection(QGuiApplication::layoutDirection());
    directionKept = true;
  }
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

}  // namespace qb
