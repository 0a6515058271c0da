#pragma once
#include <string>
#include <string_view>

#include "app/remote/IDatabaseCommands.h"

class CQuorvantixUICommands;

// The executor's database and template operations: the database sides and files, the
// actual template, template texts, job lists and database objects. Each runs whole on the
// user-interface thread (the executor's HandOver): it checks there, fills the request
// record, asks the file manager, layout editor or operator panel by message and sends the
// refreshes that follow a change. What it reaches of the program (database, file manager,
// actual job) it asks the executor, whose services tests replace.
class CDatabaseOperations final : public qx::remote::IDatabaseCommands {
public:
    explicit CDatabaseOperations(CQuorvantixUICommands& executor) : m_Executor(executor) {}

    int ConnectOnlineDB(const std::string& connection) override;
    int ConnectOfflineDB(const std::string& path) override;
    int SelectDatabase(const std::string& side) override;
    int SaveDatabase(const std::string& side) override;
    int CreateDatabase(const std::string& path, int overwrite, const std::string& laser, const std::string& head,
                       const std::string& lens) override;
    int GetDBName(std::string& text) override;
    int CreateTemplate(const std::string& name, const std::string& parameterSet, const std::string& configuration,
                       int mode) override;
    int SetActualTemplate(const std::string& name) override;
    int GetActualTemplateName(std::string& text) override;
    int DeleteTemplate(const std::string& name) override;
    int SetTemplateText(const std::string& name, std::string_view text, int append, int normalise) override;
    int GetTemplateText(const std::string& name, std::string& text) override;
    int GetObjectNames(const std::string& side, const std::string& category, std::string& text) override;
    int DeleteDbObject(const std::string& category, const std::string& name) override;
    int ImportDBObject(const std::string& name, const std::string& category, int overwrite,
                       const std::string& path) override;
    int ExportDBObject(const std::string& name, const std::string& category, int overwrite,
                       const std::string& path) override;
    int ImportTemplate(const std::string& name, int replace, int option1, int option2, int option3, int option4,
                       const std::string& path) override;
    int RenameObject(const std::string& side, const std::string& category, const std::string& oldName,
                     const std::string& newName) override;
    int CopyObject(const std::string& side, const std::string& category, const std::string& name,
                   int overwrite) override;
    int GetObjectDependency(const std::string& side, const std::string& category, const std::string& name,
                            std::string& text) override;
    int GetTemplateList(const std::string& name, std::string& text) override;
    int SetTemplateList(const std::string& name, const std::string& entries) override;

private:
    // ImportDBObject and ExportDBObject: the record, the message, the refresh.
    int TransferObject(unsigned msg, const std::string& name, const std::string& category, int overwrite,
                       const std::string& path);

    CQuorvantixUICommands& m_Executor;
};
