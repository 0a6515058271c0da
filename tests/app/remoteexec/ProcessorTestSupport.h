#pragma once
// The processor against the controller tree built from the database fixture: a recording
// double of the database client's operations, a recording command executor, and
// commands parsed from text.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/IDatabaseCommands.h"
#include "app/remote/IJobDataCommands.h"
#include "app/remoteexec/CXmlCommandRemoteProcessor.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "tests/app/datatree/DatabaseTreeSupport.h"

namespace qx::test {

// Records each call ("StoreParameterSet(PS, PS, update)"); answers what the test sets.
// A new object stored with 0 goes into the database, as the client puts it there.
class RecordingDatabase final : public IProcessorDatabase {
public:
    explicit RecordingDatabase(CPerDatabase* database) : database(database) {}

    CPerDatabase* GetDatabase() override { return database; }
    bool IsOnline() override { return online; }
    int StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                          const std::string& storedName, bool update) override;
    int StoreProductConfig(CProductConf* configuration, const std::string& name, const std::string& storedName,
                           bool update) override;
    bool SetParameterSetMaxUsedIndex(const std::string& name, int count) override;
    bool SetJobParameterSet(const std::string& job, const std::string& parameterSet) override;
    bool SetJobConfig(const std::string& job, const std::string& configuration) override;
    bool SetJobPosition(const std::string& job, const std::string& position) override;
    bool EraseServerEntry(const std::string& category, const std::string& name) override;
    void RefreshFileDialog() override { calls.push_back("RefreshFileDialog()"); }

    CPerDatabase* database;
    bool online = true;
    int storeResult = 0;
    bool answer = true;
    // Server erasures of these categories fail.
    std::vector<std::string> refusedErasures;
    std::vector<std::string> calls;
    // The element and object of the last store.
    xmlNodePtr storedElement = nullptr;
    CParameterSet* storedSet = nullptr;
    CProductConf* storedConfiguration = nullptr;
};

// Records each call ("SetExternText(P, v)") and answers `result`.
class RecordingExecutor final : public CQuorvantixCommands,
                                public qx::remote::IDatabaseCommands,
                                public qx::remote::IJobDataCommands {
public:
    RecordingExecutor()
    {
        SetTopics({.database = this, .jobData = this});
        CQuorvantixCommands::SetInstance(this);
    }
    ~RecordingExecutor() override { CQuorvantixCommands::SetInstance(nullptr); }

    int StartLaser() override { return Record("StartLaser()"); }
    int StopLaser() override { return Record("StopLaser()"); }
    int SetActualTemplate(const std::string& name) override { return Record("SetActualTemplate(" + name + ")"); }
    int SetExternText(const std::string& variable, const std::string& value) override
    {
        return Record("SetExternText(" + variable + ", " + value + ")");
    }
    int SetSerial(const std::string& variable, const std::string& value) override
    {
        return Record("SetSerial(" + variable + ", " + value + ")");
    }
    int SetVarList(const std::string& side, const std::string& job, const std::string& list) override
    {
        return Record("SetVarList(" + side + ", " + job + ", " + list + ")");
    }

    std::vector<std::string> calls;
    int result = 0;

private:
    int Record(std::string call)
    {
        calls.push_back(std::move(call));
        return result;
    }
};

// The abstract operations of the processor family, each answering 40001.
#define QX_TEST_NO_HANDLER(name) \
    int name(const char*, const char*, xmlNodePtr) override { return 40001; }
#define QX_TEST_NO_HANDLERS                                                                                   \
    QX_TEST_NO_HANDLER(HandlePrompt) QX_TEST_NO_HANDLER(HandleDeleteAction)                                   \
    QX_TEST_NO_HANDLER(HandleAppendChildAction) QX_TEST_NO_HANDLER(HandleValueQueue)                         \
    QX_TEST_NO_HANDLER(HandleTypeName) QX_TEST_NO_HANDLER(HandleTuning) QX_TEST_NO_HANDLER(HandleFocusShifter) \
    QX_TEST_NO_HANDLER(HandleLaserOperation) QX_TEST_NO_HANDLER(HandleScanHeadMove)                           \
    QX_TEST_NO_HANDLER(HandleControllerOutput) QX_TEST_NO_HANDLER(HandlePartitionIds)                         \
    QX_TEST_NO_HANDLER(HandleZOffset) QX_TEST_NO_HANDLER(HandleModifiedByQX)                                  \
    QX_TEST_NO_HANDLER(HandleMachineControl)

// A command's element parsed from text; the document lives as long as the holder.
class CommandElement {
public:
    explicit CommandElement(const std::string& xml);
    ~CommandElement();
    CommandElement(const CommandElement&) = delete;
    CommandElement& operator=(const CommandElement&) = delete;
    xmlNodePtr get() const { return m_pElement; }

private:
    xmlDocPtr m_pDocument = nullptr;
    xmlNodePtr m_pElement = nullptr;
};

// The tree of the database fixture with the processor under test.
class ProcessorTest : public TreeDatabase {
protected:
    void SetUp() override;
    // Changes the database before the tree is built from it.
    virtual void PrepareDatabase() {}
    // Replaces the node at the location by the element of the text (0 on success).
    bool ReplaceNode(const std::string& location, const std::string& xml);
    // Makes the elements of the plain path that are missing; the last one.
    xmlNodePtr AddPath(const std::string& path);
    // Runs one command; the diagnostics written meanwhile go to `output`.
    int Run(const char* action, const std::string& location, const std::string& elementXml);
    // The text at the location, "<none>" when missing.
    std::string At(const std::string& location) const { return TextAt(*tree, location.c_str()); }
    // The location of the first node the path selects, in predicate form.
    std::string PathOf(const std::string& location) const;

    RecordingExecutor executor;
    std::unique_ptr<RecordingDatabase> database;
    std::unique_ptr<CXmlCommandRemoteProcessor> processor;
    std::string output;
};

}  // namespace qx::test
