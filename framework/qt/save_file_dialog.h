// The save dialog of every output file, the overwrite question and the
// checked deletion. The question never deletes: writers replace their
// target through the safe writer (core/safewrite.h) only once the new file
// is complete, so a failed write keeps the old file.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QFileDialog;
class QWidget;

namespace qb {

// The dialog ShowSaveFileDialog shows, built but not shown: non-native,
// save mode, no own overwrite prompt, detail view. An empty title or
// filter caption takes GetSaveAsTitle / the file type's plural caption.
std::unique_ptr<QFileDialog> MakeSaveFileDialog(const std::string& fileName, const std::string& extension,
                                                const std::string& folder, const std::string& title,
                                                const std::string& filterCaption, QWidget* parent = nullptr);

// The chosen path, or kNoValueMarker (controls/types.h) for cancel, an
// empty name or a declined overwrite (asked for every format).
std::string ShowSaveFileDialog(const std::string& fileName, const std::string& extension,
                               const std::string& folder, bool askOverwrite, const std::string& title = {},
                               const std::string& filterCaption = {}, QWidget* parent = nullptr);

// True when nothing exists at the path or the user answers Yes; the file
// stays where it is either way.
bool ConfirmOverwrite(const std::string& path);
// Deletes the file; false and an error box naming it when it is still there.
bool DeleteFileChecked(const std::string& path);

}  // namespace qb
