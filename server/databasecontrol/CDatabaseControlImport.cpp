// Importing a database file into the connection's database (and the controller's).
//
// Everything that can refuse the import is checked before anything changes: the file reads,
// holds fonts, uses no feature the caller did not allow, and every entry to transfer is
// valid. Only then go the transfers, the erasures on the controller and the merge.
#include "server/databasecontrol/CDatabaseControl.h"

#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Database.h"
#include "core/persist/Guid.h"
#include "core/persist/OwnFiles.h"
#include "core/persist/PPersistent.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"

#include <cerrno>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The categories an import replaces, in transfer order.
constexpr std::array<const char*, 6> kImportCategories = {"Font", "Logo", "Product", "PSet", "Template", "Order"};

// Which entries of a category one transfer pass takes.
enum class PassKind { All, PlainOrders, OrderGroups };

struct TransferPass {
    const char* category;
    PassKind kind;
};

// Fonts and logos before what uses them, templates before orders, plain orders before the
// sequences and maps made of them.
constexpr std::array<TransferPass, 7> kTransferPasses = {{
    {"Font", PassKind::All},
    {"Logo", PassKind::All},
    {"Product", PassKind::All},
    {"PSet", PassKind::All},
    {"Template", PassKind::All},
    {"Order", PassKind::PlainOrders},
    {"Order", PassKind::OrderGroups},
}};

struct ImportTransfer {
    PPersistent* object;
    const char* category;
    std::string name;
};

bool PassTakes(PassKind kind, const PPersistent& object)
{
    switch (kind) {
    case PassKind::All:
        return true;
    case PassKind::PlainOrders:
        return dynamic_cast<const COrder*>(&object) != nullptr;
    case PassKind::OrderGroups:
        return dynamic_cast<const CSequentialOrder*>(&object) != nullptr ||
               dynamic_cast<const COrderMap*>(&object) != nullptr;
    }
    return false;
}

// Every transfer of the imported database, in order; false when an entry is not valid.
bool CollectTransfers(const CPerDatabase& imported, std::vector<ImportTransfer>& transfers)
{
    for (const TransferPass& pass : kTransferPasses) {
        const CDbMap* map = imported.GetCategory(pass.category);
        if (!map)
            continue;
        for (const auto& [name, object] : map->GetNameMap()) {
            if (!PassTakes(pass.kind, *object))
                continue;
            if (!object->IsValid({}, {}))
                return false;
            transfers.push_back({object, pass.category, name});
        }
    }
    return true;
}

// Entry names of a category of the live database that the imported one lacks.
std::vector<std::string> NamesMissingFrom(const CPerDatabase& live, const CPerDatabase& imported,
                                          const char* category)
{
    std::vector<std::string> names;
    if (const CDbMap* map = live.GetCategory(category))
        for (const std::string& name : map->GetKeys())
            if (!imported.GetEntry(category, name.c_str()))
                names.push_back(name);
    return names;
}

// An imported template is a new template: two databases never share a template identity.
void GiveTemplatesNewIdentities(CPerDatabase& imported)
{
    if (CDbMap* templates = imported.GetCategory("Template"))
        for (const auto& entry : templates->GetNameMap())
            entry.second->SetUuid(NewGuidId());
}

// The six categories of the imported database replace the live ones, users before what they
// use, so no replaced entry is still watched when it goes. False when a category could not
// be put in place (the live one then stays).
bool MergeCategories(CPerDatabase& live, CPerDatabase& imported)
{
    bool ok = true;
    for (auto it = kImportCategories.rbegin(); it != kImportCategories.rend(); ++it) {
        const CDbMap* map = imported.GetCategory(*it);
        if (!map)
            continue;
        std::unique_ptr<PPersistent> copy = live.CloneEntry(map);
        if (copy && live.InsertEntry(copy.get(), *it, nullptr, true))
            copy.release();
        else
            ok = false;
    }
    for (auto it = kImportCategories.rbegin(); it != kImportCategories.rend(); ++it)
        if (live.GetCategory(*it) && !imported.GetEntry(*it) && live.EraseEntry(*it, nullptr, true) != 1)
            ok = false;
    return ok;
}

