// The stored objects that tree elements stand for.
#include <iostream>
#include <string>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/DatabasePaths.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"

using W = CXmlLibWrapper;

// Turns an element of the tree into its stored object: prefix and id select the element, and its
// Name attribute is the key within the category. With prefix X[@ID= and id 7 the logged location
// reads X[@ID="7"].
PPersistent* CXmlDomTreeCtrl::FindPersistent(CPerDatabase* database, const char* category,
                                             const char* prefix, const char* id) const
{
    int error = qx::treecode::kOk;
    xmlNodePtr element = FindNodeByAttribute(prefix, id, error);
    qx::XmlText name(W::GetProp(element, "Name"));
    if (!name) {
        const std::string location = std::string(prefix ? prefix : "") + "\"" + (id ? id : "") + "\"]";
        std::cout << "CXmlDomTreeCtrl::FindPersistent: " << (category ? category : "") << " not found at "
                  << location << std::endl;
        return nullptr;
    }
    // Checked after the look-up, so a missing name is logged even without a database.
    if (!database || !category)
        return nullptr;
    return database->GetEntry(category, name.get());
}

CParameterSet* CXmlDomTreeCtrl::FindParameterSet(CPerDatabase* database, const char* id) const
{
    // The cast gives null both for no entry and for an entry of another class.
    return dynamic_cast<CParameterSet*>(FindPersistent(database, "PSet", qx::treepath::db::kParameterSetIdPrefix, id));
}
