/*
 * Carries one command, already applied to the data tree, to the executor or the object database
 * and answers with a result code. A handler first checks the action where it restricts one, then
 * reads names and values from the command element or the tree, makes its call and translates the
 * executor's numbers into processor codes. Changes inside a template end in UpdateTemplate, given
 * a path that climbs from the location to the enclosing "Template". The base in this class answers
 * kNotFound there, so a derived class must override it before such changes can succeed. Database,
 * executor and tree are borrowed and must outlive the object.
 */
#include "app/remoteexec/CXmlCommandQXProcessor.h"

#include <charconv>
#include <cstring>

#include "app/datatree/CommandDocHelpers.h"
#include "app/datatree/DatabasePaths.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/IDatabaseCommands.h"
#include "app/remote/IJobDataCommands.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "app/remoteexec/ProcessorCodes.h"
#include "app/remoteexec/internal/ProcessorTree.h"
#include "core/barcode/BarcodeLimits.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

using namespace qx::processor;
namespace code = qx::xmlcode;

namespace {

// The executor's codes as the processor reports them.
constexpr int kExecutorNoDatabase = 3;
// Translated only for a laser start; from other calls this number would pass through unchanged.
constexpr int kExecutorNetworkStartRefused = 55;
constexpr int kExecutorJobMissing = 7;
constexpr int kExecutorFailed = 1;
constexpr int kExecutorTypeError = 14;
constexpr int kExecutorNoVariable = 15;

// The leading optional sign and decimal digits of the text (blanks before them
// skipped); 0 when there are none.
int LeadingInt(const std::string& text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand: "  +12mm" gives 12.
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    // The zero is also the answer on failure: from_chars leaves the value untouched when no digits
    // follow or the number does not fit an int.
    int value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

// The leading decimal number of the text, read the same way.
float LeadingFloat(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    // from_chars ignores the program's locale, so the decimal sign is always a point: "1.5e2"
    // gives 150, while "1,5" stops at the comma and gives 1.
    float value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value, std::chars_format::general);
    return value;
}

}  // namespace

CXmlCommandQXProcessor::CXmlCommandQXProcessor(qx::IProcessorDatabase& database, CQuorvantixCommands& executor,
                                               const CXmlDomTreeCtrl& tree)
    : CXmlCommandProcessor(tree), m_pDatabase(&database), m_Executor(executor)
{
    // A virtual call made during construction does not reach overrides in a further derived class,
    // so such a class has to add keys from its own constructor. Handlers it overrides are still
    // reached, because a pointer to a virtual member function dispatches by the object's final
    // type.
    BuildHandlerTable();
}

// Only the font pool is owned here. It starts as null, and deleting null does nothing.
CXmlCommandQXProcessor::~CXmlCommandQXProcessor() { delete m_pFontPool; }

int CXmlCommandQXProcessor::HandleRoot(const char*, const char*, xmlNodePtr) { return code::kNoHandler; }

int CXmlCommandQXProcessor::HandleRefusedAction(const char*, const char*, xmlNodePtr) { return code::kActionRefused; }

int CXmlCommandQXProcessor::HandleUnchanged(const char*, const char*, xmlNodePtr) { return 0; }

// The end point of the content handlers below; they return its code as their own.
int CXmlCommandQXProcessor::UpdateTemplate(const std::string&) { return code::kNotFound; }

// Not virtual, unlike UpdateTemplate: HandleTemplate and HandleTemplates stay bound to this body,
// so a derived class that stores templates has to override those two handlers.
int CXmlCommandQXProcessor::UpdateTemplateFromNode(xmlNodePtr, StoreMode) { return code::kNotFound; }

// --- laser, actual template, variable values ---------------------------------------------------

int CXmlCommandQXProcessor::SetLaserStatus(const char* status, const char*)
{
    CQuorvantixCommands* executor = &m_Executor;
    if (ActionIs(status, "LaserStatusMarking")) {
        const int result = executor->StartLaser();
        if (result == kExecutorNoDatabase)
            return code::kLaserRefused;
        // Results other than the two translated ones, 0 for success included, reach the caller as
        // the executor gave them.
        return result == kExecutorNetworkStartRefused ? code::kNetworkStartRefused : result;
    }
    if (ActionIs(status, "LaserStatusReady")) {
        const int result = executor->StopLaser();
        return result == kExecutorNoDatabase ? code::kLaserRefused : result;
    }
    return code::kActionRefused;
}

