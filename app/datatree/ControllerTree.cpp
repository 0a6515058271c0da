// The skeleton of one database and one laser under "Root".
#include <cstring>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/ControllerTreeSupport.h"
#include "core/templatetext/Latin1ToUtf8.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using namespace qx::ctree;

namespace {

// Builds the fixed part of the controller's XML tree. BuildTree replaces the one database and the
// one laser under the existing "Databases" and "Lasers" elements, taking child names and start
// texts from the tables below, and returns at the first failure with what was made so far left in
// place. AddLaserChilds then fills the laser's sub-elements. It has to run after BuildTree,
// because its steps look up elements that BuildLaser makes, and it carries on after a failing
// step, gathering the codes through Record. Both hold the tree lock for their whole run.
constexpr const char* kDatabaseCategories[] = {
    "Templates", "ParameterSets", "Configurations", "Logos", "Fonts", "Defaults",
    "TemplateLists", "TemplateBatches", "TemplateSequences", "Containers", "LineSetups", "FillingsPool",
};
constexpr const char* kDefaultsChildren[] = {"Default_ParameterSet", "Default_Configuration", "Default_Font"};

// Value entries take their text from the system value with the given number, Fixed entries carry
// their own text or none. The direct children of "Operation" are split over several tables because
// groups such as "ProductCounter" and "Lot" stand between them.
constexpr ChildSpec kOperationChildren[] = {
    Fixed("ActualTemplate"),
    Value("RelativeOperatingHours", 62),
    Value("AbsoluteOperatingHours", 62),
    Value("Clock", 59),
    Fixed("SystemState", "LaserStatusInitialize"),
    Fixed("AgingControl"),
    Fixed("ConnectedSystems"),
    Fixed("ErrorMessages"),
};
constexpr ChildSpec kProductCounter[] = {Value("ProductCounterValue", 95), Fixed("ProductCounterOffset", "0")};
constexpr ChildSpec kPrintCounter[] = {Value("PrintCounterValue", 96), Fixed("PrintCounterOffset", "0")};
constexpr ChildSpec kGlobalPrintCounter[] = {Value("GlobalPrintCounter", 99)};
constexpr ChildSpec kLot[] = {Value("LotSize", 97), Value("LotCounterValue", 98), Fixed("LotCounterOffset", "0")};
constexpr ChildSpec kOperationMiddle[] = {
    Value("EmissionSource", 19),
    Fixed("MarkingTimeLaser", "0"),
    Value("DigitalTemplateSelectCode", 100),
};
constexpr ChildSpec kGalvoOperation[] = {
    Fixed("ScanHeadID", "1"), Fixed("XPos", "0"), Fixed("YPos", "0"),
    Fixed("ZPos", "0"),       Fixed("Speed", "100"), Fixed("MovePause", "100"),
};
constexpr ChildSpec kOperationEnd[] = {
    Fixed("ClientReady", "false"),
    Value("DST", 60),
    Fixed("VectorChannelStatus", "Ready"),
    Fixed("VectorChannelPilotStatus", "Ready"),
    Fixed("LogVariables", "false"),
};

// The named child of "Root"; the skeleton's own children are found by name, so
// elements appended to "Root" later never take their place.
xmlNodePtr FindRootChild(xmlNodePtr root, const char* name)
{
    return W::FindChild(root, name);
}

// Frees the part's previous element (its first child) and appends a new one.
xmlNodePtr ReplacePart(xmlNodePtr parent, const char* name)
{
    // The first child is taken whatever its name, so the parent must hold nothing ahead of the
    // part. Freeing comes before creating: in an empty parent the new element would itself be the
    // first child. Pointers into the old part are invalid afterwards.
    if (xmlNodePtr previous = W::GetChildren(parent))
        W::FreeNode(previous);
    return W::NewChild(parent, name);
}

// The attributes in order; on a failure the element goes again.
bool SetAttributes(xmlNodePtr element, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    for (const auto& [name, value] : attributes) {
        if (!W::NewProp(element, name, value)) {
            // The caller's pointer is dead once this returns false, so callers must return without
            // touching the element again.
            W::FreeNode(element);
            return false;
        }
    }
    return true;
}

// Makes the "Database" element with its attributes and one child per category. A null name becomes
// an empty "Name". If a category cannot be made, the half-filled element stays until the next
// build replaces it.
int BuildDatabase(xmlNodePtr databases, const char* databaseName, bool online)
{
    xmlNodePtr database = ReplacePart(databases, "Database");
    if (!database)
        return code::kCannotCreate;
    auto name = Latin1ToUtf8(databaseName ? databaseName : "");
    if (!name || !SetAttributes(database, {{"Name", name.get()}, {"ID", "1"}, {"Type", online ? "online" : "offline"}}))
        return code::kCannotCreate;
    for (const char* category : kDatabaseCategories) {
        xmlNodePtr child = W::NewChild(database, category);
        if (!child)
            return code::kCannotCreate;
        // Only "Defaults" gets children at this point; the other categories start empty.
        if (std::strcmp(category, "Defaults") == 0) {
            for (const char* defaultName : kDefaultsChildren) {
                if (!W::NewChild(child, defaultName))
                    return code::kCannotCreate;
            }
        }
    }
    return code::kOk;
}

// Fills "Operation" in document order: the sequence of calls is the sequence of the elements, and
// the || chains stop at the first one that fails.
int BuildOperation(const CXmlDomTreeCtrl& tree, xmlNodePtr operation)
{
    // Makes a named element under "Operation" and fills it; false when either the element or one
    // of its children fails.
    auto group = [&](const char* name, std::span<const ChildSpec> children) {
        xmlNodePtr element = W::NewChild(operation, name);
        return element && AddChildrenOrStop(tree, element, children);
    };
    if (!AddChildrenOrStop(tree, operation, kOperationChildren) || !group("ProductCounter", kProductCounter)
        || !group("PrintCounter", kPrintCounter))
        return code::kCannotCreate;
    if (!AddChildrenOrStop(tree, operation, kGlobalPrintCounter) || !group("Lot", kLot)
        || !AddChildrenOrStop(tree, operation, kOperationMiddle))
        return code::kCannotCreate;
    xmlNodePtr galvo = W::NewChild(operation, "GalvoOperation");
    if (!galvo || !W::NewProp(galvo, "Move", "Inhibit") || !AddChildrenOrStop(tree, galvo, kGalvoOperation)
        || !AddChildrenOrStop(tree, operation, kOperationEnd))
        return code::kCannotCreate;
    return code::kOk;
}

// Makes the "Laser" element with its attributes and direct children, then fills "Operation".
// "Components" and "LaserConfiguration" stay empty here and are filled by AddLaserChilds.
int BuildLaser(const CXmlDomTreeCtrl& tree, xmlNodePtr lasers)
{
    xmlNodePtr laser = ReplacePart(lasers, "Laser");
    if (!laser)
        return code::kCannotCreate;
    auto laserName = Latin1ToUtf8(ReadSystemValue(tree, 3).text.c_str());
    // Kept in a local string because the attribute list holds only the pointer from c_str().
    const std::string id = ReadSystemValue(tree, 64).text;
    if (!laserName || !SetAttributes(laser, {{"LaserName", laserName.get()}, {"ID", id.c_str()}, {"Version", "1.0"}}))
        return code::kCannotCreate;

    xmlNodePtr operation = nullptr;
    for (const char* name : {"Components", "LaserConfiguration", "Operation"}) {
        xmlNodePtr child = W::NewChild(laser, name);
        if (!child)
            return code::kCannotCreate;
        // After the loop this points to the last element made, so "Operation" must remain the last
        // name in the list.
        operation = child;
    }
    const std::string hires = ReadSystemValue(tree, 101).text;
    if (!W::NewChild(laser, "HIRES", hires.empty() ? nullptr : hires.c_str()) || !W::NewChild(laser, "OstvalenBasic"))
        return code::kCannotCreate;
    // "RemoteService" exists only when system value 126 is "1". AddRemoteServiceChilds relies on
    // this and treats its absence as success.
    if (ReadSystemValue(tree, 126).text == "1" && !W::NewChild(laser, "RemoteService"))
        return code::kCannotCreate;
    if (!W::NewChild(laser, "SystemInformation"))
        return code::kCannotCreate;
    // Filled last, yet "Operation" keeps its place ahead of "HIRES", since the element was already
    // appended in the loop.
    return BuildOperation(tree, operation);
}

}  // namespace

