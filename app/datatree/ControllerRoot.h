#pragma once
// The controller root lives with the other own-file paths; the simulator uses it too.
#include "core/persist/ControllerRoot.h"
