// The program's version: the release number of the build and the build
// date, the one source of "quillbox --version", the program object and the
// information dialog's licence tab.
#pragma once

#include <string>

namespace qb {

// "0.1.0", the project's release number.
std::string QuillboxRelease();
// "yyyy/mm/dd", the day the build was configured (SOURCE_DATE_EPOCH when set).
std::string QuillboxBuildDate();
// What "--version" prints after the name and the licence tab after
// "Version ": the release and the build-date version, "0.1.0 (26.12.13)".
std::string QuillboxVersionText();

}  // namespace qb
