// The laser's configuration, networks and remote service.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/LaserPaths.h"
#include "app/datatree/internal/ControllerTreeSupport.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using namespace qx::ctree;

namespace {

// Fills "LaserConfiguration" with its networks and settings, and "RemoteService" with its
// connection data. Each of the two entry methods takes the lock and looks up its element, which
// BuildTree must have made. They differ when it is absent: the configuration step returns the
// lookup's code, the remote service step reports success.
constexpr ChildSpec kConfigurationChildren[] = {
    Fixed("Permissions"),
    Value("Interlock-Timeout", 55),
    Value("Language", 56),
    Value("Timezone", 58),
    Value("StandbyDelay", 102),
    Value("PowerChangeDelay", 103),
    Value("USCompliant", 104),
};

// One "Interface" with its name and static address; false at the first element not made.
bool AddInterface(const CXmlDomTreeCtrl& tree, xmlNodePtr networks, const char* name, int ipId, int subnetId)
{
    xmlNodePtr entry = W::NewChild(networks, "Interface");
    if (!entry || !W::NewChild(entry, "InterfaceName", name))
        return false;
    xmlNodePtr address = W::NewChild(entry, "Static");
    // Built at run time because the two numbers differ per interface.
    const ChildSpec values[] = {Value("IP", ipId), Value("Subnet", subnetId)};
    return address && AddChildrenOrStop(tree, address, values);
}

// Only the exact text "1" counts as true. The results are literals, so a ChildSpec can keep the
// pointer.
const char* TrueWhenOne(const CXmlDomTreeCtrl& tree, int identifier)
{
    return ReadSystemValue(tree, identifier).text == "1" ? "true" : "false";
}

}  // namespace

int CControllerSkeleton::AddLaserConfigurationChilds()
{
    TreeLockGuard lock(m_tree);
    int find = code::kOk;
    xmlNodePtr configuration = m_tree.FindNode(qx::treepath::laser::kLaserConfiguration, find);
    if (!configuration)
        return find;
    int recorded = code::kOk;
    xmlNodePtr networks = W::NewChild(configuration, "Networks");
    // A failure in the networks does not stop the settings; AddChildren continues with the same
    // code variable.
    recorded = networks ? AddNetworksChilds(networks) : code::kCannotCreate;
    AddChildren(m_tree, configuration, kConfigurationChildren, recorded);
    return recorded;
}

int CControllerSkeleton::AddNetworksChilds(xmlNodePtr networks)
{
    if (!W::NewChild(networks, "Global") || !AddInterface(m_tree, networks, "eth0", 66, 67))
        return code::kCannotCreate;
    // "eth0" is required, while the second address "eth0:0" is written only when system value 68
    // is available.
    if (ReadSystemValue(m_tree, 68).available && !AddInterface(m_tree, networks, "eth0:0", 68, 69))
        return code::kCannotCreate;
    return code::kOk;
}

bool CControllerSkeleton::AddRemoteServiceChilds(int& code)
{
    TreeLockGuard lock(m_tree);
    int find = code::kOk;
    xmlNodePtr service = m_tree.FindNode(qx::treepath::laser::kRemoteService, find);
    // The element is optional, so code stays untouched and the caller has nothing to record.
    if (!service)
        return true;
    const ChildSpec children[] = {
        Fixed("RemoteServiceEnabled", TrueWhenOne(m_tree, 128)),
        Value("RemoteServiceServerIP", 130),
        Value("DeviceModelID", 127),
        Fixed("AutomaticallyDetectRemoteServerIP", TrueWhenOne(m_tree, 129)),
    };
    int recorded = code::kOk;
    AddChildren(m_tree, service, children, recorded);
    code = recorded;
    return recorded == code::kOk;
}
