/*
 * Applies XML changes of parameter sets, product configurations and job references to the
 * database. The handlers accept or refuse the action, find the element that stands for the whole
 * object, and pass it to an update method, so changing one value rewrites the object it belongs
 * to. An update method fetches or makes the object by its UUID, translates the element into it and
 * then stores it. Deletions take their own route and address entries by name. Handlers return 0 on
 * success and otherwise a code telling which step failed.
 */
#include <charconv>
#include <cstring>

#include "app/datatree/CommandDocHelpers.h"
#include "app/datatree/XPathFragments.h"
#include "app/remoteexec/CXmlCommandQXProcessor.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "app/remoteexec/ProcessorCodes.h"
#include "app/remoteexec/internal/ProcessorTree.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/persist/CPerDatabase.h"

using namespace qx::processor;
namespace code = qx::xmlcode;

namespace {

using StoreMode = CXmlCommandQXProcessor::StoreMode;

// Treats whatever is not a modify action as a create, so callers must deal with "delete" before
// they ask.
StoreMode ModeOf(const char* action)
{
    return CXmlCommandProcessor::IsModifyAction(action) ? StoreMode::Update : StoreMode::Create;
}

// The node the location selects, `levels` element steps up; the look-up's code, or
// 40005 when a level is missing.
xmlNodePtr AncestorOfLocation(const CXmlDomTreeCtrl& tree, const char* location, int levels, int& result)
{
    xmlNodePtr node = FindNode(tree, location, result);
    if (!node)
        return nullptr;
    // Stops early when the top is passed, which leaves node null. For a value three levels are
    // needed: value to index, index to the list of indices, list to the set.
    for (; node && levels > 0; --levels)
        node = ParentElement(node);
    if (!node)
        result = code::kParentMissing;
    return node;
}

// The stored object of the element's ID, or a new one (T made on the database), by mode.
template <typename T>
int TakeObject(CPerDatabase* database, const char* category, xmlNodePtr node, StoreMode mode, int notFound,
               T*& object, std::unique_ptr<T>& made, std::string& storedName)
{
    const std::string id = Attribute(node, "ID").value_or(std::string());
    PPersistent* stored = FindObjectByUuid(database, category, id.c_str(), storedName);
    if (mode == StoreMode::Create) {
        if (stored)
            return code::kAlreadyExists;
        made = std::make_unique<T>(database);
        object = made.get();
        return 0;
    }
    // A cast of null gives null, so an unknown ID and an object of another type both end in the
    // caller's notFound code.
    object = dynamic_cast<T*>(stored);
    return object ? 0 : notFound;
}

}  // namespace

// --- parameter sets --------------------------------------------------------------------------------------

int CXmlCommandQXProcessor::UpdateParameterSet(xmlNodePtr node, StoreMode mode)
{
    CPerDatabase* database = Database().GetDatabase();
    if (!database)
        return code::kNoDatabase;
    CParameterSet* set = nullptr;
    std::unique_ptr<CParameterSet> made;
    std::string storedName;
    if (int result = TakeObject(database, "PSet", node, mode, code::kEntryMissing, set, made, storedName); result != 0)
        return result;
    if (int result = TranslateParameterSetNode(node, set, mode); result != 0)
        return result;
    const std::string name = Attribute(node, "Name").value_or(std::string());
    // Passes the name in the XML as well as the stored one, as the two can differ after a
    // renaming. If storing fails, made still owns a new set and frees it on return; for an update
    // made is empty and the release does nothing.
    const int result = Database().StoreParameterSet(set, node, name, storedName, mode == StoreMode::Update);
    if (result == 0)
        made.release();  // the database has taken the new set
    return result;
}

int CXmlCommandQXProcessor::TranslateParameterSetNode(xmlNodePtr node, CParameterSet* set, StoreMode mode)
{
    if (!node || !set)
        return code::kNotFound;
    // An existing set keeps the UUID by which it was found; only a new one receives the element's
    // ID.
    if (mode == StoreMode::Create)
        set->SetAttribute("UUID", Attribute(node, "ID").value_or(std::string()).c_str());
    xmlNodePtr indices = FirstElement(node);
    int number = 0;
    for (xmlNodePtr index = FirstElement(indices); index; index = NextElement(index)) {
        // Numbers run from 1, so the first child is written as index 1 and the second as 2. This
        // has to precede the calls below, which carry no index number of their own.
        set->SetAttribute("ActualIndex", qx::FormatInt(++number).c_str());
        if (mode == StoreMode::Create)
            set->SetAttribute("PARAMETER_UUID", Attribute(index, "ID").value_or(std::string()).c_str());
        if (ApplyParameterChildren(index, set) != 0)
            return code::kBadIndexElement;
    }
    std::optional<std::string> manual = ContentOf(NextElement(indices));
    // Only the exact content "0" switches manual mode off; absent content or other text switches
    // it on.
    set->SetManualMode(!manual || *manual != "0");
    return 0;
}

