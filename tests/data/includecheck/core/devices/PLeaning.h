#pragma once
#include "core/geometry/CTransMatrix.h"
#  include  "core/orders/COrder.h"