int CXmlCommandQXProcessor::TemplateNameById(const std::string& id, std::string& name) const
{
    // The look-up's own code is dropped: a missing template and one without a "Name" both answer
    // kIncomplete. The output name is written only on success.
    int found = 0;
    xmlNodePtr node = FindByAttribute(qx::treepath::db::kTemplateIdPrefix, id, found);
    std::optional<std::string> text = Attribute(node, "Name");
    if (!text)
        return code::kIncomplete;
    name = *text;
    return 0;
}

int CXmlCommandQXProcessor::HandleActualTemplate(const char* action, const char*, xmlNodePtr element)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    // The command's text holds a template ID, but the executor selects by name, so the ID is first
    // resolved in the tree.
    std::string name;
    if (int result = TemplateNameById(TextOf(element), name); result != 0)
        return result;
    // This is the executor's database interface, not the one this class returns from its own
    // Database().
    const int result = m_Executor.Database().SetActualTemplate(name);
    if (result == kExecutorJobMissing)
        return code::kReferenceMissing;
    return result == kExecutorNoDatabase ? code::kNoDatabase : result;
}

int CXmlCommandQXProcessor::HandleValue(const char* action, const char* location, xmlNodePtr element)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    const std::string value = TextOf(element);
    int found = 0;
    xmlNodePtr node = FindNode(location, found);
    if (!node)
        return found;
    // The new value comes from the command element, the names from the tree: the location's node
    // must sit directly in a "Prompt" or "SerialNumber", whose parent is the variable carrying the
    // "Name".
    xmlNodePtr kind = ParentElement(node);
    xmlNodePtr variable = ParentElement(kind);
    if (!kind || !variable)
        return code::kParentMissing;
    std::optional<std::string> name = Attribute(variable, "Name");
    if (!name)
        return code::kNameMissing;
    const bool prompt = NameIs(kind, "Prompt");
    if (!prompt && !NameIs(kind, "SerialNumber"))
        return code::kWrongParent;
    CQuorvantixCommands* executor = &m_Executor;
    int result = 0;
    // The location names its job (the template element's "Name"): the value goes to that
    // job's variable, whatever job the job panel shows (after a direct marking that is the
    // helper job, which has a variable of the same name). Without a job the panel's.
    const std::optional<std::string> job = Attribute(CXmlLibWrapper::FindNamedNode(variable, "Template"), "Name");
    // An empty job name is treated like a missing one and falls back to the panel's job.
    if (job && !job->empty()) {
        const std::string side = m_pDatabase->IsOnline() ? "online" : "offline";
        result = executor->JobData().SetVarList(side, *job, VariableListEntry(prompt, *name, value));
    } else if (prompt) {
        result = executor->JobData().SetExternText(*name, value);
    } else {
        result = executor->JobData().SetSerial(*name, value);
    }
    // One translation serves all three calls above; a result not listed, such as 0, is returned
    // unchanged.
    switch (result) {
    case kExecutorNoDatabase:
        return code::kNoDatabase;
    case kExecutorFailed:
        return code::kNotFound;
    case kExecutorTypeError:
        return code::kTypeError;
    case kExecutorNoVariable:
        return code::kNoSuchVariable;
    default:
        return result;
    }
}

std::string CXmlCommandQXProcessor::VariableListEntry(bool prompt, const std::string& name, const std::string& value)
{
    // A serial carries no length field: name "Nr" and value "42" give "Serial:Nr:42".
    if (!prompt)
        return "Serial:" + name + ":" + value;
    // A prompt's value goes with its length in bytes (six digits), so it may hold ':'.
    std::string length = std::to_string(value.size());
    // Pads with zeros on the left: the value "A:7" has 3 bytes, so name "Lot" gives
    // "Prompt:Lot:000003:A:7". A length of more than six digits is written in full, not cut.
    if (length.size() < 6)
        length.insert(0, 6 - length.size(), '0');
    return "Prompt:" + name + ":" + length + ":" + value;
}

// --- template adjustment -----------------------------------------------------------------------------

std::string CXmlCommandQXProcessor::FormatJobPosition(const AdjustValues& values)
{
    // Every value is written, even an unchanged one: 100, -50, 90 and scales of 1 give
    // "x=100,y=-50,r=90.000000,sx=1.000000,sy=1.000000".
    return "x=" + qx::FormatInt(values.x) + ",y=" + qx::FormatInt(values.y) +
           ",r=" + qx::FormatFixed(values.rotation, 6) + ",sx=" + qx::FormatFixed(values.scaleX, 6) +
           ",sy=" + qx::FormatFixed(values.scaleY, 6);
}

