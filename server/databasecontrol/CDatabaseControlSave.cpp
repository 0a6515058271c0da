// Saving the connection's database and writing it to a file.
//
// Every form is written beside the target and renamed over it (qx::WriteFileAtomically,
// CDBFile::WriteDatabase): a write that fails half-way leaves the previous file as it was.
#include "server/databasecontrol/CDatabaseControl.h"

#include "core/orders/CVarList.h"
#include "core/persist/CDBFile.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/GzFile.h"
#include "core/persist/PathHelpers.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

enum class DbFileForm {
    Plain,            // the database text stream as it is
    Compressed,       // gzip, fonts and logos inside
    CompressedApart,  // gzip, fonts and logos as own files beside it
};

struct DbFileTarget {
    std::string path;
    DbFileForm form;
};

bool EndsWithNoCase(std::string_view text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    text.remove_prefix(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i])
            return false;
    }
    return true;
}

// The form a name's ending asks for; none when it names no form.
std::optional<DbFileForm> FormOfName(std::string_view name)
{
    if (name.size() > 4 && EndsWithNoCase(name, ".tpl"))
        return DbFileForm::Plain;
    if (name.size() > 3 && EndsWithNoCase(name, ".gz"))
        return DbFileForm::Compressed;
    if (name.size() > 4 && EndsWithNoCase(name, ".gz~"))
        return DbFileForm::CompressedApart;
    return std::nullopt;
}

// An export: a name without a known ending gets ".gz" (backup.YDB becomes backup.YDB.gz).
DbFileTarget ExportTarget(const std::string& name)
{
    if (const auto form = FormOfName(name))
        return {name, *form};
    return {name + ".gz", DbFileForm::Compressed};
}

// A local-file save rewrites the file the connection opened, under its own name: saved as
// "x.ydb.gz", an opened "x.ydb" would stay as it was and open without the changes next time.
// The form follows the same endings; any other name is written compressed, which the
// connection reads back like a plain stream.
DbFileTarget LocalSaveTarget(const std::string& name)
{
    return {name, FormOfName(name).value_or(DbFileForm::Compressed)};
}

bool WriteInForm(CPerDatabase& database, const DbFileTarget& target)
{
    switch (target.form) {
    case DbFileForm::Plain:
        return qx::WriteFileAtomically(target.path, false, [&](POutInterface& device) {
            COStream os(device);
            const bool ok = database.Store(os, false);
            os.Flush();
            return ok && !os.fail();
        });
    case DbFileForm::Compressed:
        return CDBFile::WriteDatabase(database, target.path, true);
    case DbFileForm::CompressedApart:
        return CDBFile::WriteDatabase(database, target.path, false);
    }
    return false;
}

// Writes the control's database in the target's form. On a local-file connection the
// variable list first stores its block, so the file holds the current values. The changed
// flag and the folder of own files stay as they were: an export is no save.
bool WriteTarget(CDatabaseControl& control, const DbFileTarget& target)
{
    CActiveConnection* connection = control.GetConnection();
    CPerDatabase* database = control.GetDatabase();
    if (!connection || !database || !CreateFolderOfFile(target.path))
        return false;
    const bool changed = database->IsChanged();
    const std::string folder = database->GetFolder();
    if (control.GetSituation() == CDatabaseControl::Situation::LocalFile) {
        const auto lock = connection->LockVarList();
        CVarList* variables = database->GetVarList();
        if (!variables)
            return false;
        variables->Store(nullptr);
    }
    const bool ok = WriteInForm(*database, target);
    database->SetChanged(changed);
    database->SetFolder(folder);
    return ok;
}

}  // namespace

bool CDatabaseControl::Save()
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = GetDatabase();
    if (!connection || !database)
        return false;
    switch (GetSituation()) {
    case Situation::Online: {
        // Only that an answer came counts; the controller saves in its own time.
        std::string answer;
        std::size_t length = 0;
        if (!connection->SendAndWaitForAnswer(std::string(qx::ctrl::kSaveDatabase), answer, length))
            return false;
        database->ClearChanged();
        return true;
    }
    case Situation::LocalFile: {
        std::string name;
        if (!connection->GetDatabaseName(name) || name.empty())
            return false;
        if (!WriteTarget(*this, LocalSaveTarget(name)))
            return false;
        database->ClearChanged();
        return true;
    }
    default:
        return false;
    }
}

bool CDatabaseControl::WriteDatabaseFile(const std::string& fileName)
{
    if (fileName.empty())
        return false;
    return WriteTarget(*this, ExportTarget(fileName));
}
