// libquorvantixcom.so is made of the engine library as a whole; this file only gives the
// shared library a source of its own.
#include "client/engine/AutomationError.h"
