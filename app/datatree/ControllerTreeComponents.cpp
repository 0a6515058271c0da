// The description of the laser's components under ".../Laser/Components".
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/LaserPaths.h"
#include "app/datatree/internal/ControllerTreeSupport.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using namespace qx::ctree;

namespace {

// Fills the laser's "Components" element. AddLaserComponentChilds looks it up, appends one element
// per component in a set order and passes most of them to a sub-step that adds children from the
// tables below. A failure does not end the run: codes are gathered in one variable and returned at
// the end, so a nonzero result can go with a largely complete tree. Elements are appended without
// a search for existing ones, so a second run on the same "Components" would double them;
// BuildTree has to supply a new one first.
constexpr ChildSpec ZeroWhenEmpty(const char* name, int identifier) { return {name, identifier, nullptr, Fill::ZeroWhenEmpty}; }
constexpr ChildSpec ZeroWhenNotNumber(const char* name, int identifier)
{
    return {name, identifier, nullptr, Fill::ZeroWhenNotNumber};
}

// The number selects the system value, so a name and its number must move together. Neighbours do
// not follow in numeric order: "HeadTemperature" is 121 and "LaserTemperature" after it is 120.
constexpr ChildSpec kTypeChildren[] = {
    Value("TypeName", 0),
    Value("SourceType", 1),
    Value("Branding", 2),
    Value("MaxCurrent_T0", 4),
    Value("MaxCurrent", 5),
    Value("MinCurrent", 6),
    Value("MaxFrequency", 7),
    Value("MinFrequency", 8),
    ZeroWhenNotNumber("PCW_Gradient", 20),
    ZeroWhenNotNumber("PCW_Offset", 21),
    Value("TickleFrequency", 9),
    Value("TickleWidth", 10),
    Value("MaxFlow", 11),
    Value("MinFlow", 12),
    Value("SupplyTemperature", 13),
    Value("BoardTemperature", 119),
    Value("HeadTemperature", 121),
    Value("LaserTemperature", 120),
    Value("HeadEnvironmentTemperature", 136),
    Value("CPUTemperature", 137),
    Value("LaserFileVersion", 14),
    ZeroWhenEmpty("Wavelength", 15),
    ZeroWhenEmpty("MaxPower", 16),
    ZeroWhenEmpty("MinPulsewidth", 17),
    ZeroWhenEmpty("MaxPulsewidth", 18),
};

constexpr ChildSpec kFocusShifterChildren[] = {
    Value("FocusShifterAttached", 105), Value("FocusShifterType", 106), Value("FocusShifterName", 107),
    Value("DefaultJumpSpeed", 108),     Value("DefaultJumpDelay", 109), Value("MaxTravelLength", 118),
};
constexpr ChildSpec kDefaultCalibration[] = {Value("MaxPosOffset", 110), Value("MaxNegOffset", 111)};
constexpr ChildSpec kUserCalibration[] = {
    Value("ZAxisPos1", 112),           Value("ZAxisPos2", 113),           Value("ZAxisPos3", 114),
    Value("FocusDistanceAtPos1", 115), Value("FocusDistanceAtPos2", 116), Value("FocusDistanceAtPos3", 117),
};

constexpr ChildSpec kLensChildren[] = {
    Value("LensType", 33), Value("FocalDistance", 34), Value("FocalDifference", 35), Value("MountingDistance", 53),
};
constexpr ChildSpec kTubeChildren[] = {Value("Length", 54)};
constexpr ChildSpec kPilotLaserChildren[] = {
    Value("Installed", 28),       Value("Offset_x", 29),        Value("Offset_y", 30),
    Value("RelativeScale_x", 31), Value("RelativeScale_y", 32),
};

// Start values only: no entry reads a system value, and those without text are made as bare
// elements.
constexpr ChildSpec kPowerMeterChildren[] = {
    Fixed("pmVersion"),       Fixed("pmMinPower"),     Fixed("pmMaxPower"),
    Fixed("pmRequestTime"),   Fixed("pmUpdateTime"),   Fixed("pmPreparationTime"),
    Fixed("pmWarmUpTime"),    Fixed("pmMeasureTime"),  Fixed("pmCoolDownTime"),
    Fixed("pmTemplate"),      Fixed("pmMarkingIntensity", "0"), Fixed("pmMarkingFrequency", "0"),
    Fixed("pmIsEnabled", "false"), Fixed("pmSensorInstalled", "false"), Fixed("pmServiceMode", "false"),
    Fixed("pmShouldRead", "false"), Fixed("pmMeasuredPower"), Fixed("pmState"),
};

// Components without children of their own in this system.
constexpr const char* kPlainComponents[] = {"Powersupply", "Controller", "Cooler", "Panel", "ControlInterface"};

// Sub-steps with a code output share their ending: the message, the code written
// back, true when none is recorded.
bool FinishStep(int recorded, int& code, const char* where)
{
    // The code is written back on success too, so whatever the caller's variable held before is
    // replaced by kOk. The location text serves only the message.
    if (recorded != code::kOk)
        PrintXmlError(recorded, where);
    code = recorded;
    return recorded == code::kOk;
}

// Reserved extension steps of the components: one for the "Components" element and
// one for the whole tree. Nothing is defined for them, so they add nothing and say
// the extension is missing.
int AddComponentExtension(xmlNodePtr /*components*/) { return code::kMissing; }
int AddTreeExtension(CXmlDomTreeCtrl& /*tree*/) { return code::kMissing; }

}  // namespace

