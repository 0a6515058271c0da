// Laser properties addressed by their property number, the boot devices, the
// machine-control branch and the actual template.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"

#include <iostream>
#include <string>

#include <libxml/tree.h>
#include <string_view>

#include "app/datatree/CXmlResponseGenerator.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/LaserPaths.h"
#include "core/persist/XmlTextRule.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
namespace laser = qx::treepath::laser;
namespace rel = qx::treepath::laser::rel;

namespace {

// A range of consecutive property numbers whose locations are a base followed by
// one name each.
struct PropertyRange {
    // A property number n stands for the name at index n - first.
    int first;
    const std::string* base;  // the names are appended to it
    // An initializer_list only refers to its names. Their array lives as long as the table because
    // each entry is initialised in place with braces.
    std::initializer_list<const char*> names;
};

// These strings are initialised from top to bottom, and many are built from earlier ones. A new
// base must stand below the strings it uses.
const std::string kLaser = laser::kLaser;
const std::string kScanner = kLaser + rel::kComponentsScanner;
const std::string kMarkingField = kScanner + "MarkingField/";
const std::string kPilotLaser = std::string(laser::kComponentsPilotLaser) + "/";
const std::string kLens = kLaser + rel::kComponentsLens;
const std::string kTube = kLaser + rel::kComponentsTube;
const std::string kConfiguration = kLaser + rel::kLaserConfiguration;
const std::string kFocusShifter = kLaser + rel::kComponentsFocusShifter;
const std::string kDefaultCalibration = kFocusShifter + "FocusShifterCalibration/DefaultCalibration/";
const std::string kUserCalibration = kFocusShifter + "FocusShifterCalibration/UserCalibration/";
const std::string kOperation = kLaser + "/Operation/";
const std::string kModule = std::string(laser::kSystemInformationHardwareModule) + "/";
const std::string kCpu = std::string(laser::kSystemInformationHardwareCPU) + "/";
const std::string kDevices = std::string(laser::kSystemInformationAvailableDevices) + "/";
const std::string kType = laser::kComponentsTypePrefix;
// The builder keeps an interface's addresses in its "Static" child, so the
// properties write them there.
const std::string kEth0 = kLaser + rel::kInterfaceEth0 + "/Static/";
const std::string kEth0Alias = kLaser + rel::kInterfaceEth0Alias + "/Static/";

// The position of a name fixes its number: 24 falls into the range that starts at 22, has index 2
// and means "Scale_x". Inserting a name in the middle would renumber those after it, so new ones
// belong at the end of a range or in an entry of their own. The ranges must not overlap, since the
// first match wins. A name may itself be a short path, as "Lot/LotSize" is.
const PropertyRange kRanges[] = {
    {19, &kOperation, {"EmissionSource"}},
    {100, &kOperation, {"DigitalTemplateSelectCode"}},
    {97, &kOperation, {"Lot/LotSize"}},
    {22, &kScanner, {"Position_x", "Position_y", "Scale_x", "Scale_y", "Rotation", "BeamSink"}},
    {47, &kScanner, {"MaxJumpSpeed", "MaxMarkingSpeed", "MaxRecommendedJumpSpeed", "MaxRecommendedMarkingSpeed"}},
    {36, &kMarkingField,
     {"UseMaxMarkingField", "EllipseX", "EllipseY", "RectangleX", "RectangleY", "UserRectangleTop",
      "UserRectangleBottom", "UserRectangleLeft", "UserRectangleRight", "UseMaxSquareXY", "MaxSquareXY"}},
    {51, &kMarkingField, {"MaxAreaRectangleX", "MaxAreaRectangleY"}},
    {28, &kPilotLaser, {"Installed", "Offset_x", "Offset_y", "RelativeScale_x", "RelativeScale_y"}},
    {33, &kLens, {"LensType", "FocalDistance", "FocalDifference"}},
    {53, &kLens, {"MountingDistance"}},
    {54, &kTube, {"Length"}},
    {55, &kConfiguration, {"Interlock-Timeout", "Language"}},
    {58, &kConfiguration, {"Timezone"}},
    {102, &kConfiguration, {"StandbyDelay", "PowerChangeDelay", "USCompliant"}},
    {66, &kEth0, {"IP", "Subnet"}},
    {68, &kEth0Alias, {"IP", "Subnet"}},
    {105, &kFocusShifter,
     {"FocusShifterAttached", "FocusShifterType", "FocusShifterName", "DefaultJumpSpeed", "DefaultJumpDelay"}},
    {118, &kFocusShifter, {"MaxTravelLength"}},
    {110, &kDefaultCalibration, {"MaxPosOffset", "MaxNegOffset"}},
    {112, &kUserCalibration,
     {"ZAxisPos1", "ZAxisPos2", "ZAxisPos3", "FocusDistanceAtPos1", "FocusDistanceAtPos2", "FocusDistanceAtPos3"}},
    {119, &kType, {"BoardTemperature", "LaserTemperature", "HeadTemperature"}},
    {136, &kType, {"HeadEnvironmentTemperature", "CPUTemperature"}},
    {140, &kModule, {"ModuleName", "ModuleVendor"}},
    {142, &kCpu, {"CPUModel", "CPUCores"}},
    {144, &kDevices, {"InternalStorage"}},
    {147, &kDevices, {"SDCard"}},
    {149, &kDevices, {"USBStorage"}},
    {151, &kDevices, {"USBStorages"}},
};

// The location of a property number; empty when the number names none.
std::string PropertyLocation(int number)
{
    // The laser's name is an attribute, hence the "@" step, and it has no entry in the table.
    if (number == 3)
        return kLaser + "/" + "@" + "LaserName";
    for (const PropertyRange& range : kRanges) {
        const int index = number - range.first;
        // Number 38 in the range from 36 gives index 2, "EllipseY". Number 57 gives index 2 in the
        // range from 55, which has only two names, and no other range takes it, so the location is
        // empty.
        if (index >= 0 && index < static_cast<int>(range.names.size()))
            return *range.base + range.names.begin()[index];
    }
    return {};
}

// The names equal those of the available devices with the numbers 144, 147 and 149, but they are
// used below a different parent.
const char* BootDeviceName(int number)
{
    switch (number) {
    case 145: return "InternalStorage";
    case 148: return "SDCard";
    case 150: return "USBStorage";
    default: return nullptr;
    }
}

}  // namespace

