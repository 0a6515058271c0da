#include "core/barcode/matrix/internal/IDMatrixGrid.h"
#include "core/persist/internal/VectorAlloc.h"
