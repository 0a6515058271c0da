// Laser parameter sets ("PSet"), changed alike in the local database and on the server,
// and whole sets stored from XML command documents.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <libxml/tree.h>

#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dbclient/internal/LocalEntries.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Guid.h"
#include "core/persist/NumberText.h"

using qx::dbclient::IsEntryName;
using qx::dbclient::LocalEntryAs;

namespace {

constexpr const char* kPSetCategory = "PSet";

// The change-flag bit of a new parameter set.
constexpr std::uint32_t kParameterSetFlag = 2;

}  // namespace

// The server goes first: source is read into m_parameterSetDriver, given a new identity and
// inserted under newName. Only then is the local entry cloned and inserted under the same name, so
// false can also come back after the server already has the copy, for instance when source has no
// local entry.
bool CDatabaseClient::CopyParameterSet(const std::string& newName, const std::string& source)
{
    if (!IsEntryName(newName) || !m_databaseControl.GetEntryW(kPSetCategory, source, m_parameterSetDriver))
        return false;
    // One identity serves both sides, so that the server's copy and the local clone carry the same
    // NEW_UUID.
    const std::string identity = NewGuidId();
    if (!m_parameterSetDriver.SetPropertyW("NEW_UUID", identity) ||
        !m_databaseControl.InsertDbObjectW(m_parameterSetDriver, kPSetCategory, newName))
        return false;
    const auto* local = LocalEntryAs<CParameterSet>(m_pDatabase, kPSetCategory, source);
    if (!local)
        return false;
    std::unique_ptr<CParameterSet> copy = local->Clone();
    copy->SetAttribute("NEW_UUID", identity.c_str());
    // The clone belongs to copy until the database takes it. A refused clone is deleted on return,
    // while release() after success keeps it from being deleted under the database.
    if (!m_pDatabase->InsertEntry(copy.get(), kPSetCategory, newName.c_str()))
        return false;
    copy.release();
    qx::MarkAllDirtyFlags(m_hooks, kParameterSetFlag);
    return true;
}

// Stores highestIndex - 1, so a highestIndex of 5 gives MaxUsedIndex "4", and 2 is the smallest
// value accepted, giving "1". Both sides must have the set. The entry is read from the server,
// changed in the driver and inserted again under its own name.
bool CDatabaseClient::SetParameterSetMaxUsedIndex(const std::string& name, int highestIndex)
{
    auto* local = LocalEntryAs<CParameterSet>(m_pDatabase, kPSetCategory, name);
    if (!local || !m_databaseControl.GetEntryW(kPSetCategory, name, m_parameterSetDriver) || highestIndex < 2)
        return false;
    const std::string used = qx::FormatInt(highestIndex - 1);
    if (!m_parameterSetDriver.SetPropertyW("MaxUsedIndex", used))
        return false;
    // The local set follows only after the driver has accepted the value. The result is then that
    // of the server's insert alone, with the local set already changed.
    local->SetAttribute("MaxUsedIndex", used.c_str());
    return m_databaseControl.InsertDbObjectW(m_parameterSetDriver, kPSetCategory, name);
}

// Changes one property of one level, in the local set and in the server's entry. The set must
// exist on both sides, and false from the last step means that the server did not take the entry
// although the local set already has the value.
bool CDatabaseClient::SetParameterSetValue(const std::string& name, int index, std::string_view property,
                                           const std::string& value)
{
    auto* local = LocalEntryAs<CParameterSet>(m_pDatabase, kPSetCategory, name);
    if (!local || !m_databaseControl.GetEntryW(kPSetCategory, name, m_parameterSetDriver))
        return false;
    const std::string level = qx::FormatInt(index);
    // ActualIndex tells which level the property belongs to, so it has to be set before the
    // property on both sides. In the other order the value would go to whichever level was current
    // before.
    if (!m_parameterSetDriver.SetPropertyW("ActualIndex", level))
        return false;
    local->SetAttribute("ActualIndex", level.c_str());
    if (!m_parameterSetDriver.SetPropertyW(property, value))
        return false;
    local->SetAttribute(property, value.c_str());
    return m_databaseControl.InsertDbObjectW(m_parameterSetDriver, kPSetCategory, name);
}