// A boot device is marked by a child of its name with the content "true". Switching one off is
// done through the child itself, not by writing "false". The result is kOk even when the number,
// the value or the parent is missing, and this method itself sends no command.
int CXmlDomTreeCtrl::SetBootDevice(const char* value, int propertyNumber)
{
    const char* name = BootDeviceName(propertyNumber);
    xmlNodePtr devices = FindNodeAt(laser::kSystemInformationBootDevice);
    if (!name || !value || !devices)
        return code::kOk;
    xmlNodePtr child = W::FindChild(devices, name);
    // The comparison is exact, so "TRUE" or "1" counts as switching off.
    if (std::string_view(value) == "true") {
        if (child)
            W::SetContent(child, "true");
        else
            W::NewChild(devices, name, "true");
    } else if (child) {
        W::FreeNode(child);
    }
    return code::kOk;
}

// Handles a number in one of three ways: by a setter of its own, as a boot device, or by the
// location from the table, whose node is written and then sent. A null value or an unknown number
// is ignored with kOk.
int CXmlDomTreeCtrl::SetLaserProperty(int propertyNumber, const char* value)
{
    if (!value)
        return code::kOk;
    // None of these numbers is in the table, so without their case they would be dropped silently
    // as unknown.
    switch (propertyNumber) {
    case 59: return SetClock(value);
    case 60: return SetDST(value);
    case 62: return SetAbsoluteOperatingHours(value);
    case 95: return SetProductCounterValue(value);
    case 96: return SetPrintCounterValue(value);
    case 98: return SetLotCounterValue(value);
    case 99: return SetGlobalPrintCounter(value);
    case 145: case 148: case 150: return SetBootDevice(value, propertyNumber);
    default: break;
    }
    const std::string location = PropertyLocation(propertyNumber);
    if (location.empty())
        return code::kOk;
    // Attribute and element alike take the shared text rule, so a Latin-1 name or a
    // control character cannot make the tree or the document ill-formed.
    const std::string text = qx::ToXmlText(value);
    if (propertyNumber == 3) {
        // The name is set through its element before the search below, which looks for the
        // attribute node itself.
        if (xmlNodePtr laserElement = FindNodeAt(laser::kLaser))
            W::UpdateProp(laserElement, "LaserName", text.c_str());
    }
    int result = code::kOk;
    xmlNodePtr node = FindNode(location.c_str(), result);
    if (node) {
        // An attribute is written through its parent element and its name, while an element takes
        // the text as its content.
        if (node->type == XML_ATTRIBUTE_NODE)
            W::UpdateProp(W::GetParent(node), W::GetName(node), text.c_str());
        else
            W::SetContent(node, text.c_str());
        // Sent after the write, with the location that was used to find the node.
        result = SendNodeCommand(node, true, location.c_str());
    } else {
        // The error code set by the search is kept and becomes the return value.
        std::cout << "node not found " << location << std::endl;
    }
    if (result != code::kOk)
        std::cout << "XML error " << result << " while writing " << value << " to path \n" << location << std::endl;
    return result;
}

