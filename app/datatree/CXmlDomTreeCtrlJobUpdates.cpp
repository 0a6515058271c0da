// Brings a job's "Template" element up to date after the job changed (values of
// its dynamic fields, its adjustment, its marking information, its template) and
// reports the changes as command documents.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <libxml/tree.h>
#include <string_view>

#include "app/datatree/CXmlResponseGenerator.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/XPathFragments.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/graphics/fields/CDateOffset.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;
namespace code = qx::treecode;
namespace db = qx::treepath::db;

namespace {

// Template and field IDs are both cut to this many characters before they are compared with "ID"
// attributes or put into a location. Both sides of a look-up have to keep using the same cut.
constexpr std::size_t kFieldUuidLength = 38;

bool IsElementNode(xmlNodePtr node) { return node && node->type == XML_ELEMENT_NODE; }

// Skips text, comments and other non-element nodes, so that callers can address children by
// position even when the document holds white space between them. UpdateVariableValue passes on
// looked-up nodes untested, so a null parent can arrive here.
xmlNodePtr FirstChildElement(xmlNodePtr parent)
{
    xmlNodePtr child = W::GetChildren(parent);
    while (child && !IsElementNode(child))
        child = W::GetNext(child);
    return child;
}

xmlNodePtr NextSiblingElement(xmlNodePtr node)
{
    xmlNodePtr next = W::GetNext(node);
    while (next && !IsElementNode(next))
        next = W::GetNext(next);
    return next;
}

// Walks backwards from the last node, because trailing white space or a comment may follow the
// last element.
xmlNodePtr LastChildElement(xmlNodePtr parent)
{
    xmlNodePtr child = W::GetLastChild(parent);
    while (child && !IsElementNode(child))
        child = W::GetPrev(child);
    return child;
}

xmlNodePtr PreviousSiblingElement(xmlNodePtr node)
{
    xmlNodePtr previous = W::GetPrev(node);
    while (previous && !IsElementNode(previous))
        previous = W::GetPrev(previous);
    return previous;
}

// The child element `name` whose "ID" equals the text, compared here.
xmlNodePtr ElementChildById(xmlNodePtr parent, const char* name, std::string_view id)
{
    for (xmlNodePtr child = FirstChildElement(parent); child; child = NextSiblingElement(child)) {
        // A null name accepts an element of whatever name, which is how UpdateVariableValue
        // searches below "Variables".
        if (name && std::strcmp(W::GetName(child), name) != 0)
            continue;
        // The attribute text is held by a wrapper for one pass of the loop. A child without an
        // "ID" is passed over, and the first match in document order wins.
        qx::XmlText value(W::GetProp(child, "ID"));
        if (value && id == value.get())
            return child;
    }
    return nullptr;
}

// Gives empty text when the wrapper returns no path, since a std::string must not be built from a
// null pointer.
std::string NodePathText(xmlNodePtr node)
{
    auto path = W::GetNodePath(node, false);
    return path ? std::string(path.get()) : std::string();
}

// Reads a decimal as the controller writes it; none when it does not read whole.
std::optional<long long> ReadDecimal(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // The number is written out again and compared with the input, so only the exact written form
    // passes. For "007" no int writes back as "007", so the result is none and not 7.
    const int value = b::ReadInt(text);
    if (b::IntText(value) != text)
        return std::nullopt;
    return value;
}

// A "modify" command for the node at the location with a copy of it.
bool AddModify(CXmlResponseGenerator& generator, xmlDocPtr document, const std::string& location, xmlNodePtr node)
{
    // The location tells the receiver which node to change, and the copy carries the new content.
    // Callers must therefore change the node before they call this. A command that was created but
    // got no copy counts as a failure.
    xmlNodePtr command = generator.AddCommandKeepingDocument(document, "modify", location.c_str());
    return command && generator.AppendNodeCopy(command, node) == code::kOk;
}

// Frees the command document on each way out of the scope, early returns included. Setting the
// pointer to null gives up that duty.
struct OwnedCommands {
    ~OwnedCommands() { W::FreeDoc(document); }
    xmlDocPtr document = nullptr;
};

// The commands root is always created first, so an empty root, and not a missing document, means
// that nothing changed.
bool HasCommands(xmlDocPtr document) { return FirstChildElement(W::GetRootElement(document)) != nullptr; }

// Holds the job's lock for one scope.
class VariablesJobLock {
public:
    explicit VariablesJobLock(COrder& job) : m_job(job) { m_job.Lock(); }
    ~VariablesJobLock() { m_job.Unlock(); }
    // Copying is ruled out because a second holder would unlock the job once more than it was
    // locked.
    VariablesJobLock(const VariablesJobLock&) = delete;
    VariablesJobLock& operator=(const VariablesJobLock&) = delete;

private:
    COrder& m_job;
};

// The offset unit and value of a time field (seconds, minutes, hours) or a date
// field (days, months, years): the first that is not zero; no unit and 0 when all are.
void OffsetUnit(const CDateOffset& offsets, bool time, const char*& unit, int& value)
{
    // Only one unit can be reported, and the smallest is tried first. For a time of 0 seconds, 5
    // minutes and 2 hours the result is "Minutes" and 5, and the hours are left out.
    const std::pair<const char*, int> order[3] = {
        time ? std::pair{"Seconds", offsets.seconds} : std::pair{"Days", offsets.days},
        time ? std::pair{"Minutes", offsets.minutes} : std::pair{"Months", offsets.months},
        time ? std::pair{"Hours", offsets.hours} : std::pair{"Years", offsets.years},
    };
    unit = nullptr;
    value = 0;
    for (const auto& [name, amount] : order) {
        if (amount != 0) {
            unit = name;
            value = amount;
            return;
        }
    }
}

}  // namespace

