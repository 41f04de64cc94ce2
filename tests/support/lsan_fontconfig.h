// Fontconfig keeps its font cache until exit; that is not ours to free.
// Weak: every file of a test program may include this header; once per
// unit, so files compiled together include it rather than define it.
#pragma once

extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
