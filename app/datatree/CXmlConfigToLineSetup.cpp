/*
 * Mirrors product configurations into "LineSetup" nodes of the XML tree, each with an ID, a Name
 * and a "Mode" child. ConfigToLineSetup finds the matching node or creates one, then updates it,
 * and ConvertProductsToLineSetups does this for each product configuration of a database.
 * Searching and changing the tree happen under the tree lock. Failures are printed to standard
 * output and give a null result.
 */
#include "app/datatree/CXmlConfigToLineSetup.h"

#include <libxml/tree.h>

#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/model/CProductConf.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;

namespace {

constexpr const char kMessage[] = "CXmlConfigToLineSetup::ConfigToLineSetup: ";

void Report(const std::string& what) { std::cout << kMessage << what << std::endl; }

bool HasProp(xmlNodePtr node, const char* attribute, const char* value)
{
    // A missing attribute matches nothing, not even an empty value.
    qx::XmlText text(W::GetProp(node, attribute));
    return text && std::strcmp(text.get(), value) == 0;
}

// The "LineSetup" under `lineSetups` whose ID (when given and not empty), else whose
// Name, equals the text; compared here, never pasted into a location.
xmlNodePtr FindLineSetup(xmlNodePtr lineSetups, const char* name, const char* id)
{
    const bool byId = id && *id;
    const char* attribute = byId ? "ID" : "Name";
    const char* value = byId ? id : name;
    if (!value)
        return nullptr;
    for (xmlNodePtr child = W::GetChildren(lineSetups); child; child = W::GetNext(child)) {
        // The type is tested first because children can also be text or comment nodes, such as the
        // white space between elements.
        if (child->type == XML_ELEMENT_NODE && std::strcmp(W::GetName(child), "LineSetup") == 0 &&
            HasProp(child, attribute, value))
            return child;
    }
    return nullptr;
}

}  // namespace

xmlNodePtr CXmlConfigToLineSetup::ConfigToLineSetup(CXmlDomTreeCtrl& tree, CProductConf* configuration, const char* name,
                                                    bool notify)
{
    if (!configuration || !name || !*name) {
        Report("no product configuration or no name");
        return nullptr;
    }
    // Held until the return, so that no other holder of the lock can add the same line setup
    // between the search and the creation.
    std::lock_guard<CDeadLockFreeMutex> lock(*tree.GetTreeLock());
    xmlNodePtr lineSetups = tree.FindNodeAt(qx::treepath::db::kLineSetups);
    if (!lineSetups) {
        Report(std::string("cannot find node ") + qx::treepath::db::kLineSetups);
        return nullptr;
    }
    std::string mode;
    // Read before the tree is touched, so a configuration without a Mode leaves no half-made node
    // behind.
    if (!configuration->GetAttribute("Mode", mode)) {
        Report(std::string("cannot read Mode of ") + name);
        return nullptr;
    }
    const std::string id = b::UuidText(configuration->GetUuid());

    xmlNodePtr lineSetup = FindLineSetup(lineSetups, name, id.c_str());
    // A node not found by its ID may still carry the name; it is then reused and gets the ID
    // below. In turn, a node found by ID takes over a changed name. With an empty ID the first
    // search already went by name.
    if (!lineSetup && !id.empty())
        lineSetup = FindLineSetup(lineSetups, name, nullptr);
    const bool created = lineSetup == nullptr;
    if (created) {
        lineSetup = W::NewChild(lineSetups, "LineSetup");
        if (!lineSetup) {
            Report("cannot create node LineSetup");
            return nullptr;
        }
    }
    xmlNodePtr modeElement = W::FindChild(lineSetup, "Mode");
    // The Mode child is created inside the condition, and only after both attributes were written.
    if (!W::UpdateProp(lineSetup, "ID", id.c_str()) || !W::UpdateProp(lineSetup, "Name", name) ||
        (!modeElement && !(modeElement = W::NewChild(lineSetup, "Mode")))) {
        Report("cannot create node LineSetup of " + std::string(name));
        // Only a node made in this call is removed again; one that was there before stays in the
        // tree.
        if (created)
            W::FreeNode(lineSetup);
        return nullptr;
    }
    W::SetContent(modeElement, mode.c_str());
    // The second argument is true for a node that already existed and false for a new one.
    if (notify && tree.GetConnectionList())
        tree.SendNodeCommand(lineSetup, !created, nullptr);
    return lineSetup;
}

bool DeleteConfigurationLineSetup(CXmlDomTreeCtrl& tree, const char* name, const char* id)
{
    std::lock_guard<CDeadLockFreeMutex> lock(*tree.GetTreeLock());
    xmlNodePtr lineSetups = tree.FindNodeAt(qx::treepath::db::kLineSetups);
    // Removing the line setup is the line configuration's work, which this system
    // does not have; it is only looked up.
    return lineSetups && FindLineSetup(lineSetups, name, id) != nullptr;
}

void ConvertProductsToLineSetups(CXmlDomTreeCtrl& tree, CPerDatabase* database)
{
    auto* map = database ? dynamic_cast<CDbMap*>(database->GetEntry("Product")) : nullptr;
    if (!map)
        return;
    // The names are copied first, so the loop below does not lean on the map's own strings while
    // it fetches entries.
    std::vector<std::string> names;
    for (const char* name : map->GetNames())
        names.emplace_back(name ? name : "");
    for (const std::string& name : names) {
        // Entries of another type are passed over. The result is ignored, so one configuration
        // that fails does not stop the rest, and no node commands are sent.
        if (auto* configuration = dynamic_cast<CProductConf*>(database->GetEntry("Product", name.c_str())))
            CXmlConfigToLineSetup::ConfigToLineSetup(tree, configuration, name.c_str(), false);
    }
}
