// libTapsolin.so is made of the keyboard library as a whole; this file only gives the
// shared library a source of its own.
#include "controls/keyboard/Tapsolin.h"
