#include "server/connection/DefaultDatabase.h"

#include "core/graphics/fonts/BuiltInFont.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"

#include <memory>

namespace qx {

bool FillDefaultDatabase(CPerDatabase& database, std::string* error)
{
    auto fail = [error](const char* text) {
        if (error)
            *error = text;
        return false;
    };
    std::unique_ptr<CCFont> font = MakeBuiltInFont(database);
    CCFont* stamped = font.get();
    if (!database.InsertEntry(font.get(), "Font", kDefaultFontName))
        return fail("The built-in stroke font could not be added to the database");
    font.release();
    // One index level: a set without levels marks nothing until a level is added.
    auto paper = std::make_unique<CParameterSet>(&database);
    if (!paper->SetParameterClass("CNdYAGParameter") || !paper->SetParameter(paper->NewParameter(), 1) ||
        !database.InsertEntry(paper.get(), "PSet", "Paper"))
        return fail("The parameter set \"Paper\" could not be added to the database");
    paper.release();
    stamped->Touch();
    return true;
}

}  // namespace qx