// Fills the existing "MachineControl" element with its parts, one after the other. It returns true
// only if every part was added. False covers a build that was not asked for, a machine of another
// type and a step that failed.
bool CXmlDomTreeCtrl::BuildMachineControl(bool build)
{
    if (!build || !FindNodeAt("//Root"))
        return false;
    xmlNodePtr control = FindNodeAt("/Root/MachineControl");
    if (!control || !IsTurntableOrLiftingDoor())
        return false;
    // The settings go into the "MachineInstallation" child, which this method looks up and does
    // not create. The parts that follow are new children.
    if (!m_pSkeleton->AddPartPresenceSettings(W::FindChild(control, "MachineInstallation")))
        return false;
    xmlNodePtr states = W::NewChild(control, "MachineStates");
    if (!states || !m_pSkeleton->AddMachineStatesChilds(states))
        return false;
    xmlNodePtr messages = W::NewChild(control, "MachineMessages");
    // Messages start out as not acknowledged.
    if (!messages || !W::UpdateProp(messages, "Ack", "false"))
        return false;
    xmlNodePtr operation = W::NewChild(control, "MachineOperation");
    if (!operation || !m_pSkeleton->AddMachineOperationChilds(operation))
        return false;
    xmlNodePtr io = W::NewChild(control, "UserIO");
    if (!io || !m_pSkeleton->AddIOChilds(io))
        return false;
    return W::NewChild(control, "AxesOperationMode", "Disabled") != nullptr;
}

// Makes a template the actual one, provided that its ID is known to the tree, and sends the
// matching response.
int CXmlDomTreeCtrl::SetActualTemplate(const char* templateId, const void* context)
{
    if (!templateId || !context)
        return code::kMissing;
    int result = code::kOk;
    bool known = false;
    // The ID may belong to a template, a list, a batch or a sequence, and the first hit ends the
    // search. Each try overwrites the result, so an unknown ID returns the code of the last try,
    // the one for sequences.
    for (const char* prefix : {qx::treepath::db::kTemplateIdPrefix, qx::treepath::db::kTemplateListIdPrefix,
                               qx::treepath::db::kTemplateBatchIdPrefix,
                               qx::treepath::db::kTemplateSequenceIdPrefix}) {
        if (FindNodeByAttribute(prefix, templateId, result)) {
            known = true;
            break;
        }
    }
    if (!known)
        return result;
    xmlNodePtr actual = FindNode(laser::kOperationActualTemplate, result);
    if (!actual)
        return result;
    // Only an element of exactly this name is overwritten.
    if (std::string_view(W::GetName(actual)) != "ActualTemplate")
        return code::kNoNodeTable;
    W::SetContent(actual, templateId);
    // Built after the content is set, because the ID is not passed to the generator. The outcome
    // of sending does not affect the return value.
    if (qx::XmlText document = CXmlResponseGenerator(*this).MakeActualTemplateResponse())
        SendCommand(document.get());
    return code::kOk;
}
