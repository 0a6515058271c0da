#pragma once
#include <string>

#include "core/persist/CXmlLibWrapper.h"

class CPerDatabase;
class CXmlDomTreeCtrl;

// The controller's part of the data tree mirror: the "Database" and "Laser" skeletons
// with the laser's components, configuration, remote service and machine control, their
// values from the controller's system values. The tree owns one; the builders write into
// the tree's document and take no lock.
//
// Values of the controller come from GetSystemValue; elements that exist only when a value
// is available are left out. Codes: 40004 element or attribute not made, 40005 skeleton
// parent missing, 40015 marking head missing, find codes.
class CControllerSkeleton {
public:
    explicit CControllerSkeleton(CXmlDomTreeCtrl& tree) : m_tree(tree) {}
    CControllerSkeleton(const CControllerSkeleton&) = delete;
    CControllerSkeleton& operator=(const CControllerSkeleton&) = delete;

    // Replaces the "Database" under "Databases" (Name: the Latin-1 name as UTF-8,
    // ID "1", Type "online"/"offline") with its twelve category children, and the
    // "Laser" under "Lasers" with its parts and the "Operation" states; both parents
    // are found by name. With a turntable or lifting door, "System" with
    // "OperationRequest" "None" goes at the end of "Root" (an earlier one replaced).
    int BuildTree(const char* databaseName, bool online);
    // Components, configuration and remote service of the laser; the first non-zero
    // code of the three, in that order.
    int AddLaserChilds(CPerDatabase* database);
    // The children of ".../Laser/Components"; the first code recorded. Never 0 in
    // this system: the two reserved extension steps add nothing and report 40000.
    int AddLaserComponentChilds(CPerDatabase* database);
    // Sub-steps of the components. Those with a code output write the recorded code
    // back, print "XML error <code>..." when one is recorded and return true when
    // none is. The tube step starts with the code the variable holds.
    bool AddLaserComponentTypeChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentFocusShifterChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentScannerChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentLensChilds(xmlNodePtr element, int& code);
    bool AddLaserComponentTubeChilds(xmlNodePtr element, int& code);
    // 0, or 40004 at the first child not made (the rest not made).
    int AddLaserComponentPilotLaserChilds(xmlNodePtr element);
    // True when every child was made.
    bool AddLaserComponentPowerMeterChilds(xmlNodePtr element);
    // Module versions (see ControllerTreeSoftware.cpp for the module names); the
    // memory-card version also goes to the database as "Config"/"MemoryCardVersion".
    bool AddLaserComponentSoftwareVersionChilds(xmlNodePtr element, int& code, CPerDatabase* database);
    int AddLaserConfigurationChilds();
    int AddNetworksChilds(xmlNodePtr networks);
    // True with `code` untouched when the laser has no "RemoteService".
    bool AddRemoteServiceChilds(int& code);
    // Marking field of the head "Heads"/"Ostvalen" in mm; 40015 without the head.
    bool AddMarkingFieldChilds(xmlNodePtr element, int& code, CPerDatabase* database);
    // Machine-control parts: false at the first element or attribute not made.
    bool AddPartPresenceSettings(xmlNodePtr element);
    bool AddMachineStatesChilds(xmlNodePtr element);
    bool AddMachineOperationChilds(xmlNodePtr element);
    bool AddIOChilds(xmlNodePtr element);


private:
    CXmlDomTreeCtrl& m_tree;
};