// Ignores the element passed in and stores the whole set as the tree holds it, so the tree must
// already contain the new value.
int CXmlCommandQXProcessor::HandleParameterValue(const char* action, const char* location, xmlNodePtr)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    int result = 0;
    xmlNodePtr set = AncestorOfLocation(Tree(), location, 3, result);
    return set ? UpdateParameterSet(set, StoreMode::Update) : result;
}

// Changes and additions start two levels below the set, while the delete path expects a location
// one level below it.
int CXmlCommandQXProcessor::HandleIndex(const char* action, const char* location, xmlNodePtr element)
{
    if (ActionIs(action, "delete"))
        return DeleteLastIndex(element, location);
    int result = 0;
    xmlNodePtr set = AncestorOfLocation(Tree(), location, 2, result);
    return set ? UpdateParameterSet(set, ModeOf(action)) : result;
}

int CXmlCommandQXProcessor::HandleManualMode(const char* action, const char* location, xmlNodePtr)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    int result = 0;
    xmlNodePtr set = AncestorOfLocation(Tree(), location, 1, result);
    return set ? UpdateParameterSet(set, StoreMode::Update) : result;
}

int CXmlCommandQXProcessor::HandleIndices(const char* action, const char* location, xmlNodePtr)
{
    if (ActionIs(action, "delete"))
        return code::kActionRefused;
    int result = 0;
    xmlNodePtr set = AncestorOfLocation(Tree(), location, 1, result);
    return set ? UpdateParameterSet(set, ModeOf(action)) : result;
}

// The location must resolve for an append too, although the new set is then read from the element
// and not from the node found.
int CXmlCommandQXProcessor::HandleParameterSet(const char* action, const char* location, xmlNodePtr element)
{
    if (ActionIs(action, "delete"))
        return DeleteDatabaseObject(element, location, "PSet");
    int result = 0;
    xmlNodePtr node = FindNode(location, result);
    if (!node)
        return result;
    return IsModifyAction(action) ? UpdateParameterSet(node, StoreMode::Update)
                                  : UpdateParameterSet(element, StoreMode::Create);
}

// No look-up is needed, because the element passed in is the parameter set itself.
int CXmlCommandQXProcessor::HandleParameterSets(const char* action, const char*, xmlNodePtr element)
{
    if (ActionIs(action, "delete"))
        return code::kActionRefused;
    return UpdateParameterSet(element, ModeOf(action));
}

// Lets go of nothing but the highest index, and only if the set has at least two. The element's ID
// must equal the UUID of the parameter at that index, which keeps the numbering free of gaps.
int CXmlCommandQXProcessor::DeleteLastIndex(xmlNodePtr element, const char* location)
{
    int result = 0;
    xmlNodePtr node = FindNode(location, result);
    if (!node)
        return result;
    xmlNodePtr setNode = ParentElement(node);
    if (!setNode)
        return code::kParentMissing;
    std::optional<std::string> name = Attribute(setNode, "Name");
    if (!name)
        return code::kNameMissing;
    CPerDatabase* database = Database().GetDatabase();
    if (!database)
        return code::kNoDatabase;
    auto* set = dynamic_cast<CParameterSet*>(database->GetEntry("PSet", name->c_str()));
    if (!set)
        return code::kEntryMissing;
    std::string text;
    int count = 0;
    // If the text does not start with a number, from_chars leaves count at 0 and the test below
    // refuses the call; "1" is refused as well, "2" passes.
    if (set->GetAttribute("MaxUsedIndex", text))
        std::from_chars(text.data(), text.data() + text.size(), count);
    if (count < 2)
        return code::kTooFewIndices;
    PParameter* last = set->GetParameter(count);
    if (!last)
        return code::kLastIndexMissing;
    std::optional<std::string> id = Attribute(element, "ID");
    const std::string& uuid = last->GetUuid();
    // An empty UUID is refused explicitly, since an empty ID would otherwise compare equal to it.
    if (!id || uuid.empty() || *id != uuid)
        return code::kEarlierIndexDeleted;
    return Database().SetParameterSetMaxUsedIndex(*name, count) ? 0 : code::kIndexCountNotStored;
}

// --- product configurations -------------------------------------------------------------------------

