// The colour type and the no-value marker live in core, so that the
// window-independent libraries (the file list's export options) share them.
#pragma once

#include "core/uitypes.h"
