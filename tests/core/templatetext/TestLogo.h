#pragma once
// A vector logo of any size for the reader tests (the record of
// tests/support/TestFonts.h), kept in a database under a name.
#include "core/graphics/logos/CLogo.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qx::test {

// The logo of that size read from its record into db under name; the logo.
inline CLogo* AddVectorLogo(CPerDatabase& db, const char* name, int width, int height)
{
    auto logo = std::make_unique<CLogo>(&db);
    const std::string text = VectorLogoRecord(width, height);
    CIStream in(text);
    logo->ReadBody(in);
    CLogo* raw = logo.get();
    EXPECT_TRUE(db.InsertEntry(logo.release(), "Logo", name));
    return raw;
}

}  // namespace qx::test
