#include "core/graphics/internal/Shared.h"
#include "core/graphics/fonts/internal/Cells.h"
#include <core/barcode/CBarcode.h>
