#include "server/connection/DefaultDatabase.h"

#include "core/graphics/fonts/BuiltinStrokeFont.h"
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
    std::string why;
    std::unique_ptr<CCFont> font = MakeBuiltinStrokeFont(&database, &why);
    if (!font) {
        if (error)
            *error = "The built-in stroke font could not be made: " + why;
        return false;
    }
    CCFont* stamped = font.get();
    if (!database.InsertEntry(font.get(), "Font", kDefaultFontName))
        return fail("The built-in stroke font could not be added to the database");
    font.release();
    auto paper = std::make_unique<CParameterSet>(&database);
    if (!paper->SetParameterClass("CNdYAGParameter") || !database.InsertEntry(paper.get(), "PSet", "Paper"))
        return fail("The parameter set \"Paper\" could not be added to the database");
    paper.release();
    stamped->Touch();
    return true;
}

}  // namespace qx
