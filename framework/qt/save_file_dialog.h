// The save dialog of every output file, the overwrite question and the
// checked deletion. The question never deletes: writers replace their
// target through the safe writer (core/safewrite.h) only once the new file
// is complete, so a failed write keeps the old file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "controls/filedialog.h"

class QWidget;

namespace qb {

// The dialog ShowSaveFileDialog shows, built but not shown: the program's
// own (controls/filedialog.h) in save mode, listing folder, the extension
// added to a name without one, no overwrite question set. An empty title
// or filter caption takes GetSaveAsTitle / the file type's plural caption.
std::unique_ptr<TFileDialog> MakeSaveFileDialog(const std::string& fileName, const std::string& extension,
                                                const std::string& folder, const std::string& title,
                                                const std::string& filterCaption, QWidget* parent = nullptr);

// The chosen path, or kNoValueMarker (controls/types.h) for cancel. With
// askOverwrite a target seen to exist is asked about (every format); No
// keeps the dialog open for another name.
std::string ShowSaveFileDialog(const std::string& fileName, const std::string& extension,
                               const std::string& folder, bool askOverwrite, const std::string& title = {},
                               const std::string& filterCaption = {}, QWidget* parent = nullptr);

// True when nothing exists at the path or the user answers Yes; the file
// stays where it is either way. Whether it exists is asked with AwaitFs:
// a wait the user cancelled is false (neither "there" nor "not there").
bool ConfirmOverwrite(const std::string& path);
// Deletes the file (on a worker, AwaitFs); false and an error box naming it
// when it is still there, false without one when the user cancelled the wait.
bool DeleteFileChecked(const std::string& path);

}  // namespace qb