// Reads the file into the temporary database. Both forms go through the whole-file reader
// with the file's folder passed on, so own files come from beside the file and the process's
// current folder never changes.
bool ReadImportFile(CPerDatabase& imported, const std::string& fileName, bool plainStream)
{
    if (!plainStream && CDBFile::FolderOf(fileName).empty())
        return false;
    return CDBFile::ReadDatabase(imported, fileName);
}

}  // namespace

bool CDatabaseControl::Import(const std::string& fileName, bool& allowFilling, bool& allowIDMatrix)
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* live = GetDatabase();
    const Situation situation = GetSituation();
    if (!connection || !live || (situation != Situation::Online && situation != Situation::LocalFile))
        return false;
    const bool fillingAllowed = allowFilling;
    const bool matrixAllowed = allowIDMatrix;
    allowFilling = false;
    allowIDMatrix = false;

    Database imported;
    imported.SetVersionText("9.9");
    const bool plainStream = CDBFile::ExtensionOf(fileName) == "ydb";
    if (!ReadImportFile(imported, fileName, plainStream))
        return false;
    if (!plainStream) {
        const CDbMap* fonts = imported.GetCategory("Font");
        if (!fonts || fonts->IsEmpty())
            return false;
        if (!fillingAllowed || !matrixAllowed) {
            imported.PrepareOrders(nullptr);
            allowFilling = imported.UsesProgressiveFilling();
            allowIDMatrix = imported.UsesProgressiveIDMatrix();
            if ((allowFilling && !fillingAllowed) || (allowIDMatrix && !matrixAllowed))
                return false;
        }
    }
    GiveTemplatesNewIdentities(imported);

    if (situation == Situation::Online) {
        if (!imported.GetCategory("Template"))
            return false;
        std::vector<ImportTransfer> transfers;
        if (!CollectTransfers(imported, transfers))
            return false;
        const int total = static_cast<int>(transfers.size());
        int step = 0;
        for (const ImportTransfer& transfer : transfers) {
            if (!connection->StoreObject(transfer.object, transfer.category, transfer.name))
                return false;
            FireProgress(++step, total);
        }
        for (auto it = kImportCategories.rbegin(); it != kImportCategories.rend(); ++it)
            for (const std::string& name : NamesMissingFrom(*live, imported, *it)) {
                // The answer is not examined: an entry the controller keeps is merely left over.
                std::string answer;
                std::size_t length = 0;
                connection->SendAndWaitForAnswer(std::string(qx::ctrl::kErase) + *it + ":" + name + ":", answer,
                                                 length);
            }
    }

    const std::vector<std::string> removedFonts = NamesMissingFrom(*live, imported, "Font");
    const std::vector<std::string> removedLogos = NamesMissingFrom(*live, imported, "Logo");
    bool ok = MergeCategories(*live, imported);
    live->SetChanged();
    if (situation == Situation::LocalFile) {
        // The file first; only when it holds the new content do the own files of fonts and
        // logos that are gone follow. A failed write keeps the changed flag.
        std::string path;
        if (!connection->GetDatabaseName(path) || !CDBFile::WriteDatabase(*live, path, false))
            return false;
        const std::string folder = CDBFile::FolderOf(path);
        for (const auto& [names, kind] : {std::pair{&removedFonts, qx::OwnFileKind::Font},
                                          std::pair{&removedLogos, qx::OwnFileKind::Logo}})
            for (const std::string& name : *names)
                if (const auto own = qx::OwnFilePath(folder, name, kind))
                    ::unlink(own->c_str());
    }
    return ok;
}

bool CDatabaseControl::DeleteFiles(const std::string& folder, const std::string& pattern)
{
    if (folder.empty() || pattern.empty())
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return errno == ENOENT;  // nothing there to match
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0;  // the end of the listing, not an error
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || ::fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) != 0)
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // A link goes itself, whatever it points to; folders are never matches.
        if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}