int CXmlCommandQXProcessor::ReadAdjustValues(xmlNodePtr node, AdjustValues& values)
{
    xmlNodePtr children[5] = {};
    int count = 0;
    // Values are taken by position, not by element name, so the order of the children matters.
    // Elements after the fifth are ignored.
    for (xmlNodePtr child = FirstElement(node); child && count < 5; child = NextElement(child))
        children[count++] = child;
    // Three children mean x, y and rotation; five add both scales. Four would leave one scale
    // without its partner and are refused like fewer than three. The output is still untouched at
    // this point.
    if (count < 3 || count == 4)
        return code::kIncomplete;
    values.x = LeadingInt(TextOf(children[0]));
    values.y = LeadingInt(TextOf(children[1]));
    values.rotation = LeadingFloat(TextOf(children[2]));
    if (count == 5) {
        values.scaleX = LeadingFloat(TextOf(children[3]));
        values.scaleY = LeadingFloat(TextOf(children[4]));
        return 0;
    }
    // Set explicitly so that a structure used before does not keep its old scales.
    values.scaleX = values.scaleY = 1.0F;
    // The hook runs only when the template has an ID; without one the values are still accepted.
    if (std::optional<std::string> id = Attribute(CXmlLibWrapper::FindNamedNode(node, "Template"), "ID"))
        OnAdjustScaleMissing(*id);
    return 0;
}

int CXmlCommandQXProcessor::ReadTemplateAdjust(const char* location, AdjustValues& values, std::string& templateName)
{
    int found = 0;
    xmlNodePtr node = FindNode(location, found);
    if (!node)
        return found;
    // The location may name the adjustment or one of its direct children, so one step up is
    // enough; anything deeper answers kWrongParent.
    if (!NameIs(node, "TemplateAdjust"))
        node = ParentElement(node);
    if (!NameIs(node, "TemplateAdjust"))
        return code::kWrongParent;
    if (int result = ReadAdjustValues(node, values); result != 0)
        return result;
    // The template must be the direct parent. When it is not, or has no "Name", the values are
    // already filled in but the template name is not.
    xmlNodePtr templateNode = ParentElement(node);
    std::optional<std::string> name = NameIs(templateNode, "Template") ? Attribute(templateNode, "Name") : std::nullopt;
    if (!name)
        return code::kParentMissing;
    templateName = *name;
    return 0;
}

int CXmlCommandQXProcessor::HandleTemplateAdjust(const char* action, const char* location, xmlNodePtr)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    AdjustValues values;
    std::string name;
    // The whole adjustment is read from the tree, not from the command element: a command may
    // change a single value, but the position text needs them all.
    if (int result = ReadTemplateAdjust(location, values, name); result != 0)
        return result;
    return Database().SetJobPosition(name, FormatJobPosition(values)) ? 0 : code::kNotFound;
}

// --- template content ----------------------------------------------------------------------------------

std::string CXmlCommandQXProcessor::TemplateOf(const char* location)
{
    // The ancestor axis starts above the selected node, so a location ending at the "Template"
    // itself does not select that template. A null location counts as empty text.
    return std::string(location ? location : "") + "/ancestor::Template";
}

int CXmlCommandQXProcessor::HandleTemplateContent(const char*, const char* location, xmlNodePtr)
{
    // The action is not checked here; handlers that restrict it do so before delegating.
    return UpdateTemplate(TemplateOf(location));
}

namespace {

// Whether the changed element, or for a whole "Barcode" each of its children, holds a value
// a barcode takes (a module width or a bearer thickness in range; a text that is no number
// is left to the template's writer, which refuses it).
bool BarcodeValuesTaken(xmlNodePtr element)
{
    auto taken = [](xmlNodePtr node) {
        // The element's name tells the range check which limit applies to the number.
        float value = 0.0f;
        const std::string name = NameOf(node);
        return !CXmlDom2TemplateText::ParseNumber(TextOf(node), value) || qx::BarcodeValueTaken(name, value);
    };
    if (NameOf(element) != "Barcode")
        return taken(element);
    // One refused child refuses the whole "Barcode"; one without child elements passes. Only
    // direct children are looked at.
    for (xmlNodePtr child = FirstElement(element); child != nullptr; child = NextElement(child))
        if (!taken(child))
            return false;
    return true;
}

}  // namespace