// Adds level newIndex to both sides and then moves the references of the jobs. With copiedIndex 2
// and newIndex 5, AddIndexCopy is set to "2", ActualIndex to "5", and references are shifted from
// 2 to 5. With copiedIndex 0 and newIndex 1, MaxUsedIndex is set to "1" and the shift runs from 0
// to 1.
bool CDatabaseClient::AddParameterSetIndexCopy(const std::string& name, int newIndex, int copiedIndex)
{
    if (!m_databaseControl.GetEntryW(kPSetCategory, name, m_parameterSetDriver))
        return false;
    auto* local = LocalEntryAs<CParameterSet>(m_pDatabase, kPSetCategory, name);
    // newIndex may not exceed the local set's highest index. The local set decides this for both
    // sides.
    if (!local || newIndex > local->GetHighestIndex())
        return false;
    // Level 0 is no level: the new one gets the parameter class's defaults (the only
    // way to give a set without levels its first one).
    const bool copy = copiedIndex >= 1;
    const char* property = copy ? "AddIndexCopy" : "MaxUsedIndex";
    const std::string value = qx::FormatInt(copy ? copiedIndex : newIndex);
    const std::string added = qx::FormatInt(newIndex);
    // The local set is asked first: if it refuses the level, neither the driver's object nor the
    // server's entry is changed.
    if (!local->SetAttribute(property, value.c_str()))
        return false;
    local->SetAttribute("ActualIndex", added.c_str());
    if (!m_parameterSetDriver.SetPropertyW(property, value))
        return false;
    m_parameterSetDriver.SetPropertyW("ActualIndex", added);
    // The references are shifted only once the server has the new level, so a failed insert leaves
    // the jobs' texts as they were.
    if (!m_databaseControl.InsertDbObjectW(m_parameterSetDriver, kPSetCategory, name))
        return false;
    // A new level is appended as a copy of the last one would be.
    ShiftParameterReferences(name, copy ? copiedIndex : newIndex - 1, newIndex);
    return true;
}

// Hands out the client's one parameter set driver, not a copy. The other parameter set methods
// load their entries into the same driver, so its content lasts only until the next of those
// calls. Whether the read succeeded is not reported: without a valid database control the driver
// comes back as it was.
qx::dbclient::DbObjectDriver& CDatabaseClient::OpenActualParameterSet()
{
    if (m_databaseControl.IsValid())
        m_databaseControl.GetEntryW(kPSetCategory, GetActualJobParameterSet(), m_parameterSetDriver);
    return m_parameterSetDriver;
}

// --- whole sets from XML ------------------------------------------------------------------------------

namespace {

// Reads the node's type directly, so node must not be null; the loops of FirstElement and
// NextElement test for that first.
bool IsElement(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE;
}

// Element children only: blanks and comments between them are layout, not content.
xmlNodePtr FirstElement(xmlNodePtr node)
{
    xmlNodePtr child = CXmlLibWrapper::GetChildren(node);
    while (child && !IsElement(child))
        child = CXmlLibWrapper::GetNext(child);
    return child;
}

// Steps over text and comment nodes like FirstElement, so the two together visit the element
// children in document order and end with null.
xmlNodePtr NextElement(xmlNodePtr node)
{
    xmlNodePtr next = CXmlLibWrapper::GetNext(node);
    while (next && !IsElement(next))
        next = CXmlLibWrapper::GetNext(next);
    return next;
}

// The node's attribute; empty when it has none.
std::string Attribute(xmlNodePtr node, const char* name)
{
    const qx::XmlText value(CXmlLibWrapper::GetProp(node, name));
    return value ? std::string(value.get()) : std::string();
}

}  // namespace