// Adds the type data of the laser; a child that cannot be made is recorded, reported by FinishStep
// and returned through code.
bool CControllerSkeleton::AddLaserComponentTypeChilds(xmlNodePtr element, int& code)
{
    int recorded = code::kOk;
    AddChildren(m_tree, element, kTypeChildren, recorded);
    return FinishStep(recorded, code, " while AddLaserComponentTypeChilds");
}

// Children that fail here are deliberately not reported: code becomes kOk and the result is true
// in each case. The caller checks only that the "FocusShifter" element itself was made.
bool CControllerSkeleton::AddLaserComponentFocusShifterChilds(xmlNodePtr element, int& code)
{
    int ignored = code::kOk;
    AddChildren(m_tree, element, kFocusShifterChildren, ignored);
    if (xmlNodePtr calibration = W::NewChild(element, "FocusShifterCalibration")) {
        // The two calibration blocks are independent, so "UserCalibration" is still tried when
        // "DefaultCalibration" fails.
        if (xmlNodePtr defaults = W::NewChild(calibration, "DefaultCalibration"))
            AddChildren(m_tree, defaults, kDefaultCalibration, ignored);
        if (xmlNodePtr user = W::NewChild(calibration, "UserCalibration"))
            AddChildren(m_tree, user, kUserCalibration, ignored);
    }
    code = code::kOk;
    return true;
}

bool CControllerSkeleton::AddLaserComponentScannerChilds(xmlNodePtr /*element*/, int& code)
{
    // The scan head describes itself to the controller; nothing to add here.
    code = code::kOk;
    return true;
}

bool CControllerSkeleton::AddLaserComponentLensChilds(xmlNodePtr element, int& code)
{
    int recorded = code::kOk;
    AddChildren(m_tree, element, kLensChildren, recorded);
    return FinishStep(recorded, code, "in AddLaserComponentLensChilds");
}

bool CControllerSkeleton::AddLaserComponentTubeChilds(xmlNodePtr element, int& code)
{
    // Unlike the other steps, this one starts from the code passed in. If the caller hands over
    // 40004 from an earlier component, the step prints its message and returns false with 40004
    // even when "Length" was made.
    int recorded = code;
    AddChildren(m_tree, element, kTubeChildren, recorded);
    return FinishStep(recorded, code, "in AddLaserComponentTubeChilds");
}

// Stops at the first child that fails, and then "State" is not made either.
int CControllerSkeleton::AddLaserComponentPilotLaserChilds(xmlNodePtr element)
{
    if (!AddChildrenOrStop(m_tree, element, kPilotLaserChildren))
        return code::kCannotCreate;
    // The same system value 28 fills the "Installed" child. Only the exact text "1" gives "Idle";
    // any other text, an empty one included, gives "None".
    const bool installed = ReadSystemValue(m_tree, 28).text == "1";
    return W::NewChild(element, "State", installed ? "Idle" : "None") ? code::kOk : code::kCannotCreate;
}

