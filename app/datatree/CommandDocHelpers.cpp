/*
 * Supports the handling of command documents with look-ups in the database and the tree, and with
 * small checks and conversions. The functions are independent of each other and keep no state;
 * they share only the two node tests below. Nodes and objects returned still belong to the tree or
 * database they were found in.
 */
#include "app/datatree/CommandDocHelpers.h"

#include <cstring>
#include <string_view>

#include <libxml/tree.h>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/DataTreeCodes.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CSubject.h"

using W = CXmlLibWrapper;
namespace code = qx::treecode;

namespace {

bool IsElement(xmlNodePtr node) { return node && node->type == XML_ELEMENT_NODE; }

// A missing name on either side counts as different, so two nulls do not match.
bool NameIs(xmlNodePtr node, const char* name)
{
    const char* own = W::GetName(node);
    return own && name && std::strcmp(own, name) == 0;
}

}  // namespace

int ApplyParameterChildren(xmlNodePtr element, CParameterSet* set)
{
    if (!element || !set)
        return code::kMissing;
    for (xmlNodePtr child = W::GetChildren(element); child; child = W::GetNext(child)) {
        if (!IsElement(child))
            continue;
        const char* name = W::GetName(child);
        qx::XmlText value(W::GetContent(child));
        if (!name || !*name || !value || !*value.get())
            return code::kNoNameOrContent;
        // A name the set does not know is not an error of the document.
        set->SetAttribute(name, value.get());
    }
    // Reached only when all children were accepted; after an early return the set keeps its former
    // manual mode. The comparison is exact: "0" switches it off, while "00" or "0 " switches it
    // on.
    qx::XmlText manual(W::GetContent(W::FindChild(element, "ManualMode")));
    set->SetManualMode(!manual || std::strcmp(manual.get(), "0") != 0);
    return code::kOk;
}

bool IsObservedEntry(CPerDatabase* database, const char* category, const char* name)
{
    if (!database || !category || !name)
        return false;
    // The cast gives null both for a missing entry and for an entry of another class, so either
    // one counts as not observed.
    const auto* subject = dynamic_cast<const CSubject*>(database->GetEntry(category, name));
    return subject && subject->IsObserved();
}

xmlNodePtr ParseXmlAndFindElement(const CXmlDomTreeCtrl& tree, const char* name, const char* location)
{
    if (!name || !location)
        return nullptr;
    int result = code::kOk;
    // The walk begins at the selected node itself. If the location selects an attribute of a
    // "Laser" element and the name is "Laser", the attribute fails the element test and its parent
    // is returned.
    for (xmlNodePtr node = tree.FindNode(location, result); node; node = W::GetParent(node)) {
        if (IsElement(node) && NameIs(node, name))
            return node;
    }
    return nullptr;
}

std::unique_ptr<char[]> RemoveWhitespace(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    // The full length is an upper bound for what is kept. For "a b" plus a tab and "c", five
    // characters give a six-byte buffer, of which "abc" and its terminator use four.
    auto out = std::make_unique<char[]>(length + 1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n')
            out[kept++] = c;
    }
    out[kept] = '\0';
    return out;
}

PPersistent* FindObjectByUuid(CPerDatabase* database, const char* category, const char* uuid,
                              std::string& name)
{
    if (!database || !category || !uuid)
        return nullptr;
    const CDbMap* map = database->GetCategory(category);
    if (!map)
        return nullptr;
    for (const char* entryName : map->GetNames()) {
        PPersistent* object = database->GetEntry(category, entryName);
        if (!object || !object->HasUuid())
            continue;
        // Characters after the 38th are ignored, so a longer text can still match. A shorter text
        // matches only a UUID that ends at the same place, because the comparison includes the
        // terminator.
        if (std::strncmp(object->GetUuid().c_str(), uuid, 38) == 0) {
            name = entryName;
            return object;
        }
    }
    return nullptr;
}

int CheckTextElementChild(const CXmlDomTreeCtrl& tree, const char* expectedChild, const char* location,
                          xmlNodePtr element)
{
    // The code for a wrong child is chosen first, which lets other elements return before the tree
    // is searched.
    int mismatch = 0;
    if (NameIs(element, "TextLine"))
        mismatch = code::kTextLineChild;
    else if (NameIs(element, "TextFragment"))
        mismatch = code::kTextFragmentChild;
    else
        return code::kMissing;

    int result = code::kOk;
    xmlNodePtr node = tree.FindNode(location, result);
    // If the look-up gives no node but leaves its code at 0, "not found" is returned, so a missing
    // node cannot pass for a match.
    if (!node)
        return result != code::kOk ? result : code::kNotFound;
    // Formatting text between elements is not a child that counts.
    xmlNodePtr last = W::GetLastChild(node);
    // Steps back over text and comments. With the children Name, TextFragment and a line break,
    // the line break is passed over and TextFragment is compared.
    while (last && !IsElement(last))
        last = W::GetPrev(last);
    if (!last)
        return code::kMissing;
    return NameIs(last, expectedChild) ? code::kOk : mismatch;
}
