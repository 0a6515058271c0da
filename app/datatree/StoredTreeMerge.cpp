// Values only the controller keeps, merged into the mirror from the controller's
// stored tree file: containers, line setups, container IDs, the fillings pool,
// partition IDs and the variables of the templates.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/StoredTreeMerge.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <libxml/tree.h>
#include <string_view>
#include <vector>

#include "app/datatree/CXmlConfigToLineSetup.h"
#include "app/datatree/ControllerRoot.h"
#include "app/datatree/DataTreeCodes.h"
#include "app/datatree/DatabasePaths.h"
#include "app/datatree/XPathFragments.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/persist/Clock.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;
namespace code = qx::treecode;
namespace db = qx::treepath::db;

namespace {

// Parses the stored tree file and carries selected parts of it into the mirror tree behind m_tree,
// the one object the steps share. MergeStoredTree runs four steps on one parsed document: two
// parts are replaced whole, line setups are replaced or started empty, and container IDs are
// matched template by template. MergeStoredVariables parses the file again for itself, while
// CopyPartitionIds works on a document its caller supplies. Whatever enters the mirror is a deep
// copy or a text, so the stored document can be freed as soon as a merge returns.
constexpr char kStoredTreeFile[] = "/Vornalis/Database/db.xml";
constexpr char kContainers[] = "/Root/Databases/Database/Containers";
constexpr char kFillingsPool[] = "/Root/Databases/Database/FillingsPool";
constexpr char kGraphObjects[] = "/Root/Databases/Database/Templates/Template/GraphObjectPool/GraphObject";

// Lets unique_ptr free the whole document. Node pointers selected from it are valid only as long
// as the StoredDoc lives.
struct StoredDocFree {
    void operator()(xmlDoc* document) const { W::FreeDoc(document); }
};
using StoredDoc = std::unique_ptr<xmlDoc, StoredDocFree>;

// Gives an empty pointer when the parse yields no document. MergeStoredTree reports that as an
// error, MergeStoredVariables takes it as nothing to merge.
StoredDoc ParseStoredTree()
{
    return StoredDoc(W::ParseFile(qx::ControllerPath(kStoredTreeFile).c_str()));
}

// A null name accepts an element of any name; text, comments and a null node are refused.
bool IsStoredElement(xmlNodePtr node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && (!name || std::strcmp(W::GetName(node), name) == 0);
}

// A missing attribute and an empty one both give an empty text, so callers that must tell them
// apart ask HasProp first.
std::string StoredAttribute(xmlNodePtr node, const char* name)
{
    qx::XmlText value(W::GetProp(node, name));
    return value ? value.get() : std::string();
}

// The first child element `name` whose "ID" equals the text; compared here, never
// pasted into a location.
xmlNodePtr StoredChildById(xmlNodePtr parent, const char* name, const std::string& id)
{
    for (xmlNodePtr child = W::GetChildren(parent); child; child = W::GetNext(child)) {
        // Without the HasProp test, an empty id would match a child that has no ID at all.
        if (IsStoredElement(child, name) && W::HasProp(child, "ID") && StoredAttribute(child, "ID") == id)
            return child;
    }
    return nullptr;
}

// Puts a deep copy of the stored document's element at the location in the place
// of the mirror's; false when either is missing or the copy fails.
bool ReplaceFromStored(const CXmlDomTreeCtrl& tree, xmlNodePtr source, const char* location)
{
    // The copy is made and the old element found before the tree is touched, so a failure of
    // either leaves the mirror unchanged.
    b::OwnedElement copy(W::CopyNode(source, 1));
    xmlNodePtr old = tree.FindNodeAt(location);
    if (!copy || !old || !W::ReplaceNode(old, copy.get()))
        return false;
    // The tree owns the copy from here on, so the holder must let go of it. The old element is out
    // of the tree by now and has to be freed separately.
    copy.release();
    W::FreeNode(old);
    return true;
}

// Pads 0 to 9 with one zero: 7 becomes 07, 12 stays 12. Other values are written as they are.
void Append2(std::string& out, int value)
{
    if (value >= 0 && value < 10)
        out += '0';
    char digits[16];
    // to_chars writes no terminating null; the returned ptr marks the end. Sixteen characters hold
    // any 32-bit int with its sign.
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// "%04d-%02d-%02dT%02d:%02d:%02d".
std::string StampText(const struct tm& time)
{
    std::string out;
    char digits[16];
    // struct tm counts years from 1900 and months from 0: year 124, month 2, day 5 at 9:07:03
    // gives 2024-03-05T09:07:03. The text carries no time zone.
    const std::string year(digits, std::to_chars(digits, digits + sizeof digits, time.tm_year + 1900).ptr);
    if (year.size() < 4 && time.tm_year + 1900 >= 0)
        out.append(4 - year.size(), '0');
    out += year;
    out += '-';
    Append2(out, time.tm_mon + 1);
    out += '-';
    Append2(out, time.tm_mday);
    out += 'T';
    Append2(out, time.tm_hour);
    out += ':';
    Append2(out, time.tm_min);
    out += ':';
    Append2(out, time.tm_sec);
    return out;
}

}  // namespace

int CStoredTreeMerge::MergeStoredTree(CPerDatabase* database)
{
    StoredDoc stored = ParseStoredTree();
    if (!stored)
        return code::kNoDatabaseOrTreeFile;
    // The braced list is evaluated completely, from left to right, before the loop starts. All
    // four steps therefore run even when an early one fails, and the loop only picks the first
    // error to return.
    for (int result : {CopyContainers(stored.get()), CopyLineSetups(stored.get(), database),
                       CopyContainerIds(stored.get()), CopyFillingsPool(stored.get())}) {
        if (result != code::kOk)
            return result;
    }
    return code::kOk;
}

int CStoredTreeMerge::CopyContainers(xmlDocPtr storedDocument)
{
    int lookup = code::kOk;
    xmlNodePtr source = m_tree.SelectNodeIn(storedDocument, kContainers, lookup);
    // Nothing stored is no error: the mirror keeps the containers it has, without stamping them.
    if (!source)
        return code::kOk;
    // Stamping comes second because it works on the containers just copied in. If it fails, the
    // replacement stays in place.
    if (!ReplaceFromStored(m_tree, source, kContainers) || !StampContainers())
        return code::kStoredTreeContainers;
    return code::kOk;
}

bool CStoredTreeMerge::StampContainers()
{
    xmlNodePtr containers = m_tree.FindNodeAt(kContainers);
    if (!containers)
        return false;
    struct tm now {};
    // The time is fetched before any child is changed, and the one stamp is shared by all children
    // of this run.
    if (GetCurrentLocalTime(now) == kNoTime)
        return false;
    const std::string stamp = StampText(now);
    for (xmlNodePtr child = W::GetChildren(containers); child; child = W::GetNext(child)) {
        // A container that already has a modification time keeps it.
        if (!IsStoredElement(child, nullptr) || W::HasProp(child, "ModificationDateTime"))
            continue;
        if (!W::NewProp(child, "ModificationDateTime", stamp.c_str()))
            return false;
    }
    return true;
}

int CStoredTreeMerge::CopyLineSetups(xmlDocPtr storedDocument, CPerDatabase* database)
{
    int result = code::kOk;
    int lookup = code::kOk;
    if (xmlNodePtr source = m_tree.SelectNodeIn(storedDocument, db::kLineSetups, lookup)) {
        // A failed replacement is only remembered, so that the conversion of the products below
        // still takes place.
        if (!ReplaceFromStored(m_tree, source, db::kLineSetups))
            result = code::kActualLineSetup;
    } else {
        AddActualLineSetup();
    }
    // Must follow the replacement, which would discard anything written under the old line setups
    // element before it.
    ConvertProductsToLineSetups(m_tree, database);
    return result;
}

// Appends without looking for an existing ActualLineSetup, so each call adds another one.
int CStoredTreeMerge::AddActualLineSetup()
{
    xmlNodePtr lineSetups = m_tree.FindNodeAt(db::kLineSetups);
    if (!lineSetups || !W::NewChild(lineSetups, "ActualLineSetup"))
        return code::kActualLineSetup;
    return code::kOk;
}

int CStoredTreeMerge::CopyContainerIds(xmlDocPtr storedDocument)
{
    int lookup = code::kOk;
    qx::XPathResult templates = m_tree.EvalNodeSet(db::kTemplatesTemplate, lookup);
    if (!templates)
        return code::kContainerId;
    int found = code::kOk;
    // Without a stored document the loop still runs, to give each mirror template its ContainerID
    // child.
    xmlNodePtr storedTemplates = storedDocument ? m_tree.SelectNodeIn(storedDocument, db::kTemplates, found) : nullptr;
    const int count = qx::GetNodeCount(templates.get());
    for (int i = 0; i < count; ++i) {
        xmlNodePtr element = qx::GetNodeAt(templates.get(), i);
        xmlNodePtr containerId = W::FindChild(element, "ContainerID");
        if (!containerId)
            containerId = W::NewChild(element, "ContainerID");
        if (!containerId)
            return code::kContainerId;
        // The stored template of the same ID, compared in code: an ID from the file
        // is never part of a location.
        xmlNodePtr storedTemplate = StoredChildById(storedTemplates, "Template", StoredAttribute(element, "ID"));
        xmlNodePtr storedId = W::FindChild(storedTemplate, "ContainerID");
        const std::string text = b::ContentOf(storedId);
        // An empty or missing stored text does not overwrite what the mirror already has.
        if (storedId && !text.empty())
            W::SetContent(containerId, text.c_str());
    }
    return code::kOk;
}

int CStoredTreeMerge::CopyFillingsPool(xmlDocPtr storedDocument)
{
    int lookup = code::kOk;
    xmlNodePtr source = m_tree.SelectNodeIn(storedDocument, kFillingsPool, lookup);
    // As with the containers, a stored tree without a pool leaves the mirror's own in place.
    if (!source)
        return code::kOk;
    return ReplaceFromStored(m_tree, source, kFillingsPool) ? code::kOk
                                                                           : code::kStoredTreeContainers;
}

int CStoredTreeMerge::CopyPartitionIds(xmlDocPtr storedDocument)
{
    int lookup = code::kOk;
    qx::XPathResult objects = m_tree.EvalExpression(kGraphObjects, lookup);
    // An XPath expression can also yield a number, text or truth value; only a node set can be
    // walked below.
    if (!objects || qx::GetXPathKind(objects.get()) != qx::XPathKind::NodeSet)
        return code::kGraphicObjectsNoNodeSet;
    const int count = qx::GetNodeCount(objects.get());
    if (count == 0 || !storedDocument)
        return code::kOk;
    int found = code::kOk;
    qx::XPathResult storedObjects = m_tree.EvalNodeSetIn(storedDocument, kGraphObjects, found);
    const int storedCount = storedObjects ? qx::GetNodeCount(storedObjects.get()) : 0;
    for (int i = 0; i < count; ++i) {
        xmlNodePtr element = qx::GetNodeAt(objects.get(), i);
        if (!W::HasProp(element, "ID"))
            continue;
        const std::string id = StoredAttribute(element, "ID");
        xmlNodePtr source = nullptr;
        // The first stored object with the same ID wins. Each mirror object scans the stored list
        // anew, so 200 objects on both sides can take up to 40000 comparisons.
        for (int k = 0; k < storedCount && !source; ++k) {
            xmlNodePtr candidate = qx::GetNodeAt(storedObjects.get(), k);
            if (W::HasProp(candidate, "ID") && StoredAttribute(candidate, "ID") == id)
                source = candidate;
        }
        // An object without a stored counterpart keeps its partition IDs. One whose counterpart
        // has none loses its own, since the removal below runs with an empty list of copies too.
        if (!source)
            continue;
        std::vector<xmlNodePtr> copies;
        for (xmlNodePtr child = W::GetChildren(source); child; child = W::GetNext(child)) {
            if (IsStoredElement(child, "PartitionIDS"))
                copies.push_back(W::CopyNode(child, 1));
        }
        // The loop relies on FreeNode also taking the element out of its parent, so that FindChild
        // meets the next one.
        while (xmlNodePtr old = W::FindChild(element, "PartitionIDS"))
            W::FreeNode(old);
        for (xmlNodePtr copy : copies) {
            // A copy the tree did not accept still belongs to this method and is freed here; the
            // result stays kOk.
            if (copy && !W::AddChild(element, copy))
                W::FreeNode(copy);
        }
    }
    return code::kOk;
}

int CStoredTreeMerge::MergeStoredVariables()
{
    StoredDoc stored = ParseStoredTree();
    if (!stored)
        return code::kOk;
    int lookup = code::kOk;
    xmlNodePtr templates = m_tree.SelectNodeIn(stored.get(), db::kTemplates, lookup);
    if (!templates)
        return code::kNoTemplateList;

    // Everything is checked before anything is copied, so a bad stored template
    // leaves the mirror as it was.
    struct Copy {
        xmlNodePtr target;  // the mirror's Variables
        xmlNodePtr source;  // a stored Variable
    };
    std::vector<Copy> copies;
    // Paths already planned for copying. The mirror does not change during the check, so
    // FindNodeAt alone would let a variable stored twice under one ID be queued twice.
    std::set<std::string> queued;
    for (xmlNodePtr storedTemplate = W::GetChildren(templates); storedTemplate;
         storedTemplate = W::GetNext(storedTemplate)) {
        if (!IsStoredElement(storedTemplate, nullptr))
            continue;
        // Unlike in StoredChildById, the ID becomes part of a location here, so one that cannot be
        // written as such ends the merge. The same location then serves both the stored document
        // and the mirror.
        auto location = qx::ByAttributePath(db::kTemplateIdPrefix, StoredAttribute(storedTemplate, "ID"));
        if (!location)
            return code::kNoTemplateList;
        *location += "/Variables";
        xmlNodePtr storedVariables = m_tree.SelectNodeIn(stored.get(), location->c_str(), lookup);
        if (!storedVariables)
            return code::kNoTemplateList;
        xmlNodePtr variables = nullptr;
        for (xmlNodePtr variable = W::GetChildren(storedVariables); variable; variable = W::GetNext(variable)) {
            if (!IsStoredElement(variable, nullptr))
                continue;
            auto predicate = qx::IdPredicate(StoredAttribute(variable, "ID"));
            if (!predicate)
                return code::kNoTemplateList;
            const std::string path = *location + "/Variable" + *predicate;
            if (m_tree.FindNodeAt(path.c_str()) || !queued.insert(path).second)
                continue;
            // The target is looked up only once a variable is due for copying, so a stored
            // template with an empty Variables may be absent from the mirror.
            if (!variables)
                variables = m_tree.FindNodeAt(location->c_str());
            if (!variables)
                return code::kNoTemplateList;
            copies.push_back({variables, variable});
        }
    }
    // The queued pointers are still valid: the stored document lives until the return, and the
    // check freed nothing. A failure in this loop, unlike one in the check, leaves the variables
    // added so far in the mirror.
    for (const Copy& copy : copies) {
        xmlNodePtr node = W::CopyNode(copy.source, 1);
        if (!node || !W::AddChild(copy.target, node)) {
            W::FreeNode(node);
            return code::kNoTemplateList;
        }
    }
    return code::kOk;
}
