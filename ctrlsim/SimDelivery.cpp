/*
 * Supplies what an empty root needs to act as a delivered controller: component files for the
 * laser, head and lens, and the database entries that rest on them. WriteComponentFiles puts the
 * built-in texts on disk, and FillDeliveredDatabase reads them back from there, falling back to
 * the same texts when a file is unusable. Both keep what is already there, so a second run only
 * adds what is missing. The database is filled in order of dependence: scanner and lens, then the
 * head that names them, then the product configuration that names the head. The first failure ends
 * the run with its reason in error, and what was added before it stays.
 */
#include "ctrlsim/SimDelivery.h"

#include "core/graphics/fonts/BuiltinStrokeFont.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/model/CHead.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/CLens.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/CScanner.h"
#include "core/model/DeliveredParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/SimController.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace qx::sim {

namespace fs = std::filesystem;

namespace {

// The laser file begins with its name, as the maker's files do; no header line.
constexpr const char kLaserFile[] =
    "NAME:Simulator\n"
    "TYPE:Fiber\n"
    "PRODUCT_NUMBER:SIM-20\n"
    "ALLOWED_MARKING_HEADS:SC10\n"
    "DEFAULT_LASER_FREQUENCY:20000\n"
    "MINIMUM_LASER_FREQUENCY:1000\n"
    "MAXIMUM_LASER_FREQUENCY:100000\n"
    "DEFAULT_QUEUESWITCH:10\n"
    "DEFAULT_POWER_CHANGE_DELAY:10\n"
    "DEFAULT_STANDBY_DELAY:600\n";

// The three texts refer to each other by product number: the laser allows head SC10, and this head
// allows objective FT160, the number in the lens text. A number changed in one has to change in
// the other.
constexpr const char kHeadFile[] =
    "NAME:Scan 10\n"
    "PRODUCT_NUMBER:SC10\n"
    "SCAN_ANGLE_X:40\n"
    "SCAN_ANGLE_Y:40\n"
    "ALLOWED_OBJECTIVES:FT160\n"
    "MAX_JUMP_SPEED:8000\n"
    "MAX_MARKING_SPEED:4000\n";

// Its NAME becomes both the key under "Lenses" and the "LensName" text in "Config".
constexpr const char kLensFile[] =
    "NAME:F-Theta 160\n"
    "PRODUCT_NUMBER:FT160\n"
    "FOCAL_LENGTH:160\n"
    "MOUNTING_DISTANCE:180\n"
    "FIELD_SIZE:110\n";

// The file of that name in the folder, or its delivered text when it cannot be read.
CKeyValueFile ReadComponent(const std::string& folder, const SimComponentFile& delivered)
{
    CKeyValueFile file;
    const std::string path = (fs::path(folder) / delivered.name).string();
    std::error_code ec;
    // A file counts only if it is a regular file, can be read and has a NAME, because the names of
    // head and lens become database keys. The error_code form keeps a bad path from throwing.
    if (fs::is_regular_file(path, ec) && file.Read(path.c_str()) && file.GetValue("NAME"))
        return file;
    // The file name is passed along with the text because FillDeliveredDatabase later takes the
    // lens's short name from it.
    return CKeyValueFile(delivered.text, std::char_traits<char>::length(delivered.text), delivered.name);
}

// Drops trailing spaces and carriage returns, which a file with Windows line ends can leave on the
// value: "Scan 10\r" becomes "Scan 10". Spaces inside the name stay.
std::string NameOf(const CKeyValueFile& file)
{
    std::string name = file.GetValue("NAME").value_or("");
    while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
        name.pop_back();
    return name;
}

// Inserts the object under (category, name) unless an entry is there; the database owns it.
bool Put(CPerDatabase& database, std::unique_ptr<PPersistent> object, const char* category, const std::string& name,
         std::string& error)
{
    // Success without inserting: the entry already there wins, and the new object is destroyed
    // when this function returns.
    if (database.GetEntry(category, name.c_str()))
        return true;
    if (!object || !database.InsertEntry(object.get(), category, name.c_str())) {
        error = std::string("the database refused ") + category + ":" + name;
        return false;
    }
    // Ownership is given up only after the insertion succeeded; on a refusal the unique_ptr still
    // frees the object.
    object.release();
    return true;
}

bool PutText(CPerDatabase& database, const char* category, const std::string& name, const std::string& text,
             std::string& error)
{
    auto entry = std::make_unique<CTextString>(&database);
    entry->SetText(std::string_view(text));
    return Put(database, std::move(entry), category, name, error);
}

}  // namespace

// The order is fixed: FillDeliveredDatabase takes the laser, head and lens by index 0, 1 and 2.
const std::vector<SimComponentFile>& DeliveredComponentFiles()
{
    static const std::vector<SimComponentFile> files = {
        {"simulator.las", kLaserFile},
        {"scan10.hd", kHeadFile},
        {"ftheta160.obj", kLensFile},
    };
    return files;
}

