#include "core/mounttable.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace qb {

namespace {

// mountinfo escapes blank, tab, newline and backslash in paths as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && field.size() - i > 3 && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool Covers(std::string_view point, std::string_view path) {
  if (point == "/") return !path.empty() && path[0] == '/';
  return path.size() >= point.size() && path.compare(0, point.size(), point) == 0 &&
         (path.size() == point.size() || path[point.size()] == '/');
}

}  // namespace

TMountTable TMountTable::Current() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return FromMountInfo(text.str());
}

TMountTable TMountTable::FromMountInfo(std::string_view text) {
  TMountTable table;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // "id parent major:minor root mount-point ..."
    std::string_view fields[5];
    std::size_t n = 0;
    while (n < 5 && !line.empty()) {
      const std::size_t blank = line.find(' ');
      fields[n++] = line.substr(0, blank);
      line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    }
    if (n < 5) continue;
    const std::size_t colon = fields[2].find(':');
    if (colon == std::string_view::npos) continue;
    unsigned long major = 0, minor = 0;
    try {
      major = std::stoul(std::string(fields[2].substr(0, colon)));
      minor = std::stoul(std::string(fields[2].substr(colon + 1)));
    } catch (...) {
      continue;
    }
    table.Add(Unescape(fields[4]), static_cast<std::uint64_t>(makedev(major, minor)));
  }
  return table;
}

void TMountTable::Add(std::string point, std::uint64_t device) {
  while (point.size() > 1 && point.back() == '/') point.pop_back();
  mounts_.push_back({std::move(point), device});
}

std::uint64_t TMountTable::DeviceOf(std::string_view path) const {
  // The longest covering point wins; among equal ones the last mounted.
  const TMount* best = nullptr;
  for (const TMount& m : mounts_)
    if (Covers(m.Point, path) && (!best || m.Point.size() >= best->Point.size())) best = &m;
  return best ? best->Device : 0;
}

}  // namespace qb
