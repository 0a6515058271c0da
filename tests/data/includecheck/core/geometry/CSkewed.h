#pragma once
#include "core/persist/Angles.h"
#include <vector>
#include "core/orders/COrder.h"
