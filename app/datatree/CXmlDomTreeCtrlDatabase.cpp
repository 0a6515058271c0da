// The database part of the mirror: the element of one stored object, the
// elements of whole categories and the build of the whole part.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "core/templatetext/CTemplate.h"
#include "app/datatree/StoredTreeMerge.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "app/datatree/ControllerSkeleton.h"

#include <cstring>
#include <mutex>
#include <string>

#include <libxml/tree.h>
#include <string_view>

#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;
namespace code = qx::treecode;
namespace db = qx::treepath::db;

namespace {

struct ObjectKind {
    const char* element;
    const char* list;    // null for the Default kinds
    const char* prefix;  // ID prefix of the element in its list
};

constexpr ObjectKind kObjectKinds[] = {
    {"Template", db::kTemplates, db::kTemplateIdPrefix},
    {"TemplateList", db::kTemplateLists, db::kTemplateListIdPrefix},
    {"TemplateBatch", db::kTemplateBatches, db::kTemplateBatchIdPrefix},
    {"TemplateSequence", db::kTemplateSequences, db::kTemplateSequenceIdPrefix},
    {"ParameterSet", db::kParameterSets, db::kParameterSetIdPrefix},
    {"Configuration", db::kConfigurations, db::kConfigurationIdPrefix},
    {"Logo", db::kLogos, db::kLogoIdPrefix},
    {"Font", db::kFonts, db::kFontIdPrefix},
    {"Default_ParameterSet", nullptr, nullptr},
    {"Default_Configuration", nullptr, nullptr},
    {"Default_Font", nullptr, nullptr},
};

const ObjectKind* KindOf(const char* element)
{
    for (const ObjectKind& kind : kObjectKinds) {
        if (std::strcmp(kind.element, element) == 0)
            return &kind;
    }
    return nullptr;
}

// Holds the notification lock for a scope.
class NotificationLock {
public:
    explicit NotificationLock(CXmlDBMutex* mutex) : m_mutex(mutex) { m_mutex->Lock(); }
    ~NotificationLock() { m_mutex->Unlock(); }
    NotificationLock(const NotificationLock&) = delete;
    NotificationLock& operator=(const NotificationLock&) = delete;

private:
    CXmlDBMutex* m_mutex;
};

// PutObjectNode's answer for an element of none of the kinds.
constexpr int kOtherKind = 1;

int FirstFailure(std::initializer_list<int> results)
{
    for (int result : results) {
        if (result != code::kOk)
            return result;
    }
    return code::kOk;
}

}  // namespace

int CXmlDomTreeCtrl::PutObjectNode(const char* category, const char* name, PPersistent* object,
                                   CPerDatabase* database)
{
    if (name && IsDirectMarkingHelper(name))
        return code::kOk;  // never one of the plant's objects (AddCategoryNodes)
    // The one lock order of the tree: tree lock, then notification lock.
    std::lock_guard<CDeadLockFreeMutex> tree(*m_pTreeLock);
    NotificationLock notification(m_pDBMutex.get());

    b::OwnedElement element;
    auto* text = dynamic_cast<CTextString*>(object);
    if (text && category && std::string_view(category) == "Defaults")
        element.reset(m_pObjectNodes->CreateDefaultNode(name, text, database));
    else
        element.reset(m_pObjectNodes->CreateObjectNode(name, object, database, true));
    if (!element || !W::GetName(element.get()))
        return code::kFixedNodeMissing;

    const ObjectKind* kind = KindOf(W::GetName(element.get()));
    if (!kind)
        return kOtherKind;

    int lookup = code::kOk;
    xmlNodePtr old = nullptr;
    if (kind->list) {
        qx::XmlText value(W::GetProp(element.get(), "ID"));
        old = FindNodeByAttribute(kind->prefix, value ? value.get() : "", lookup);
    } else {
        const std::string location = std::string(db::kDefaults) + "/" + kind->element;
        old = FindNode(location.c_str(), lookup);
        if (!old)
            return lookup;
    }
    if (old) {
        W::ReplaceNode(old, element.release());
        W::FreeNode(old);
        return code::kOk;
    }
    xmlNodePtr list = FindNodeAt(kind->list);
    if (!list || !W::AddChild(list, element.get()))
        return code::kFixedNodeMissing;
    element.release();
    return code::kOk;
}

