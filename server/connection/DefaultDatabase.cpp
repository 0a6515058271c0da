/*
 * Fills a database with a stroke font and a parameter set and stops at the first step that fails.
 * Each object stays in a unique_ptr until InsertEntry accepts it and is released only then, so a
 * refused object is destroyed here. A failure in the parameter set does not take the font out
 * again, so the caller must treat the database as incomplete.
 */
#include "server/connection/DefaultDatabase.h"

#include "core/graphics/fonts/BuiltinStrokeFont.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/model/CParameterSet.h"
#include "core/model/DeliveredParameterSet.h"
#include "core/persist/CPerDatabase.h"

#include <memory>
#include <string>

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
    // font is empty after release(), but the object is still needed for Touch() once both entries
    // are in.
    CCFont* stamped = font.get();
    if (!database.InsertEntry(font.get(), "Font", kDefaultFontName))
        return fail("The built-in stroke font could not be added to the database");
    font.release();
    // One index level: a set without levels marks nothing until a level is added.
    auto paper = std::make_unique<CParameterSet>(&database);
    if (!paper->SetParameterClass("CNdYAGParameter") || !paper->SetParameter(paper->NewParameter(), 1))
        return fail("The parameter set \"Paper\" could not be added to the database");
    // A plant's starting values, not the parameter class's (docs/model.md).
    for (const qx::model::DeliveredValue& v : qx::model::kDeliveredPaperLevel)
        if (!paper->SetAttribute(v.name, std::string(v.value).c_str()))
            return fail("The parameter set \"Paper\" could not take its delivered values");
    if (!database.InsertEntry(paper.get(), "PSet", "Paper"))
        return fail("The parameter set \"Paper\" could not be added to the database");
    paper.release();
    stamped->Touch();
    return true;
}

}  // namespace qx
