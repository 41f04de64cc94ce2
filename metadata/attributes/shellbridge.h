// The shell services the attribute reader asks for, in one place: the
// address of an internet shortcut, the target of a shell link and the star
// rating of a file. Each never throws; a failure gives the empty text or 0.
#pragma once

#include <cstdint>
#include <string>

namespace qb::attributes {

std::string InternetShortcutURL(const std::string& path);
std::string ShellLinkTarget(const std::string& path);
// 0 to 5 stars.
std::int32_t ShellRatingStars(const std::string& path);

}  // namespace qb::attributes
