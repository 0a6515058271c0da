// The element of a job's template: identity, the job's parameter set and
// configuration, its adjustment, the template's content and the job's variables.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <cstdint>
#include <map>
#include <string>

#include <libxml/tree.h>

#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/xml/VariableIds.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/PPersistent.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;
namespace code = qx::treecode;

namespace {

// The children FillTemplateNode makes, in their order.
constexpr const char* kContentNames[] = {"TemplateProperties", "Layers", "Matrices", "Groups",
                                         "Variables", "Information", "ContainerID", "GraphObjectPool"};


// The object a "Defaults" entry names in its category. The entry itself is only a
// name holder, so its own UUID would point at nothing in the tree.
PPersistent* DefaultObject(CPerDatabase& database, const char* category)
{
    const auto* entry = dynamic_cast<const CTextString*>(database.GetEntry("Defaults", category));
    if (!entry || !entry->GetText())
        return nullptr;
    return database.GetEntry(category, entry->GetText());
}

// The parameter set a job uses: its own by name, the default one when it names
// none (null). `found` false when the set is missing; an empty name gives no set
// and found true.
PPersistent* JobParameterSet(CPerDatabase& database, const POrder& job, bool& found)
{
    const char* setName = job.GetParameterName();
    if (setName && !*setName) {
        found = true;
        return nullptr;
    }
    PPersistent* set = setName ? database.GetEntry("PSet", setName) : DefaultObject(database, "PSet");
    found = set != nullptr;
    return set;
}

PPersistent* JobConfiguration(CPerDatabase& database, const POrder& job)
{
    const char* configName = job.GetConfigName();
    PPersistent* configuration = configName ? database.GetEntry("Product", configName) : nullptr;
    return configuration ? configuration : DefaultObject(database, "Product");
}

bool AddTemplateAdjust(xmlNodePtr element, COrder& job)
{
    std::int32_t x = 0, y = 0;
    float rotation = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    job.GetJobPosition(x, y, rotation, scaleX, scaleY);
    xmlNodePtr adjust = W::NewChild(element, "TemplateAdjust");
    return adjust && b::AddText(adjust, "AdjustOffsetX", b::IntText(x)) &&
           b::AddText(adjust, "AdjustOffsetY", b::IntText(y)) &&
           b::AddText(adjust, "AdjustRotation", b::FixedText(rotation, 6)) &&
           b::AddText(adjust, "AdjustScaleX", b::FixedText(scaleX, 4)) &&
           b::AddText(adjust, "AdjustScaleY", b::FixedText(scaleY, 4));
}

// Holds the job's lock for one scope.
class JobLock {
public:
    explicit JobLock(COrder& job) : m_job(job) { m_job.Lock(); }
    ~JobLock() { m_job.Unlock(); }
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;

private:
    COrder& m_job;
};

bool HasVariableWithId(xmlNodePtr variables, const char* id)
{
    for (xmlNodePtr child = W::GetChildren(variables); child; child = W::GetNext(child)) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        qx::XmlText childId(W::GetProp(child, "ID"));
        if (childId && std::string_view(childId.get()) == id)
            return true;
    }
    return false;
}

}  // namespace

xmlNodePtr CObjectNodeBuilder::CreateTemplateNode(const char* jobName, CTemplate* templateObject,
                                               CPerDatabase* database, bool modified)
{
    if (!jobName || !templateObject || !database)
        return nullptr;
    b::OwnedElement element(W::NewNode("Template"));
    if (!element || !SetObjectAttributes(element.get(), templateObject, jobName))
        return nullptr;
    xmlNodePtr setId = W::NewChild(element.get(), "ParameterSetID");
    auto* job = dynamic_cast<COrder*>(database->GetEntry("Order", jobName));
    if (!setId || !job)
        return nullptr;

    bool setFound = false;
    if (PPersistent* set = JobParameterSet(*database, *job, setFound))
        W::SetContent(setId, b::UuidText(set->GetUuid()).c_str());
    else if (!setFound)
        return nullptr;

    PPersistent* configuration = JobConfiguration(*database, *job);
    if (!configuration || !b::AddText(element.get(), "ConfigurationID", b::UuidText(configuration->GetUuid())))
        return nullptr;
    if (!AddTemplateAdjust(element.get(), *job))
        return nullptr;
    if (!FillTemplateNode(element.get(), jobName, templateObject, database))
        return nullptr;
    if (!W::NewProp(element.get(), "ModifiedByQX", b::BoolText(modified)))
        return nullptr;
    return element.release();
}

