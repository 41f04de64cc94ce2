#include "framework/qt/qt_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "texts/languages.h"

namespace qb {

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