int CXmlCommandQXProcessor::HandleGraphProperty(const char* action, const char* location, xmlNodePtr element)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    // Refused before the template hears of it: a code its template cannot build is kept nowhere.
    if (!BarcodeValuesTaken(element))
        return code::kValueRefused;
    return HandleTemplateContent(action, location, element);
}

int CXmlCommandQXProcessor::HandleTextFieldText(const char* action, const char* location, xmlNodePtr element)
{
    // New text arrives as an appended child; a "modify" or "delete" at this key is refused.
    if (!ActionIs(action, "appendchild"))
        return code::kActionRefused;
    return HandleTemplateContent(action, location, element);
}

int CXmlCommandQXProcessor::HandleTextLine(const char* action, const char* location, xmlNodePtr element)
{
    if (ActionIs(action, "delete")) {
        // The text keeps a line (a fragment) at its end.
        const std::string name = NameOf(element);
        // The element's own name goes into the check, which lets HandleTextFragment share this
        // method for its deletions. A nonzero code stops before the template is updated.
        if (int result = CheckTextElementChild(Tree(), name.c_str(), location, element); result != 0)
            return result;
    }
    return HandleTemplateContent(action, location, element);
}

int CXmlCommandQXProcessor::HandleTextFragment(const char* action, const char* location, xmlNodePtr element)
{
    // Nothing can be appended to a fragment; changes and deletions follow the same path as those
    // of a line.
    if (ActionIs(action, "appendchild"))
        return code::kActionRefused;
    return HandleTextLine(action, location, element);
}

int CXmlCommandQXProcessor::HandleGraphObject(const char* action, const char* location, xmlNodePtr element)
{
    if (ActionIs(action, "appendchild"))
        return code::kActionRefused;
    // The ID is required on the command element, for a deletion as well as for a change.
    if (!Attribute(element, "ID"))
        return code::kGraphObjectWithoutId;
    return UpdateTemplate(TemplateOf(location));
}

int CXmlCommandQXProcessor::HandleGraphObjects(const char* action, const char* location, xmlNodePtr)
{
    if (!ActionIs(action, "appendchild"))
        return code::kActionRefused;
    return UpdateTemplate(TemplateOf(location));
}

int CXmlCommandQXProcessor::HandleLayers(const char* action, const char* location, xmlNodePtr element)
{
    // Layers follow the same rule as graphic objects: only "appendchild" is taken, and it updates
    // the enclosing template.
    return HandleGraphObjects(action, location, element);
}

int CXmlCommandQXProcessor::HandleLayer(const char* action, const char* location, xmlNodePtr)
{
    if (ActionIs(action, "appendchild"))
        return code::kActionRefused;
    if (ActionIs(action, "delete")) {
        // The "Layers" above the location must keep a layer. The check starts above the
        // location as the controller makes it, so a location that is the "Layers" node
        // itself finds none and answers the look-up's code.
        int found = 0;
        xmlNodePtr layers = FindNode((std::string(location ? location : "") + "/ancestor::Layers").c_str(), found);
        if (!layers)
            return found;
        // The deletion has already been applied to the tree, so a "Layers" without any element
        // left means that the deleted layer was the last one.
        if (!FirstElement(layers))
            return code::kLastLayer;
    }
    return UpdateTemplate(TemplateOf(location));
}

int CXmlCommandQXProcessor::HandleTemplates(const char* action, const char*, xmlNodePtr element)
{
    if (!ActionIs(action, "appendchild"))
        return code::kActionRefused;
    // The appended element itself describes the new template; the location names only the element
    // that received it.
    return UpdateTemplateFromNode(element, StoreMode::Create);
}

int CXmlCommandQXProcessor::HandleTemplate(const char* action, const char* location, xmlNodePtr element)
{
    // A deletion works from the command's element, since the tree no longer holds the template.
    if (ActionIs(action, "delete"))
        return DeleteDatabaseObject(element, location, "Template");
    if (!IsModifyAction(action))
        return code::kActionRefused;
    // For a change the template is looked up in the tree by the location, where the command's
    // effect is already in place.
    return UpdateTemplateFromNode(ParseXmlAndFindElement(Tree(), "Template", location), StoreMode::Update);
}
