// Captions of the save dialog from a file extension ("PNG-Images",
// "XLSX-Files", "Text Files"), read from the text table.
#pragma once

#include <string>
#include <string_view>

namespace qb {

// "File"/"Files" by type, with the upper-case extension and "-" in front
// for every type but text.
std::string GetFileTypeCaption(std::string_view extension, bool plural);
// "Save as " + the singular caption.
std::string GetSaveAsTitle(std::string_view extension);
// The plural caption + " (*.ext)|*.ext", the extension in lower case.
std::string GetSaveDialogFilter(std::string_view extension);

}  // namespace qb
