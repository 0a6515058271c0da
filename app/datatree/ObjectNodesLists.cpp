// Elements of job sequences, job batches and job lists: the UUIDs of the templates
// their jobs mark.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <string>

#include "app/datatree/internal/BuilderText.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;

namespace {

// The UUID of the template named like the job; empty when there is none.
std::string TemplateUuid(CPerDatabase* database, const char* jobName)
{
    // Only the job name is checked. The database must not be null, which both callers make sure of
    // before they get here.
    if (!jobName)
        return {};
    PPersistent* templateObject = database->GetEntry("Template", jobName);
    if (!templateObject)
        return {};
    return b::UuidText(templateObject->GetUuid());
}

}  // namespace

// Writes the templates of a sequence in the order of its jobs. The jobs themselves are not
// written, only the UUIDs of the templates that share their names. A sequence without jobs gets no
// element.
xmlNodePtr CObjectNodeBuilder::CreateSequenceNode(const char* name, CSequentialOrder* sequence, CPerDatabase* database)
{
    if (!name || !sequence || !database || sequence->GetOrderCount() == 0)
        return nullptr;
    // This one flag picks all three element names, so a batch and a sequence differ in naming but
    // not in structure.
    const bool batch = sequence->GetMode();
    b::OwnedElement element(W::NewNode(batch ? "TemplateBatch" : "TemplateSequence"));
    if (!element || !SetObjectAttributes(element.get(), sequence, name))
        return nullptr;
    xmlNodePtr container = W::NewChild(element.get(), batch ? "TemplateBatchElements" : "TemplateSequenceElements");
    if (!container)
        return nullptr;
    const char* childName = batch ? "BatchTemplateID" : "SequenceTemplateID";
    for (int i = 0; i < sequence->GetOrderCount(); ++i) {
        const std::string uuid = TemplateUuid(database, sequence->GetOrderName(i));
        // A job without a template is left out and the rest move up: of jobs A, B and C with no
        // template for B, the UUIDs of A and C follow each other. If none has a template, the
        // container stays empty but the element is still returned.
        if (uuid.empty())
            continue;
        if (!b::AddText(container, childName, uuid))
            return nullptr;
    }
    return element.release();
}

// Like CreateSequenceNode, but each job is written together with the key that selects it.
xmlNodePtr CObjectNodeBuilder::CreateTemplateListNode(const char* name, COrderMap* list, CPerDatabase* database)
{
    if (!name || !list || !database || list->GetJobCount() == 0)
        return nullptr;
    b::OwnedElement element(W::NewNode("TemplateList"));
    if (!element || !SetObjectAttributes(element.get(), list, name))
        return nullptr;
    xmlNodePtr container = W::NewChild(element.get(), "TemplateListElements");
    if (!container)
        return nullptr;
    // The key comes from the list and is not counted here, so leaving out a job does not shift the
    // others. With keys 3, 7 and 9 and no template for 7, the select codes written are 3 and 9.
    for (const std::int32_t key : list->GetIndexList()) {
        const std::string uuid = TemplateUuid(database, list->GetJobName(key));
        if (uuid.empty())
            continue;
        xmlNodePtr entry = W::NewChild(container, "TemplateListElement");
        // The template's UUID is a child of the entry while the key is an attribute. If either
        // can't be added, the whole list is given up.
        if (!entry || !W::NewProp(entry, "SelectCode", b::IntText(key).c_str()) ||
            !b::AddText(entry, "ListTemplateID", uuid))
            return nullptr;
    }
    return element.release();
}