int CControllerSkeleton::BuildTree(const char* databaseName, bool online)
{
    TreeLockGuard lock(m_tree);
    xmlNodePtr root = W::GetRootElement(m_tree.GetDocument());
    if (!root)
        return code::kFixedNodeMissing;
    xmlNodePtr databases = FindRootChild(root, "Databases");
    if (!databases)
        return code::kFixedNodeMissing;
    // The database comes first; if it fails, the previous laser is still in the tree unchanged.
    if (const int result = BuildDatabase(databases, databaseName, online); result != code::kOk)
        return result;

    xmlNodePtr lasers = FindRootChild(root, "Lasers");
    if (!lasers)
        return code::kFixedNodeMissing;
    if (const int result = BuildLaser(m_tree, lasers); result != code::kOk)
        return result;

    // On other machines nothing is done here, so a "System" element that already exists stays as
    // it is.
    if (m_tree.IsTurntableOrLiftingDoor()) {
        // A rebuild replaces the request state instead of adding a second "System".
        if (xmlNodePtr previous = FindRootChild(root, "System"))
            W::FreeNode(previous);
        xmlNodePtr system = W::NewChild(root, "System");
        if (!system || !W::NewChild(system, "OperationRequest", "None"))
            return code::kCannotCreate;
    }
    return code::kOk;
}

int CControllerSkeleton::AddLaserChilds(CPerDatabase* database)
{
    // The steps below take the same lock again on this thread, so the guard has to allow nesting.
    TreeLockGuard lock(m_tree);
    int result = code::kOk;
    Record(result, AddLaserComponentChilds(database));
    Record(result, AddLaserConfigurationChilds());
    int remoteCode = code::kOk;
    // remoteCode counts only when the step returns false; without a "RemoteService" element it
    // returns true and leaves the code at kOk.
    if (!AddRemoteServiceChilds(remoteCode))
        Record(result, remoteCode);
    // A further step of the controller's own configuration adds nothing here.
    return result;
}
