// Qt's own text as its catalogue file holds it, read apart from the program.
#pragma once

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace qb::test {

// The path of one of Qt's catalogue files ("qtbase_de.qm").
inline QString QtCataloguePath(const QString& fileName) {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') + fileName;
}

// The catalogue's translation of source in context; the source itself (Qt's
// English) for an empty file name or a catalogue without it.
inline QString QtCatalogueText(const QString& fileName, const char* context, const char* source) {
  QTranslator reference;
  if (!fileName.isEmpty() && reference.load(QtCataloguePath(fileName))) {
    const QString text = reference.translate(context, source);
    if (!text.isEmpty()) return text;
  }
  return QString::fromLatin1(source);
}

}  // namespace qb::test
