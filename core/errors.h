// Typed errors that core routines raise to their callers.
#pragma once

#include <stdexcept>

namespace qb {

// An existing file that cannot be opened, read or written.
class FileError : public std::runtime_error { public: using std::runtime_error::runtime_error; };

}  // namespace qb