// Each child element is one property, its tag the name and its content the value:
// <Speed>100</Speed> sets Speed to "100". A node without child elements is fine and sets nothing.
int CDatabaseClient::SetPropertiesFromChildren(xmlNodePtr node, qx::dbclient::DbObjectDriver& object)
{
    for (xmlNodePtr child = FirstElement(node); child; child = NextElement(child)) {
        const char* property = CXmlLibWrapper::GetName(child);
        const qx::XmlText value(CXmlLibWrapper::GetContent(child));
        // An empty element spoils the whole set. The properties before it are already in object by
        // then, but StoreParameterSet gives up before its insert, so none of them reaches the
        // server.
        if (!property || !*property || !value || !*value.get())
            return kStoreBadIndexNode;
        object.SetPropertyW(property, value.get());
    }
    return kStored;
}

// Handles three cases: a new set, an update under the same name, and an update that also renames.
// The server's object is built completely in m_parameterSetDriver, then inserted in one call, and
// the old entry and the local database come last.
int CDatabaseClient::StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                                       const std::string& previousName, bool update)
{
    if (!element || !IsEntryName(name))
        return kStoreNothingGiven;
    // An update from "A" to "B" is renamed, one from "A" to "A" is sameName. Without update both
    // are false and previousName plays no part.
    const bool renamed = update && previousName != name;
    const bool sameName = update && !renamed;
    // set is needed only where it will be inserted into the local database, so an update under the
    // same name may pass null.
    if (!sameName && !set)
        return kStoreNothingGiven;
    qx::dbclient::DbObjectDriver& object = m_parameterSetDriver;
    // For an unchanged name the entry read here is the base that the XML values are written over.
    // For a rename the read makes sure that the old entry exists before a new object is created.
    if (update && !m_databaseControl.GetEntryW(kPSetCategory, sameName ? name : previousName, object))
        return kStoreNoParameterSet;
    if (!sameName) {
        if (!object.CreateDbObject("CParameterSet"))
            return kStoreFailed;
        const std::string identity = Attribute(element, "ID");
        if (!identity.empty())
            object.SetPropertyW("UUID", identity);
    }
    int index = 0;
    // The levels are the element children of the first element inside element; further elements
    // beside that first one are not read. They are numbered from 1 in document order, whatever
    // their ID attributes say.
    for (xmlNodePtr node = FirstElement(FirstElement(element)); node; node = NextElement(node)) {
        // More indices than a set can hold make no set.
        if (!object.SetPropertyW("ActualIndex", qx::FormatInt(++index)))
            return kStoreBadIndexNode;
        // An update under the same name leaves the stored PARAMETER_UUID alone.
        if (!sameName)
            object.SetPropertyW("PARAMETER_UUID", Attribute(node, "ID"));
        if (SetPropertiesFromChildren(node, object) == kStoreBadIndexNode)
            return kStoreBadIndexNode;
    }
    // Nothing has been written to the server before this insert, so each earlier return leaves its
    // entries untouched.
    if (!m_databaseControl.InsertDbObjectW(object, kPSetCategory, name))
        return kStoreFailed;
    // The old entry goes only after the new one is stored, so a failed insert cannot lose the set.
    // kStoreOldEntryKept therefore means that the new name is already on the server; the local
    // insert and the view's refresh are skipped.
    if (renamed && (!m_databaseControl.EraseEntryW(kPSetCategory, previousName) || !m_pDatabase ||
                    m_pDatabase->RenameEntry(kPSetCategory, previousName.c_str(), name.c_str()) != 1))
        return kStoreOldEntryKept;
    if (!sameName) {
        if (m_pDatabase)
            m_pDatabase->InsertEntry(set, kPSetCategory, name.c_str());
        if (m_pFileManager)
            m_pFileManager->RefreshView();
    }
    return kStored;
}
