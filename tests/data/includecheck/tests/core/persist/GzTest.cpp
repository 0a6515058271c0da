#include "core/persist/internal/GzFile.h"
#include "app/datatree/ControllerTree.h"
