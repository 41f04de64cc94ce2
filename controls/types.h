// The colour type, the alignment and the no-value marker live in core, so
// that the window-independent libraries (the file list) share them.
#pragma once

#include "core/uitypes.h"
