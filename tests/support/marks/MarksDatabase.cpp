/*
 * Fills a database with the fixed font, logos and parameter set that template texts are built
 * against, and keeps one such database for the whole process. MarksDatabase makes it on first use
 * through AddMarksObjects, which stops at the first object refused and leaves those already
 * inserted in place.
 */
#include "tests/support/marks/MarksDatabase.h"

#include <memory>
#include <string>

#include "core/graphics/fonts/BuiltinStrokeFont.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/logos/CLogo.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace qx::test {

namespace marks_database_detail {

// An entry already under this name counts as success, whatever its size. A new logo belongs to the
// database only once InsertEntry succeeds; until then the unique_ptr frees it.
bool AddLogo(CPerDatabase& database, const char* name, int width, int height)
{
    if (database.GetEntry("Logo", name) != nullptr)
        return true;
    const std::string record = VectorLogoRecord(width, height);
    auto logo = std::make_unique<CLogo>(&database);
    CIStream in(record);
    logo->ReadBody(in);
    if (!database.InsertEntry(logo.get(), "Logo", name))
        return false;
    (void)logo.release();
    return true;
}

}  // namespace marks_database_detail

bool AddMarksObjects(CPerDatabase& database)
{
    using namespace marks_database_detail;
    if (database.GetEntry("Font", qx::kBuiltInFontName) != nullptr)
        database.EraseEntry("Font", qx::kBuiltInFontName);
    std::unique_ptr<CCFont> font = qx::MakeBuiltinStrokeFont(&database);
    if (!font || !database.InsertEntry(font.get(), "Font", qx::kBuiltInFontName))
        return false;
    (void)font.release();
    if (!AddLogo(database, "lg", 2000, 1000) || !AddLogo(database, "LOGO1", 3000, 1200))
        return false;
    // Null when "P1" is missing and also when the entry is of another class; both lead to a new
    // set.
    auto* set = dynamic_cast<CParameterSet*>(database.GetEntry("PSet", "P1"));
    if (set == nullptr) {
        set = new CParameterSet(&database);
        if (!database.InsertEntry(set, "PSet", "P1")) {
            delete set;
            return false;
        }
    }
    // Levels already there keep their values; a new one gets LineWidth 10 + 5 * level, so 15 at
    // level 1 and 50 at level 8, and no two new levels are alike.
    for (int level = 1; level <= kMarksParameterLevels; ++level) {
        if (set->GetParameter(level) != nullptr)
            continue;
        std::unique_ptr<PParameter> parameter = set->NewParameter();
        if (!parameter->SetAttribute("LineWidth", std::to_string(10 + 5 * level).c_str()) ||
            !set->SetParameter(std::move(parameter), level))
            return false;
    }
    return set->SetAttribute("MaxUsedIndex", std::to_string(kMarksParameterLevels).c_str());
}

CPerDatabase& MarksDatabase()
{
    // Never deleted, so references stay valid during static destruction.
    static CPerDatabase* database = [] {
        auto* db = new CPerDatabase();
        if (!AddMarksObjects(*db))
            return static_cast<CPerDatabase*>(nullptr);
        return db;
    }();
    if (database == nullptr)
        __builtin_trap();  // the objects every comparison needs
    return *database;
}

}  // namespace qx::test