// Compares each dynamic field of the job with its element in the tree. UpdateVariableValue writes
// the differences and collects their commands in one document, which is sent at the end as a
// single text. The job and its template are stored under the same name, and both must exist.
int CXmlDomTreeCtrl::UpdateJobVariables(const char* jobName, CPerDatabase* database)
{
    if (!jobName || !database)
        return code::kMissing;
    auto* job = dynamic_cast<COrder*>(database->GetEntry("Order", jobName));
    auto* templateObject = dynamic_cast<CTemplate*>(database->GetEntry("Template", jobName));
    if (!job || !templateObject || templateObject->GetUuid().empty())
        return code::kMissing;
    const std::string uuid = templateObject->GetUuid().substr(0, kFieldUuidLength);

    CXmlResponseGenerator generator(*this);
    // Declared outside the locked block, so the document outlives the job lock and is sent after
    // the lock has been released.
    OwnedCommands owned;
    {
        VariablesJobLock lock(*job);
        job->CheckDynamics(3);
        qx::OwnedList<PDynamic>* fields = job->GetDynamicList();
        // A job without a field list has nothing to update, which counts as success.
        if (!fields)
            return code::kOk;
        owned.document = generator.CreateCommandDocument();
        if (!owned.document || generator.AddCommandsRoot(owned.document) != code::kOk) {
            // Keeps the destructor of the holder from freeing the document after this failure.
            owned.document = nullptr;
            return code::kCannotCreate;
        }
        for (const std::unique_ptr<PDynamic>& field : *fields) {
            if (!UpdateVariableValue(uuid.c_str(), field.get(), owned.document))
                return code::kMissing;
        }
    }
    // When all fields already matched the tree, no command is sent at all.
    if (!HasCommands(owned.document))
        return code::kOk;
    qx::XmlText text(W::DumpDocument(owned.document, true));
    return text ? SendCommand(text.get()) : code::kCannotCreate;
}

