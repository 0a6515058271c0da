#pragma once
#include "core/graphics/geometry/CTransMatrix.h"
#  include  "core/orders/COrder.h"
