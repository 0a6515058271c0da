// The default objects under "Defaults" and the tree's side of a deleted object.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/datatree/CXmlConfigToLineSetup.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/PPersistent.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;
namespace code = qx::treecode;

namespace {

// Links a category of the database to the child of the "Defaults" node that holds the UUID of its
// default object.
struct DefaultKind {
    const char* category;
    const char* element;
};

constexpr DefaultKind kDefaultKinds[] = {
    {"PSet", "Default_ParameterSet"},
    {"Product", "Default_Configuration"},
    {"Font", "Default_Font"},
};

// The comparison is exact and case-sensitive. Null comes back for a category that has no default,
// such as "Logo".
const char* DefaultElementName(const char* category)
{
    if (!category)
        return nullptr;
    for (const DefaultKind& kind : kDefaultKinds) {
        if (std::strcmp(kind.category, category) == 0)
            return kind.element;
    }
    return nullptr;
}


// The name the "Defaults" entry of the category gives; empty when it gives none.
std::string DefaultName(CPerDatabase& database, const char* category)
{
    // The cast gives null for a missing entry as well as for one of another class, so one test
    // covers both.
    const auto* entry = dynamic_cast<const CTextString*>(database.GetEntry("Defaults", category));
    if (!entry || !entry->GetText())
        return {};
    return entry->GetText();
}

}  // namespace

// Returns a new element only when the default differs from what the tree shows. Null therefore
// also means "nothing to change", not just a missing object or node. The tree is only read here;
// the new element belongs to the caller.
xmlNodePtr CObjectNodeBuilder::CreateDefaultNode(const char* category, CTextString* defaultEntry, CPerDatabase* database)
{
    if (!defaultEntry || !defaultEntry->GetText() || !database)
        return nullptr;
    PPersistent* object = database->GetEntry(category, defaultEntry->GetText());
    if (!object)
        return nullptr;
    xmlNodePtr defaults = m_tree.FindNodeAt(qx::treepath::db::kDefaults);
    const char* elementName = DefaultElementName(category);
    if (!defaults || !elementName)
        return nullptr;
    xmlNodePtr current = W::FindChild(defaults, elementName);
    if (!current)
        return nullptr;
    const std::string uuid = b::UuidText(object->GetUuid());
    // The same UUID is already shown, so no replacement is needed.
    if (b::ContentOf(current) == uuid)
        return nullptr;
    b::OwnedElement element(W::NewNode(elementName));
    if (!element)
        return nullptr;
    W::SetContent(element.get(), uuid.c_str());
    return element.release();
}

// Brings the "Defaults" node into line with the database, in place. Where a category has no usable
// default, it also inserts an entry into the database. A missing node ends the run with an error
// code, and the kinds handled before it stay updated.
int CObjectNodeBuilder::UpdateDefaults(CPerDatabase* database)
{
    if (!database)
        return code::kNoDatabaseOrTreeFile;
    xmlNodePtr defaults = m_tree.FindNodeAt(qx::treepath::db::kDefaults);
    if (!defaults)
        return code::kMissing;
    for (const DefaultKind& kind : kDefaultKinds) {
        std::string name = DefaultName(*database, kind.category);
        // An entry that names an object no longer stored is treated like no entry at all, and a
        // new default is chosen.
        PPersistent* object = name.empty() ? nullptr : database->GetEntry(kind.category, name.c_str());
        if (!object) {
            // The category's first object becomes the default.
            const char* first = database->GetFirstEntryName(kind.category);
            name = first ? first : "";
            auto entry = std::make_unique<CTextString>(database);
            if (first)
                entry->SetText(name);
            // The database takes over the entry only if the insertion succeeds; otherwise the
            // unique_ptr still owns it and deletes it. For a category without objects, the entry
            // goes in with no text set.
            if (database->InsertEntry(entry.get(), "Defaults", kind.category))
                entry.release();
            if (first) {
                object = database->GetEntry(kind.category, name.c_str());
                if (!object)
                    return code::kMissing;
            }
        }
        xmlNodePtr child = W::FindChild(defaults, kind.element);
        if (!child)
            return code::kMissing;
        // With no object in the category, the child keeps the content it had.
        if (object)
            W::SetContent(child, b::UuidText(object->GetUuid()).c_str());
    }
    return code::kOk;
}

// Accepts the five categories below and reports any other as unknown. Only "Product" leads to any
// work, and only when the caller asks for the line setup to be updated.
int CObjectNodeBuilder::ObjectDeleted(const char* category, const char* name, const char* id, bool updateLineSetup)
{
    static constexpr const char* kKnown[] = {"Template", "PSet", "Product", "Logo", "Font"};
    bool known = false;
    // A null category matches nothing and so returns before the strcmp further down, which must
    // not be given null.
    for (const char* entry : kKnown)
        known = known || (category && std::strcmp(category, entry) == 0);
    if (!known)
        return code::kUnknownCategory;
    // The element of the deleted object stays: its removal is announced by the code
    // that deletes it from the tree. Only the line setup of a configuration goes along.
    if (updateLineSetup && std::strcmp(category, "Product") == 0)
        DeleteConfigurationLineSetup(m_tree, name, id);
    return code::kOk;
}
