#include "tests/server/databasecontrol/DatabaseControlFixture.h"

#include <gtest/gtest.h>