int CXmlCommandQXProcessor::UpdateProductConfiguration(xmlNodePtr node, StoreMode mode)
{
    CPerDatabase* database = Database().GetDatabase();
    if (!database)
        return code::kNoDatabase;
    CProductConf* configuration = nullptr;
    std::unique_ptr<CProductConf> made;
    std::string storedName;
    if (int result = TakeObject(database, "Product", node, mode, code::kConfigurationMissing, configuration, made,
                                storedName);
        result != 0)
        return result;
    if (int result = TranslateNodeToDBObject(node, configuration, mode); result != 0)
        return result;
    const std::string name = Attribute(node, "Name").value_or(std::string());
    const int result = Database().StoreProductConfig(configuration, name, storedName, mode == StoreMode::Update);
    if (result == 0)
        made.release();  // the database has taken the new configuration
    return result;
}

int CXmlCommandQXProcessor::HandleConfigurationValue(const char* action, const char* location, xmlNodePtr)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    xmlNodePtr node = ParseXmlAndFindElement(Tree(), "Configuration", location);
    return node ? UpdateProductConfiguration(node, StoreMode::Update) : code::kParentMissing;
}

// A delete on a part removes the Product entry named by the element; other actions are treated as
// a change of the whole configuration.
int CXmlCommandQXProcessor::HandleConfigurationPart(const char* action, const char* location, xmlNodePtr element)
{
    if (ActionIs(action, "delete"))
        return DeleteDatabaseObject(element, location, "Product");
    return HandleConfigurationValue(action, location, element);
}

int CXmlCommandQXProcessor::HandleConfiguration(const char* action, const char* location, xmlNodePtr element)
{
    if (ActionIs(action, "delete"))
        return DeleteDatabaseObject(element, location, "Product");
    xmlNodePtr node = ParseXmlAndFindElement(Tree(), "Configuration", location);
    return node ? UpdateProductConfiguration(node, ModeOf(action)) : code::kParentMissing;
}

// Just "appendchild" is accepted, so a configuration arriving here is new, and one whose ID is
// already stored is refused.
int CXmlCommandQXProcessor::HandleConfigurations(const char* action, const char*, xmlNodePtr element)
{
    if (!ActionIs(action, "appendchild"))
        return code::kActionRefused;
    return UpdateProductConfiguration(element, StoreMode::Create);
}

// --- job references and deletions -------------------------------------------------------------------

int CXmlCommandQXProcessor::HandleJobReference(const char* action, const char* location, xmlNodePtr element)
{
    if (!IsModifyAction(action))
        return code::kActionRefused;
    const bool configuration = NameIs(element, "ConfigurationID");
    const std::string id = TextOf(element);
    int result = 0;
    xmlNodePtr node = FindNode(location, result);
    if (!node)
        return result;
    // The location selects the reference element, and the job's name sits on its parent.
    std::optional<std::string> job = Attribute(ParentElement(node), "Name");
    if (!job)
        return code::kNameMissing;
    std::optional<std::string> path = qx::AnywhereByIdPath(configuration ? "Configuration" : "ParameterSet", id);
    xmlNodePtr target = path ? FindNode(path->c_str(), result) : nullptr;
    // With no path the search never ran and result still holds the earlier look-up's code, hence
    // the separate failure code.
    if (!target)
        return path ? result : CXmlLibWrapper::kXPathFailed;
    std::optional<std::string> name = Attribute(target, "Name");
    if (!name)
        return code::kNameMissing;
    if (configuration)
        return Database().SetJobConfig(*job, *name) ? 0 : code::kJobConfiguration;
    return Database().SetJobParameterSet(*job, *name) ? 0 : code::kJobParameterSet;
}

// Finds the entry by the element's "Name"; the location plays no part. Existence and, except for
// templates, use by other entries are checked before the first erase.
int CXmlCommandQXProcessor::DeleteDatabaseObject(xmlNodePtr element, const char*, const char* category)
{
    std::optional<std::string> name = Attribute(element, "Name");
    if (!name)
        return code::kNameMissing;
    CPerDatabase* database = Database().GetDatabase();
    if (!database)
        return code::kNoDatabase;
    if (!database->GetEntry(category, name->c_str()))
        return code::kEntryMissing;
    const bool isTemplate = std::strcmp(category, "Template") == 0;
    if (!isTemplate && IsObservedEntry(database, category, name->c_str()))
        return code::kInUse;
    // A template goes with its order, the order first.
    for (const char* part : {isTemplate ? "Order" : category, isTemplate ? "Template" : nullptr}) {
        if (!part)
            break;
        if (database->EraseEntry(part, name->c_str(), true) == 0)
            return code::kEraseFailed;
        if (!Database().EraseServerEntry(part, *name))
            return code::kNoDatabase;
    }
    Database().RefreshFileDialog();
    return 0;
}
