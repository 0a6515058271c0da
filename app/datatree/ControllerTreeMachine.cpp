// Initial machine-control states and the marking field of the marking head.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ControllerSkeleton.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/ControllerTreeSupport.h"
#include "core/model/PHead.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;
using namespace qx::ctree;

namespace {

// Writes the start states of the machine control elements and the marking field of the head
// "Ostvalen". The machine steps append fixed texts and stop at the first failure, whereas the
// marking field step tries each child and reports one code. All of them work on an element given
// by the caller, and none takes the tree lock itself. Head lengths are divided by this constant
// before they are written, so 250000 units become 25 mm.
constexpr double kUnitsPerMm = 10000.0;

constexpr ChildSpec kMachineStates[] = {
    Fixed("Workstation", "Init"),          Fixed("Actor", "Stopped"),
    Fixed("SystemOperationMode", "Disabled"), Fixed("Startswitch", "Unknown"),
    Fixed("Stopswitch", "Unknown"),        Fixed("SafetyDoors", "Unknown"),
    Fixed("Lightgrid", "NotAvailable"),    Fixed("LaserheadCollision", "0"),
    Fixed("PartPresentInside", "false"),   Fixed("PartPresentOutside", "false"),
    Fixed("TriggerSet", "false"),
};
constexpr ChildSpec kLiftingDoor[] = {Fixed("Position", "0"), Fixed("Feedback", "0")};
constexpr ChildSpec kTurntable[] = {Fixed("Angle", "0"), Fixed("Feedback", "0")};
constexpr ChildSpec kIO[] = {Fixed("Input", "0"), Fixed("Output", "0")};

// A child with the attribute Move="Inhibit" and its children.
bool AddMovable(const CXmlDomTreeCtrl& tree, xmlNodePtr parent, const char* name, std::span<const ChildSpec> children)
{
    xmlNodePtr element = W::NewChild(parent, name);
    return element && W::NewProp(element, "Move", "Inhibit") && AddChildrenOrStop(tree, element, children);
}

// The named child, made when missing.
xmlNodePtr TakeOrMake(xmlNodePtr parent, const char* name, const char* text)
{
    // An existing child keeps its own text; the text argument applies only to a new one.
    if (xmlNodePtr existing = W::FindChild(parent, name))
        return existing;
    return W::NewChild(parent, name, text);
}

}  // namespace

// Can be repeated without effect: a "PartPresence" already set to "false" is not turned back to
// "true".
bool CControllerSkeleton::AddPartPresenceSettings(xmlNodePtr element)
{
    xmlNodePtr settings = TakeOrMake(element, "Settings", nullptr);
    return settings && TakeOrMake(settings, "PartPresence", "true");
}

bool CControllerSkeleton::AddMachineStatesChilds(xmlNodePtr element)
{
    return AddChildrenOrStop(m_tree, element, kMachineStates);
}

// The && chain fixes the element order, and nothing after the first failure is made.
bool CControllerSkeleton::AddMachineOperationChilds(xmlNodePtr element)
{
    return W::NewChild(element, "WorkstationOperationMode", "Idle") && AddMovable(m_tree, element, "LiftingDoor", kLiftingDoor)
           && AddMovable(m_tree, element, "Turntable", kTurntable) && W::NewChild(element, "SequenceMode", "Standard")
           && W::NewChild(element, "LightControl", "Off");
}

bool CControllerSkeleton::AddIOChilds(xmlNodePtr element)
{
    return AddChildrenOrStop(m_tree, element, kIO);
}

bool CControllerSkeleton::AddMarkingFieldChilds(xmlNodePtr element, int& code, CPerDatabase* database)
{
    // A null database, an absent entry and an entry of another type all end as a null head and so
    // give kNoMarkingHead.
    const auto* head = database ? dynamic_cast<const PHead*>(database->GetEntry("Heads", "Ostvalen")) : nullptr;
    if (!head) {
        code = code::kNoMarkingHead;
        return false;
    }
    // Without lens or scanner the head cannot compute its field: the field it last
    // computed (its "MarkingField") stands.
    const MarkingField stored = head->GetStoredMarkingField();
    float e = stored.e, f = stored.f, x = stored.x, y = stored.y;
    head->GetMarkingField(e, f, x, y, -1.0f);
    const MarkingRect& user = head->GetUserMarkingRect();

    // The tree's X axis is the head's second coordinate, its Y axis the first.
    const double ellipseSquare = (e == 0.0f || f == 0.0f) ? 0.0 : double(e) * f / std::hypot(double(e), double(f));
    // ellipseSquare is the side of the largest square inside an ellipse with axes e and f. For
    // 300000 and 400000 units it is 240000, or 24 mm. A zero axis gives 0 and avoids dividing zero
    // by zero. The minimum also keeps the square within the rectangle x by y.
    const double maxSquare = std::min({ellipseSquare, double(x), double(y)});
    // The largest rectangle inside an ellipse has sides of axis / sqrt(2), each capped here by the
    // rectangular field. With f = 400000 that is about 282843 units; if y is 250000, the result is
    // 25 mm.
    const double areaX = std::min(f / std::sqrt(2.0), double(y));
    const double areaY = std::min(e / std::sqrt(2.0), double(x));
    auto mm = [](double units) { return qx::FormatG(units / kUnitsPerMm); };
    // The user rectangle follows the same axis swap: left and right come from y2 and y1, top and
    // bottom from x2 and x1.
    const std::string texts[][2] = {
        {"EllipseX", mm(f)},
        {"EllipseY", mm(e)},
        {"RectangleX", mm(y)},
        {"RectangleY", mm(x)},
        {"UseMaxMarkingField", head->IsEllipticMarkingField() ? "true" : "false"},
        {"UserRectangleLeft", mm(user.y2)},
        {"UserRectangleRight", mm(user.y1)},
        {"UserRectangleTop", mm(user.x2)},
        {"UserRectangleBottom", mm(user.x1)},
        {"UseMaxSquareXY", "true"},
        {"MaxSquareXY", mm(maxSquare)},
        {"MaxAreaRectangleX", mm(areaX)},
        {"MaxAreaRectangleY", mm(areaY)},
    };
    int recorded = code::kOk;
    for (const auto& [name, text] : texts) {
        if (!W::NewChild(element, name.c_str(), text.c_str()))
            Record(recorded, code::kCannotCreate);
    }
    code = recorded;
    return recorded == code::kOk;
}