// Returns true when the field is up to date, was brought up to date or needs no handling. False
// means that the field's element or one of its values could not be used, and it ends the caller's
// loop.
bool CXmlDomTreeCtrl::UpdateVariableValue(const char* templateUuid, PDynamic* field, xmlDocPtr document)
{
    if (!field || !templateUuid)
        return true;
    const char kind = field->GetType();
    // An unnamed prompt of kind 'C' counts as done, so that it does not end the caller's loop.
    if (kind == 'C' && !field->GetName() && dynamic_cast<CPrompt*>(field))
        return true;

    const std::string fieldUuid = field->GetUuid() ? std::string(field->GetUuid()).substr(0, kFieldUuidLength) : "";
    xmlNodePtr templateElement = ElementChildById(FindNodeAt(db::kTemplates), "Template", templateUuid);
    xmlNodePtr variable = ElementChildById(W::FindChild(templateElement, "Variables"), nullptr, fieldUuid);
    // The variable's first element child holds the parts of the value. Its children are found by
    // position below, so their order matters.
    xmlNodePtr element = FirstChildElement(variable);
    // The field's location: IDs that a location cannot hold give none.
    auto templatePath = qx::ByAttributePath(db::kTemplateIdPrefix, templateUuid);
    auto fieldPredicate = qx::IdPredicate(fieldUuid);
    if (!element || !templatePath || !fieldPredicate)
        return false;
    const std::string location = *templatePath + "/Variables/Variable" + *fieldPredicate;

    xmlNodePtr valueElement = nullptr;
    const char* newText = nullptr;
    // The kind decides where the shown text sits: last for 'T', last but one for 'D' and first for
    // the others. The first two compare the display text, the others the field's plain value.
    if (kind == 'T') {
        valueElement = LastChildElement(element);
        newText = field->GetDisplayText();
    } else if (kind == 'D') {
        valueElement = PreviousSiblingElement(LastChildElement(element));
        newText = field->GetDisplayText();
    } else {
        valueElement = FirstChildElement(element);
        newText = field->GetValue();
    }
    if (!valueElement || !newText)
        return false;
    // Converted before the comparison, so that the field's text is compared in the same form in
    // which it is written to the tree further down.
    const std::string text = qx::ToXmlText(newText);

    xmlNodePtr repeat = kind == 'S' ? W::FindChild(element, "RepeatValue") : nullptr;
    const long long repeatCount = field->GetRepeatCount();
    const std::optional<long long> storedRepeat = repeat ? ReadDecimal(b::ContentOf(repeat)) : std::nullopt;
    // A stored count that does not read as a plain decimal is none, and none differs from every
    // number. A stored "03" with a count of 3 is thus rewritten as "3".
    const bool repeatChanged = repeat && storedRepeat != repeatCount;
    if (b::ContentOf(valueElement) == text && !repeatChanged)
        return true;

    CXmlResponseGenerator generator(*this);
    if (kind == 'T' || kind == 'D') {
        CDateOffset offsets;
        // The offsets come from the field's value, while the element compared above holds the
        // display text.
        if (!ParseDateOffset(offsets, field->GetValue()))
            return false;
        // An element without its offset part cannot be brought up to date.
        xmlNodePtr offset = FirstChildElement(element);
        xmlNodePtr unitElement = FirstChildElement(offset);
        xmlNodePtr valueOfOffset = NextSiblingElement(unitElement);
        const char* offsetName = kind == 'T' ? "TimeOffset" : "DateOffset";
        // The pointer is tested before the name is read. The name check also makes sure that a 'T'
        // field is not written into a date offset or the other way round.
        if (!offset || std::strcmp(W::GetName(offset), offsetName) != 0 || !unitElement || !valueOfOffset)
            return false;
        const char* unit = nullptr;
        int amount = 0;
        OffsetUnit(offsets, kind == 'T', unit, amount);
        const char* unitName = kind == 'T' ? "TimeOffsetUnit" : "DateOffsetUnit";
        const char* valueName = kind == 'T' ? "TimeOffsetValue" : "DateOffsetValue";
        // When all offsets are zero there is no unit to report, so the stored unit stays and only
        // the amount becomes 0.
        if (unit && !generator.MakeDiffCommands(unitName, unitElement, offset, unit, document))
            return false;
        if (!generator.MakeDiffCommands(valueName, valueOfOffset, offset, b::IntText(amount).c_str(), document))
            return false;
        // The new text goes into the tree first, because the command takes a copy of this element.
        W::SetContent(valueElement, text.c_str());
        return AddModify(generator, document, NodePathText(valueElement), valueElement);
    }

    // The container's own name is part of the path, so the same code serves the different kinds of
    // field that are left here.
    const std::string elementPath = location + "/" + W::GetName(element);
    // The count and the value get separate commands, the count first. The value is then written
    // even if only the count had changed.
    if (repeatChanged) {
        W::SetContent(repeat, b::IntText(repeatCount).c_str());
        if (!AddModify(generator, document, elementPath + "/RepeatValue", repeat))
            return false;
    }
    W::SetContent(valueElement, text.c_str());
    return AddModify(generator, document, elementPath + "/Value", valueElement);
}

// Finds the template by its ID, steps to its "TemplateAdjust" child and leaves the writing to the
// node builder, whose result is handed back. A null ID, or one that cannot be put into a location,
// gives kNotFound.
int CXmlDomTreeCtrl::SetTemplateAdjust(const char* templateId, int offsetX, int offsetY, float rotation,
                                       float scaleX, float scaleY)
{
    auto location = templateId ? qx::ByAttributePath(db::kTemplateIdPrefix, templateId) : std::nullopt;
    if (!location)
        return code::kNotFound;
    *location += "/TemplateAdjust";
    int result = code::kOk;
    xmlNodePtr adjust = FindNode(location->c_str(), result);
    if (!adjust)
        return result;
    return m_pObjectNodes->WriteTemplateAdjust(adjust, offsetX, offsetY, rotation, scaleX, scaleY);
}

