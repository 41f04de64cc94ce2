// Qt's own texts (the file, print and message dialogs, the standard
// buttons) in the program's language.
#pragma once

#include <QString>

namespace qb {

// Name of Qt's "qtbase" catalogue file for a language number
// ("qtbase_de.qm", "qtbase_pt_BR.qm"); empty for English, whose texts are
// Qt's own, and for numbers outside 0-13.
QString QtCatalogueFileName(int language);

// Makes Qt's texts those of the language: installs Qt's catalogue for it
// in place of the one before, or none for English and for a language Qt
// has no catalogue for (Qt's English texts, no message). Open Qt windows
// are told (QEvent::LanguageChange). A second call for the same language
// does nothing. Qt's own dialogs shown from then on read in the language's
// direction (Arabic right to left), while the application's direction
// stays as it started. Returns whether a catalogue is in use.
bool UseQtTexts(int language);

}  // namespace qb