// Each part is tried and its outcome kept in its own variable. Joining the calls directly with &&
// would skip the children once the "type" attribute had failed. The recorded code is not passed
// on; the caller turns false into kCannotCreate.
bool CControllerSkeleton::AddLaserComponentPowerMeterChilds(xmlNodePtr element)
{
    int recorded = code::kOk;
    const bool typeSet = W::NewProp(element, "type", "none") != nullptr;
    const bool childrenMade = AddChildren(m_tree, element, kPowerMeterChildren, recorded);
    xmlNodePtr messages = W::NewChild(element, "pmErrorMessages");
    const bool ackSet = messages && W::NewProp(messages, "Ack", "false");
    return typeSet && childrenMade && ackSet;
}

// Returns the lookup's code when "Components" is not found, otherwise the gathered code. The
// database goes only to the software version step, which accepts null and then stores no memory
// card entry.
int CControllerSkeleton::AddLaserComponentChilds(CPerDatabase* database)
{
    TreeLockGuard lock(m_tree);
    int find = code::kOk;
    xmlNodePtr components = m_tree.FindNode(qx::treepath::laser::kComponents, find);
    if (!components)
        return find;

    int recorded = code::kOk;
    // A component element and its sub-step; a failed sub-step records its own code.
    auto withStep = [&](const char* name, auto step) {
        // The element stays in the tree when its step fails; only the code tells of it.
        xmlNodePtr element = W::NewChild(components, name);
        if (!element) {
            Record(recorded, code::kCannotCreate);
            return;
        }
        int stepCode = code::kOk;
        if (!step(element, stepCode))
            Record(recorded, stepCode);
    };
    // These three are required by every controller: not made overrides any code.
    auto required = [&](const char* name, const char* text) {
        if (!W::NewChild(components, name, text))
            recorded = code::kCannotCreate;
    };

    withStep("Type", [&](xmlNodePtr e, int& c) { return AddLaserComponentTypeChilds(e, c); });
    if (xmlNodePtr focusShifter = W::NewChild(components, "FocusShifter")) {
        int ignored = code::kOk;
        AddLaserComponentFocusShifterChilds(focusShifter, ignored);
    } else {
        // Assigned directly, as in the lambda above, so it replaces a code recorded by "Type". The
        // element is made by hand here because its children are added to it.
        recorded = code::kCannotCreate;
    }
    withStep("Scanner", [&](xmlNodePtr e, int& c) { return AddLaserComponentScannerChilds(e, c); });
    for (const char* name : kPlainComponents) {
        if (!W::NewChild(components, name))
            Record(recorded, code::kCannotCreate);
    }
    withStep("Lens", [&](xmlNodePtr e, int& c) { return AddLaserComponentLensChilds(e, c); });
    withStep("SoftwareVersion", [&](xmlNodePtr e, int& c) {
        return AddLaserComponentSoftwareVersionChilds(e, c, database);
    });
    // Availability and text are separate: an available but empty value 63 still gives a "Display"
    // element without text, while an unavailable one gives no element and no error.
    if (const SystemValue display = ReadSystemValue(m_tree, 63); display.available) {
        if (!W::NewChild(components, "Display", display.text.empty() ? nullptr : display.text.c_str()))
            Record(recorded, code::kCannotCreate);
    }
    withStep("Tube", [&](xmlNodePtr e, int& c) {
        // Must be set before the call, because the tube step reads its start code from c and
        // withStep has preset that to kOk.
        c = recorded;
        return AddLaserComponentTubeChilds(e, c);
    });
    // The pilot laser step returns a code rather than a bool, so the lambda translates it to the
    // form withStep expects.
    withStep("PilotLaser", [&](xmlNodePtr e, int& c) {
        c = AddLaserComponentPilotLaserChilds(e);
        return c == code::kOk;
    });
    required("TriggerDetectorAttached", "undefined");
    required("EncoderAttached", "undefined");
    withStep("PowerMeter", [&](xmlNodePtr e, int& c) {
        const bool made = AddLaserComponentPowerMeterChilds(e);
        c = made ? code::kOk : code::kCannotCreate;
        return made;
    });
    // Both extension steps return kMissing, so that code reaches Record on each run that gets this
    // far, whatever the components gave.
    Record(recorded, AddComponentExtension(components));
    Record(recorded, AddTreeExtension(m_tree));
    return recorded;
}
