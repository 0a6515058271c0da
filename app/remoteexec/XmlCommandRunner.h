#pragma once
#include <string>

class CDatabaseClient;
class CQuorvantixCommands;
class CXmlDomTreeHolder;
namespace qx {
class IProcessorDatabase;
}

// Runs an XML command document ("Commands" of "Command" elements with "Action" and
// "Location", each holding the element concerned) on the program: the controller data
// tree is built from the selected database, then each command is applied to the tree and
// brought into the database by the XML command processor. A command the processor
// refuses is taken back from the tree, and the commands after it are not run.
//
// The reply is the document with an attribute "Result" on every command that ran: 0 for
// one that was applied, else the processor's code. User-interface thread only (the
// processor uses the database client and the windows).
class XmlCommandRunner {
public:
    // The codes of a document that is no command document or a program without a database.
    static constexpr int kMalformed = 41003;
    static constexpr int kNoDatabase = 40101;
    static constexpr int kMissingName = 40006;

    // The current tree of the data trees is built from the client's selected database;
    // the processor hands laser, actual template and values to the executor, and its
    // database operations to the client unless `database` (a test's double) is given.
    // None is owned.
    XmlCommandRunner(CDatabaseClient& client, CQuorvantixCommands& executor, CXmlDomTreeHolder& dataTrees,
                     qx::IProcessorDatabase* database = nullptr);

    // document in: the request; out: the reply (unchanged when it could not be read).
    // 0 when every command was applied, else the first refusal's code.
    int Run(std::string& document);

private:
    CDatabaseClient& m_Client;
    CQuorvantixCommands& m_Executor;
    CXmlDomTreeHolder& m_DataTrees;
    qx::IProcessorDatabase* m_pDatabase;
};