// Refreshes the job's marking information, or creates it when the element has none yet, and sends
// the change. The tree lock is held throughout, also while sending. The fromPreparedCopy flag
// matters only when the information is created.
void CXmlDomTreeCtrl::UpdateJobInformation(const char* location, CPerDatabase* database, bool fromPreparedCopy)
{
    std::lock_guard<CDeadLockFreeMutex> lock(*m_pTreeLock);
    int result = code::kOk;
    xmlNodePtr element = location ? FindNode(location, result) : nullptr;
    if (!element || !database)
        return;
    // The job is found through the element's own "Name" attribute, not through the location.
    qx::XmlText name(W::GetProp(element, "Name"));
    auto* job = name ? dynamic_cast<COrder*>(database->GetEntry("Order", name.get())) : nullptr;
    if (!job)
        return;
    xmlNodePtr information = W::FindChild(element, "Information");
    const bool existed = information != nullptr;
    if (existed) {
        m_pObjectNodes->UpdateMarkingInfo(information, job, database);
    } else {
        information = W::NewChild(element, "Information");
        if (!information)
            return;
        m_pObjectNodes->AddMarkingInfo(information, job, database, fromPreparedCopy);
    }
    // A changed node is addressed by its own location, a new one by that of its parent. For an
    // element at "/a" that is "/a/Information" in the first case and "/a" in the second.
    const std::string where = existed ? std::string(location) + "/Information" : std::string(location);
    if (qx::XmlText text = CXmlResponseGenerator(*this).MakeModifyCommand(information, existed, where.c_str()))
        SendCommand(text.get());
}

// Adds the two scale elements where they are absent and sends a command for each one added.
// Elements that exist keep their values, so a repeated call changes nothing.
void CXmlDomTreeCtrl::AddTemplateAdjustScale(const char* templateId, CPerDatabase* database)
{
    std::lock_guard<CDeadLockFreeMutex> lock(*m_pTreeLock);
    auto path = templateId ? qx::AnywhereByIdPath("Template", templateId) : std::nullopt;
    int result = code::kOk;
    xmlNodePtr element = path ? FindNode(path->c_str(), result) : nullptr;
    if (!element)
        return;
    // Both scales stay at 1 when there is no database or no such job.
    float scales[2] = {1.0f, 1.0f};
    qx::XmlText name(W::GetProp(element, "Name"));
    if (auto* job = name && database ? dynamic_cast<COrder*>(database->GetEntry("Order", name.get())) : nullptr) {
        // These three only receive results of the call that are not needed here.
        std::int32_t x = 0, y = 0;
        float rotation = 0.0f;
        job->GetJobPosition(x, y, rotation, scales[0], scales[1]);
    }
    xmlNodePtr adjust = W::FindChild(element, "TemplateAdjust");
    const std::string where = NodePathText(element) + "/TemplateAdjust";
    const char* names[2] = {"AdjustScaleX", "AdjustScaleY"};
    for (int i = 0; i < 2; ++i) {
        // Each axis is checked by itself, so an element with only one of the scales gets just the
        // other.
        if (W::FindChild(adjust, names[i]))
            continue;
        xmlNodePtr scale = W::NewChild(adjust, names[i], b::FixedText(scales[i], 4).c_str());
        if (!scale) {
            if (i == 0)
                std::cout << "XmlNewChild XML_NODE_TEMPLATE_ADJUST_SCALE_X failed" << std::endl;
            continue;
        }
        if (qx::XmlText text = CXmlResponseGenerator(*this).MakeModifyCommand(scale, false, where.c_str()))
            SendCommand(text.get());
    }
}

// Fills the template's element anew from the database object, then reports four of its sections in
// one command document.
int CXmlDomTreeCtrl::RefreshTemplateNode(const char* jobName, CPerDatabase* database)
{
    auto* templateObject =
        jobName && database ? dynamic_cast<CTemplate*>(database->GetEntry("Template", jobName)) : nullptr;
    if (!templateObject)
        return code::kMissing;
    auto path = qx::AnywhereByIdPath("Template", templateObject->GetUuid().substr(0, kFieldUuidLength));
    // Stays in force when the ID cannot be put into a location and no search takes place.
    int result = code::kNotFound;
    xmlNodePtr element = path ? FindNode(path->c_str(), result) : nullptr;
    if (!element)
        return result;
    // Must come before the commands, so that the copies show the refreshed content.
    if (!m_pObjectNodes->FillTemplateNode(element, jobName, templateObject, database))
        return code::kMissing;

    CXmlResponseGenerator generator(*this);
    OwnedCommands owned;
    owned.document = generator.CreateCommandDocument();
    if (!owned.document || generator.AddCommandsRoot(owned.document) != code::kOk) {
        owned.document = nullptr;
        // The tree is already refreshed at this point, so failing to build the report does not
        // turn the result into an error.
        return code::kOk;
    }
    for (const char* name : {"TemplateProperties", "Layers", "Matrices", "Groups"}) {
        const std::string location = NodePathText(W::FindChild(element, name));
        xmlNodePtr command = generator.AddCommandKeepingDocument(owned.document, "modify", location.c_str());
        if (!command)
            return code::kOk;
        // The same location serves as the target of the command and as the source of the copy.
        generator.AppendTreeNodeCopy(command, location.c_str(), true);
    }
    if (HasCommands(owned.document)) {
        if (qx::XmlText text{W::DumpDocument(owned.document, true)})
            SendCommand(text.get());
    }
    return code::kOk;
}