bool WriteComponentFiles(const std::string& folder, std::string& error)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    for (const SimComponentFile& file : DeliveredComponentFiles()) {
        const fs::path path = fs::path(folder) / file.name;
        // Looks at the path itself without following links, so even a link whose target is gone
        // counts as present and is not written through.
        if (fs::exists(fs::symlink_status(path, ec)))
            continue;
        std::ofstream out(path, std::ios::binary);
        out << file.text;
        // Closed before the check, because a full disk may show only when the buffered text is
        // flushed.
        out.close();
        if (!out) {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

bool FillDeliveredDatabase(CPerDatabase& database, const std::string& compsFolder, std::string& error)
{
    const auto& files = DeliveredComponentFiles();
    const CKeyValueFile laser = ReadComponent(compsFolder, files[0]);
    const CKeyValueFile head = ReadComponent(compsFolder, files[1]);
    const CKeyValueFile lens = ReadComponent(compsFolder, files[2]);
    const std::string headName = NameOf(head);
    const std::string lensName = NameOf(lens);

    // The laser: a text per key of its file; "NAME" is the model a host checks.
    if (!database.GetCategory("Laser") || !database.GetEntry("Laser", "NAME")) {
        // Runs when the laser has no NAME yet. Other laser keys already present keep their values,
        // as PutText does not overwrite.
        for (const auto& [key, value] : laser.GetEntries())
            if (!PutText(database, "Laser", key, value, error))
                return false;
    }
    // Read back from the database and not from the file, since a laser kept from before may have
    // another name. The "Paper" set below is tied to this model.
    const auto* modelEntry = dynamic_cast<const CTextString*>(database.GetEntry("Laser", "NAME"));
    const std::string model = modelEntry ? std::string(modelEntry->GetView()) : std::string(kSimLaserModel);

    auto scanner = std::make_unique<CScanner>(&database);
    auto optic = std::make_unique<CLens>(&database);
    // Both objects are built before either is inserted, so an incomplete file adds no head or lens
    // entry.
    if (!CLens::CreateScanner(scanner.get(), head, true) || !CLens::CreateLens(optic.get(), lens, true)) {
        error = "the marking head's or the lens's component file is incomplete";
        return false;
    }
    // The chain stops at the first entry that fails, whose text is then in error. For the lens's
    // short name the ending is cut off: "ftheta160.obj" is stored as "ftheta160", a name Export
    // can be asked for.
    if (!PutText(database, "Config", "HeadName", headName, error) ||
        !PutText(database, "Config", "LensName", lensName, error) ||
        !PutText(database, "EEPROM", "LENS_OBJECTIV", fs::path(lens.GetFileName()).stem().string(), error) ||
        !Put(database, std::move(scanner), "Scanner", headName, error) ||
        !Put(database, std::move(optic), "Lenses", lensName, error))
        return false;

    // The system's name, serial number and network settings as the factory sets them: the
    // system page refuses to apply any change while the controller's address reads 0.0.0.0.
    for (const auto& [key, value] : {std::pair{"NAME", kSimSystemName}, std::pair{"SER_NR", kSimSerialNumber},
                                     std::pair{"IP_ADDR", kSimFactoryAddress}, std::pair{"SUBNET_MASK", kSimFactoryMask}}) {
        if (!database.GetEntry("EEPROM", key) && !PutText(database, "EEPROM", key, value, error))
            return false;
    }

    // The default head with its marking field, computed from the scanner and the lens.
    if (!database.GetEntry("Heads", "Ostvalen")) {
        // Has to follow the insertion of scanner and lens, because the head is given only their
        // names.
        auto marking = std::make_unique<CHead>(&database);
        if (!marking->SetScannerName(headName.c_str()) || !marking->SetLens(lensName.c_str())) {
            error = "the default head cannot take its scanner and lens";
            return false;
        }
        if (!Put(database, std::move(marking), "Heads", "Ostvalen", error))
            return false;
    }
    // The default product configuration on that head: a new job names it, and the PC draws a
    // job's preview through its configuration's head.
    if (!database.GetEntry("Product", "Ostvalen")) {
        auto conf = std::make_unique<CProductConf>(&database);
        if (!conf->SetHeadName("Ostvalen")) {
            error = "the default product configuration cannot take its head";
            return false;
        }
        if (!Put(database, std::move(conf), "Product", "Ostvalen", error))
            return false;
    }

    if (!database.GetEntry("Font", kBuiltInFontName)) {
        std::string why;
        std::unique_ptr<CCFont> font = MakeBuiltinStrokeFont(&database, &why);
        if (!font) {
            error = "the built-in stroke font cannot be made: " + why;
            return false;
        }
        // The move below empties font, so the raw pointer is kept to stamp the font once it is in
        // the database. It stays valid because the check above found no such entry; otherwise Put
        // would have dropped the new font.
        CCFont* stamped = font.get();
        if (!Put(database, std::move(font), "Font", kBuiltInFontName, error))
            return false;
        stamped->Touch();
    }
    if (!database.GetEntry("PSet", "Paper")) {
        auto paper = std::make_unique<CParameterSet>(&database);
        if (!paper->SetParameter(paper->NewParameter(), 1) || !paper->SetAttribute("LaserType", model.c_str())) {
            error = "the parameter set \"Paper\" cannot be made";
            return false;
        }
        // A plant's starting values, not the parameter class's.
        for (const qx::model::DeliveredValue& v : qx::model::kDeliveredPaperLevel)
            if (!paper->SetAttribute(v.name, std::string(v.value).c_str())) {
                error = "the parameter set \"Paper\" does not take " + std::string(v.name);
                return false;
            }
        if (!Put(database, std::move(paper), "PSet", "Paper", error))
            return false;
    }
    return true;
}

}  // namespace qx::sim