bool CObjectNodeBuilder::FillTemplateNode(xmlNodePtr templateElement, const char* jobName, CTemplate* templateObject,
                                       CPerDatabase* database)
{
    if (!templateElement)
        return false;
    // A refill makes every content child anew. "ContainerID" is written by the
    // controller's side only, so its text survives the refill.
    std::string containerId;
    bool hadContainerId = false;
    for (const char* name : kContentNames) {
        while (xmlNodePtr old = W::FindChild(templateElement, name)) {
            if (!hadContainerId && std::string_view(name) == "ContainerID") {
                containerId = b::ContentOf(old);
                hadContainerId = true;
            }
            W::FreeNode(old);
        }
    }
    for (const char* name : kContentNames) {
        const bool container = std::string_view(name) == "ContainerID";
        if (!W::NewChild(templateElement, name, container && hadContainerId ? containerId.c_str() : nullptr))
            return false;
    }

    PPersistent* entry = database && jobName ? database->GetEntry("Order", jobName) : nullptr;
    if (auto* job = dynamic_cast<COrder*>(entry)) {
        job->Assign(false, false, 0, true);
        int result = code::kOk;
        {
            JobLock lock(*job);
            if (auto* fields = job->GetDynamicList())
                result = AddVariableNodes(fields, templateElement);
        }
        if (result != code::kOk)
            return false;
    }
    if (!database)
        return false;
    if (entry) {
        auto* job = dynamic_cast<POrder*>(entry);
        if (!job || AddMarkingInfo(W::FindChild(templateElement, "Information"), job, database, false) != code::kOk)
            return false;
    }
    if (templateObject) {
        const char* text = templateObject->GetTemplateString();
        if (!AddTemplateTextNodes(text ? text : "", templateElement, database))
            return false;
    }
    return true;
}

int CObjectNodeBuilder::AddVariableNodes(std::vector<std::unique_ptr<PDynamic>>* dynamicFields,
                                      xmlNodePtr templateElement)
{
    xmlNodePtr variables = W::FindChild(templateElement, "Variables");
    if (!dynamicFields || !variables)
        return code::kMissing;
    // The first field of each name: a date or time of that name that shows it
    // otherwise has a Variable of its own (the element reader refers to it).
    std::map<std::string, const PDynamic*> firstOfName;
    for (const std::unique_ptr<PDynamic>& field : *dynamicFields) {
        if (!field || field->GetStoreSize() == 0)
            continue;
        const char* uuid = field->GetUuid();
        std::string id = uuid ? b::UuidText(uuid) : std::string();
        const char* name = field->GetName();
        if (name) {
            const auto [first, added] = firstOfName.emplace(name, field.get());
            if (!added && qx::MayDeriveVariable(*field) &&
                qx::FieldDefinition(*first->second) != qx::FieldDefinition(*field))
                id = qx::DerivedVariableId(id, *field);
        }
        if (HasVariableWithId(variables, id.c_str()))
            continue;

        b::OwnedElement value;
        // A field without name is a Variable without name; the text written
        // back names none either.
        if (auto* date = dynamic_cast<CDate*>(field.get()))
            value.reset(CreateDateNode(date));
        else if (auto* serial = dynamic_cast<CSerial*>(field.get()))
            value.reset(CreateSerialNode(serial));
        else if (auto* shift = dynamic_cast<CShift*>(field.get())) {
            // A table of one entry has no code to show; the field gets no Variable
            // instead of failing the whole template. A shift's statement names none.
            if (shift->GetShiftCodes().size() < 2 || name)
                continue;
            value.reset(CreateShiftCodesNode(shift));
        } else if (auto* prompt = dynamic_cast<CPrompt*>(field.get()))
            value.reset(CreatePromptNode(prompt));
        else
            continue;
        if (!value)
            return code::kCannotCreate;

        xmlNodePtr variable = W::NewChild(variables, "Variable");
        if (!variable)
            return code::kCannotCreate;
        if (!W::NewProp(variable, "Name", qx::ToXmlText(name).c_str()) || !W::NewProp(variable, "ID", id.c_str())) {
            W::FreeNode(variable);
            return code::kCannotCreate;
        }
        if (!W::AddChild(variable, value.get()))
            return code::kCannotCreate;
        value.release();
    }
    return code::kOk;
}
