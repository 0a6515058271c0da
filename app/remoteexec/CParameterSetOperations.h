#pragma once
#include <string>

class CParameterSet;
class CPerDatabase;
class CProductConf;

namespace qx::remote {

// What the parameter-set and product-configuration operations reach: the local database,
// the database client's writes (server object and local object alike), the laser status
// and the windows' refreshes. The executor fills it; tests replace it.
class IParameterSetServices {
public:
    virtual ~IParameterSetServices() = default;

    virtual CPerDatabase* GetDatabase() = 0;
    // The selected database is the controller's.
    virtual bool IsDatabaseOnline() = 0;

    // The laser status: a job is being marked, and which (empty when not known).
    virtual bool IsMarkingActive() = 0;
    virtual std::string GetMarkedJob() = 0;
    virtual std::string GetMarkedParameterSet() = 0;

    // The database client; false when the change was not stored.
    virtual bool SetJobParameterSet(const std::string& job, const std::string& set) = 0;
    virtual bool SetJobConfig(const std::string& job, const std::string& configuration) = 0;
    virtual bool CopyParameterSet(const std::string& name, const std::string& source) = 0;
    virtual bool AddIndexLevel(const std::string& set, int newIndex, int copyFrom) = 0;
    virtual bool SetParameterSetMaxUsedIndex(const std::string& set, int highestIndex) = 0;
    virtual bool SetParameterValue(const std::string& set, int index, const std::string& name,
                                   const std::string& value) = 0;
    virtual bool CreateProductConfig(const std::string& name) = 0;
    virtual bool SetProductConfigValue(const std::string& configuration, const std::string& name,
                                       const std::string& value) = 0;
    // The configuration page's check of one value, changing nothing: 0 valid, 1 unknown
    // name, 2 out of range.
    virtual int CheckProductConfigValue(const std::string& name, const std::string& value,
                                        const CProductConf& configuration) = 0;

    // Refreshes: the main window's active panel, the file manager's lists, the operator
    // panel's job view, the layout editor's property page.
    virtual void RefreshActivePanel() = 0;
    virtual void RefreshFileLists() = 0;
    virtual void RefreshJobView() = 0;
    virtual void RefreshPropertyPage() = 0;
};

// The remote operations on laser parameter sets and product configurations. Every check
// runs before anything changes; results are the remote result codes. Runs where the
// services may be used (the executor's user-interface thread).
class CParameterSetOperations {
public:
    explicit CParameterSetOperations(IParameterSetServices& services) : m_Services(services) {}

    // --- assignments to jobs ---------------------------------------------------------------
    int SetParameterSet(const std::string& job, const std::string& set);
    int SetProductConfiguration(const std::string& job, const std::string& configuration);
    int GetParameterSet(const std::string& job, std::string& set);
    int GetProductConfiguration(const std::string& job, std::string& configuration);

    // --- parameter sets -----------------------------------------------------------------------
    int CreateParameterSet(const std::string& name, const std::string& source);
    // Adds level MaxUsedIndex + 1, a copy of level copyFrom (0: default values); 0 only
    // when the set then holds it.
    int AddIndexLevel(const std::string& set, int copyFrom);
    int DeleteIndexLevel(const std::string& set);
    int EditParameterSet(const std::string& set, int index, const std::string& name, const std::string& value);
    int GetParameterValue(const std::string& set, const std::string& indexText, const std::string& name,
                          std::string& value);
    int GetNumberIndexLevels(const std::string& set, std::string& count);
    // "IndexLevel:1:vMark:<v>:...:MaxVector:<v>:IndexLevel:2:..." without outer colons;
    // empty for a set without levels.
    int GetParameterSetValues(const std::string& set, std::string& text);

    // --- product configurations -----------------------------------------------------------------
    int CreateProductConfiguration(const std::string& name);
    int EditProductConfiguration(const std::string& configuration, const std::string& name,
                                 const std::string& value);
    int GetProductConfigurationValue(const std::string& configuration, const std::string& name,
                                     std::string& value);
    // The trigger-mode code of "StartTrigger", "ConsTrigger" or "StopTrigger" as decimal
    // text; 1 for another name or a mode, channel and slope that make no code.
    static int GetTriggerSettings(const CProductConf& configuration, const std::string& trigger, std::string& text);

    // --- shared with the layer operations ---------------------------------------------------
    // The set a job uses and its highest level: 3 without database; 1 for a job that is
    // missing or names no set; 5 for a missing set; 1 for an entry that is no set.
    int FindJobSet(const std::string& job, CParameterSet*& set, int& maxUsed);
    // A set's "MaxUsedIndex" read as atoi does; -1 without the attribute.
    static int MaxUsedIndex(const CParameterSet& set);

private:
    // The set by name with its highest level: 3, 2, 5, 1 (not a set) or 0.
    int FindSet(const std::string& name, CParameterSet*& set, int& maxUsed);
    // The configuration by name: 3, 2, 6, 1 (not a configuration) or 0.
    int FindConfiguration(const std::string& name, CProductConf*& configuration);
    // The job's assignment in common: 2, 3, 7, the missing object's code, 28.
    int CheckAssignment(const std::string& job, const char* category, const std::string& name, int missing);
    // A change of the object is refused while the controller marks it.
    bool IsMarkedJob(const std::string& job);
    bool IsMarkedSet(const std::string& set);

    IParameterSetServices& m_Services;
};

}  // namespace qx::remote