int CXmlDomTreeCtrl::AddCategoryNodes(CPerDatabase* database, const char* category, const char* listLocation)
{
    if (!database || !category)
        return code::kOk;
    auto* map = dynamic_cast<CDbMap*>(database->GetEntry(category));
    if (!map)
        return code::kOk;
    const bool orders = std::string_view(category) == "Order";
    xmlNodePtr list = listLocation ? FindNodeAt(listLocation) : nullptr;
    xmlNodePtr jobLists = orders ? FindNodeAt(db::kTemplateLists) : nullptr;
    xmlNodePtr batches = orders ? FindNodeAt(db::kTemplateBatches) : nullptr;
    xmlNodePtr sequences = orders ? FindNodeAt(db::kTemplateSequences) : nullptr;
    if (!list || (orders && (!jobLists || !batches || !sequences)))
        return code::kFixedNodeMissing;

    // The names are copied: building an element may touch the database.
    std::vector<std::string> names;
    for (const char* name : map->GetNames())
        names.emplace_back(name ? name : "");
    int result = code::kOk;
    for (const std::string& name : names) {
        // The direct marking's job, set and configuration are the host's helpers, no
        // objects of the plant: a client's telegram never finds them, nor misses a job
        // of the plant for them.
        if (IsDirectMarkingHelper(name))
            continue;
        PPersistent* object = database->GetEntry(category, name.c_str());
        if (!object)
            continue;
        xmlNodePtr target = list;
        if (dynamic_cast<COrderMap*>(object))
            target = jobLists;
        else if (auto* sequence = dynamic_cast<CSequentialOrder*>(object))
            target = sequence->GetMode() ? batches : sequences;
        // An object whose element cannot be made (a job without its template) is left
        // out and reported; the ones after it are listed all the same.
        b::OwnedElement element(m_pObjectNodes->CreateObjectNode(name.c_str(), object, database, false));
        if (!element || !W::AddChild(target, element.get())) {
            result = code::kFixedNodeMissing;
            continue;
        }
        element.release();
    }
    return result;
}

bool CXmlDomTreeCtrl::IsDirectMarkingHelper(std::string_view name)
{
    return name == CTemplate::kDirectEntryName || name == "DirectPSet" || name == "DirectConfig";
}

int CXmlDomTreeCtrl::AddTemplateNodes(CPerDatabase* database)
{
    return AddCategoryNodes(database, "Order", db::kTemplates);
}

int CXmlDomTreeCtrl::AddParameterSetNodes(CPerDatabase* database)
{
    return AddCategoryNodes(database, "PSet", db::kParameterSets);
}

int CXmlDomTreeCtrl::AddConfigurationNodes(CPerDatabase* database)
{
    return AddCategoryNodes(database, "Product", db::kConfigurations);
}

int CXmlDomTreeCtrl::AddLogoNodes(CPerDatabase* database) { return AddCategoryNodes(database, "Logo", db::kLogos); }

int CXmlDomTreeCtrl::AddFontNodes(CPerDatabase* database) { return AddCategoryNodes(database, "Font", db::kFonts); }

int CXmlDomTreeCtrl::BuildFromDatabase(CPerDatabase* database, const char* databaseName, bool online)
{
    if (!database)
        return code::kNoDatabaseOrTreeFile;
    // Every step runs even after a failure; only the reported code follows the order.
    const int skeleton = m_pSkeleton->BuildTree(databaseName, online);
    const int templates = AddTemplateNodes(database);
    const int sets = AddParameterSetNodes(database);
    const int configurations = AddConfigurationNodes(database);
    int logos = AddLogoNodes(database);
    logos = FirstFailure({logos, configurations, sets, templates, skeleton});
    const int fonts = AddFontNodes(database);
    const int defaults = m_pObjectNodes->UpdateDefaults(database);
    const int stored = m_pStoredTree->MergeStoredTree(database);
    return FirstFailure({stored, defaults, fonts, logos});
}
