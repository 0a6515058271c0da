#include "core/orders/COrder.h"
#include "core/orders/internal/OrderText.h"
// #include "core/barcode/internal/Commented.h" is no include
#include "core/graphics/fields/internal/FieldGlyphs.h"
