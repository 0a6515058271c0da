#pragma once
#include <string>
#include <string_view>

#include "app/remote/CommandResults.h"

namespace qx::remote {

// The database and template commands: the database sides and files, the actual template,
// template texts and job lists, and the objects of a database (list, delete, rename, copy,
// import, export, dependencies).
// The command object reaches it through `Database()`; every operation here answers
// qxcUndefinedError, which is what a client gets while no executor has filled the topic.
class IDatabaseCommands : public CommandResults {
public:
    virtual ~IDatabaseCommands() = default;

    // --- the actual template ------------------------------------------------------------------
    virtual int SetActualTemplate(const std::string& /*name*/) { return qxcUndefinedError; }
    // --- databases ------------------------------------------------------------------------------
    // Sides are "online", "offline" or "actual"; component names empty for none.
    virtual int ConnectOnlineDB(const std::string& /*connection*/) { return qxcUndefinedError; }
    virtual int ConnectOfflineDB(const std::string& /*path*/) { return qxcUndefinedError; }
    virtual int SelectDatabase(const std::string& /*side*/) { return qxcUndefinedError; }
    virtual int SaveDatabase(const std::string& /*side*/) { return qxcUndefinedError; }
    virtual int CreateDatabase(const std::string& /*path*/, int /*overwrite*/, const std::string& /*laser*/,
                               const std::string& /*head*/, const std::string& /*lens*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetDBName(std::string& /*text*/) { return qxcUndefinedError; }

    // --- jobs and template text ----------------------------------------------------------------
    virtual int CreateTemplate(const std::string& /*name*/, const std::string& /*parameterSet*/,
                               const std::string& /*configuration*/, int /*mode*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetActualTemplateName(std::string& /*text*/) { return qxcUndefinedError; }
    virtual int DeleteTemplate(const std::string& /*name*/) { return qxcUndefinedError; }
    // The text is a view into the received request: copy what is kept.
    virtual int SetTemplateText(const std::string& /*name*/, std::string_view /*text*/, int /*append*/,
                                int /*normalise*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetTemplateText(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }

    // --- database objects ------------------------------------------------------------------------
    // Categories "Job", "Logo", "Font", "PSet", "Product" ("Template" for import and export).
    virtual int GetObjectNames(const std::string& /*side*/, const std::string& /*category*/, std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    virtual int DeleteDbObject(const std::string& /*category*/, const std::string& /*name*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportDBObject(const std::string& /*name*/, const std::string& /*category*/, int /*overwrite*/,
                               const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    virtual int ExportDBObject(const std::string& /*name*/, const std::string& /*category*/, int /*overwrite*/,
                               const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    virtual int ImportTemplate(const std::string& /*name*/, int /*replace*/, int /*option1*/, int /*option2*/,
                               int /*option3*/, int /*option4*/, const std::string& /*path*/)
    {
        return qxcUndefinedError;
    }
    // Sides "online", "offline", "actual"; categories as GetObjectNames's.
    virtual int RenameObject(const std::string& /*side*/, const std::string& /*category*/,
                             const std::string& /*oldName*/, const std::string& /*newName*/)
    {
        return qxcUndefinedError;
    }
    // Copies the object of the side's database into the other side's.
    virtual int CopyObject(const std::string& /*side*/, const std::string& /*category*/, const std::string& /*name*/,
                           int /*overwrite*/)
    {
        return qxcUndefinedError;
    }
    // "count:name:name..." of the templates that use the object.
    virtual int GetObjectDependency(const std::string& /*side*/, const std::string& /*category*/,
                                    const std::string& /*name*/, std::string& /*text*/)
    {
        return qxcUndefinedError;
    }
    // A job list: "count:select code:template:..." in the order of the codes.
    virtual int GetTemplateList(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int SetTemplateList(const std::string& /*name*/, const std::string& /*entries*/)
    {
        return qxcUndefinedError;
    }
};

}  // namespace qx::remote
