/*
 * Checks how objects of the database become XML elements and how such an element is written to a
 * file. The ObjectNodes fixture stores a template, a job of the same name, a parameter set and a
 * configuration; the converter follows the names from one to the other, and the tests break or
 * redirect these links to see when no element is made. VariableNodes and the DateNode tests call
 * the builder for fields and dates directly and need no database. The export tests compare the
 * written file with a golden file, with a dump of the same element, and with what xmllint accepts.
 * Fixed UUIDs and one fixed time stamp make the results repeatable.
 */
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "TreeTestSupport.h"
#include "XmllintCheck.h"
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"
#include "app/datatree/ExportObjectAsXml.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/logos/CScaleBitmap.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/xml/VariableIds.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/MessageCatalogue.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "platform/process/Process.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestFonts.h"

namespace {

using W = CXmlLibWrapper;
using Fields = std::vector<std::unique_ptr<PDynamic>>;

struct tm Stamp()
{
    // tm_mon counts from 0, so this is 2026-12-13T09:05:07. The fixture gives it to templates and
    // parameter sets, and both the attribute checks and the golden file depend on it.
    struct tm time {};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 13;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    return time;
}

// Elements made by the builder are not part of the tree's document, so the test that asks for one
// has to free it, with all its children.
struct NodeFree {
    void operator()(xmlNode* node) const { W::FreeNode(node); }
};
using Node = std::unique_ptr<xmlNode, NodeFree>;

std::string Prop(xmlNodePtr node, const char* name)
{
    qx::XmlText value(W::GetProp(node, name));
    return value ? value.get() : "<none>";
}

std::string NodeText(xmlNodePtr node)
{
    if (!node)
        return "<none>";
    qx::XmlText value(W::GetContent(node));
    return value ? value.get() : "";
}

// Text of the element reached by the path of child names.
std::string TextOf(xmlNodePtr node, std::initializer_list<const char*> path)
{
    for (const char* name : path)
        node = W::FindChild(node, name);
    return NodeText(node);
}

// Leaves out text nodes and keeps document order, so comparing the result checks the order of the
// children as well as their presence.
std::vector<std::string> NodeChildNames(xmlNodePtr node)
{
    std::vector<std::string> names;
    for (xmlNodePtr c = W::GetChildren(node); c; c = W::GetNext(c))
        if (c->type == XML_ELEMENT_NODE)
            names.emplace_back(W::GetName(c));
    return names;
}

std::vector<std::string> AttributeNames(xmlNodePtr node)
{
    std::vector<std::string> names;
    // Walks the libxml2 attribute list directly, which has the attributes in the order they were
    // added. The expected lists therefore fix that order too.
    for (xmlAttrPtr a = node ? node->properties : nullptr; a; a = a->next)
        names.emplace_back(reinterpret_cast<const char*>(a->name));
    return names;
}

// A database with a stroke font, the parameter set "PS", the configuration "C", the
// template "J" with a named date field and its job "J".
class ObjectNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        ASSERT_NE(qx::test::AddTickFont(db), nullptr);
        set = AddSet("PS", {1, 2}, "aSetPS");
        config = new CProductConf(&db);
        config->SetUuid("aConfC");
        ASSERT_TRUE(db.InsertEntry(config, "Product", "C"));
        // The text holds one named date field with a fixed uid and one line without a uid. The
        // field becomes the Variable of the template element; the line is there to give it graphic
        // content.
        templ = AddTemplate("J", "Date(dd.mm.yyyy,\"when\",uid=\"aDate1\") LINE(0,0:1,0)");
        // Carries the template's name. This is the link between the two, and the job adds the
        // names of the parameter set and the configuration.
        job = AddJob("J", "PS", "C");
    }

    CParameterSet* AddSet(const char* name, std::vector<int> slots, const char* uuid)
    {
        auto* s = new CParameterSet(&db);
        // Slot n gets the UUID "aPar" plus n, so slot 3 has "aPar3" and a test can see which slot
        // an element came from. The UUID is set first because the parameter is then moved into the
        // set.
        for (int slot : slots) {
            auto parameter = s->NewParameter();
            parameter->SetUuid(("aPar" + std::to_string(slot)).c_str());
            EXPECT_TRUE(s->SetParameter(std::move(parameter), slot));
        }
        s->SetUuid(uuid);
        s->SetTimeStamp(Stamp());
        EXPECT_TRUE(db.InsertEntry(s, "PSet", name));
        return s;
    }

    CTemplate* AddTemplate(const char* name, const std::string& text)
    {
        auto* t = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
        // The same UUID for each template made here, whatever its name, so templates cannot be
        // told apart by ID in these tests.
        t->SetUuid("aTemplJ");
        t->SetTimeStamp(Stamp());
        EXPECT_TRUE(db.InsertEntry(t, "Template", name));
        return t;
    }

    COrder* AddJob(const char* name, const char* setName, const char* configName)
    {
        auto* order = new COrder(&db);
        // The name serves both as the key of the job and as the name of its template. A job named
        // after no stored template therefore has a dangling link, which ObjectsWithoutElementTable
        // uses.
        order->SetTemplateName(name);
        order->SetParameterName(setName);
        order->SetConfigName(configName);
        EXPECT_TRUE(db.InsertEntry(order, "Order", name));
        return order;
    }

    // Stores a text under "Defaults" whose key is a category and whose content names the object to
    // fall back on. A failed ASSERT leaves this helper, not the calling test.
    void SetDefault(const char* category, const char* name)
    {
        auto* entry = new CTextString(&db);
        entry->SetText(name);
        ASSERT_TRUE(db.InsertEntry(entry, "Defaults", category));
    }

    Node ObjectNode(const char* category, const char* name, bool modified = false)
    {
        // The category is used for the lookup alone; the builder gets the name, the object and the
        // database, but not the category.
        return Node(tree.ObjectNodes().CreateObjectNode(name, db.GetEntry(category, name), &db, modified));
    }

    // Declared first and so destroyed last: the tree and the plain pointers below are used with
    // objects stored in here.
    CPerDatabase db;
    CXmlDomTreeCtrl tree{nullptr};
    CParameterSet* set = nullptr;
    CProductConf* config = nullptr;
    CTemplate* templ = nullptr;
    COrder* job = nullptr;
};

// --- template element ---------------------------------------------------------------

TEST_F(ObjectNodes, JobGivesTheTemplateElementOfItsTemplate)
{
    // Both ways must give the same element. From the job the builder goes to the template for the
    // content, from the template to the job for the parameter set and the configuration.
    for (const char* category : {"Order", "Template"}) {
        SCOPED_TRACE(category);
        Node element = ObjectNode(category, "J", true);
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(W::GetName(element.get()), "Template");
        EXPECT_EQ(AttributeNames(element.get()),
                  (std::vector<std::string>{"Name", "ID", "ModificationDateTime", "ModifiedByQX"}));
        EXPECT_EQ(Prop(element.get(), "Name"), "J");
        EXPECT_EQ(Prop(element.get(), "ID"), "aTemplJ");
        EXPECT_EQ(Prop(element.get(), "ModificationDateTime"), "2026-12-13T09:05:07");
        EXPECT_EQ(Prop(element.get(), "ModifiedByQX"), "true");
        EXPECT_EQ(NodeChildNames(element.get()),
                  (std::vector<std::string>{"ParameterSetID", "ConfigurationID", "TemplateAdjust",
                                            "TemplateProperties", "Layers", "Matrices", "Groups", "Variables",
                                            "Information", "ContainerID", "GraphObjectPool"}));
        // The element holds the UUIDs of the set and the configuration, while the job refers to
        // them by name.
        EXPECT_EQ(TextOf(element.get(), {"ParameterSetID"}), "aSetPS");
        EXPECT_EQ(TextOf(element.get(), {"ConfigurationID"}), "aConfC");
        xmlNodePtr adjust = W::FindChild(element.get(), "TemplateAdjust");
        std::vector<std::string> adjustTexts;
        for (xmlNodePtr c = W::GetChildren(adjust); c; c = W::GetNext(c))
            adjustTexts.push_back(W::GetName(c) + std::string("=") + NodeText(c));
        // A new job adjusts nothing: offsets 0, rotation 0, scales 1. The texts also fix the
        // number format, whole numbers for offsets, six decimals for the rotation and four for the
        // scales.
        EXPECT_EQ(adjustTexts, (std::vector<std::string>{"AdjustOffsetX=0", "AdjustOffsetY=0",
                                                         "AdjustRotation=0.000000", "AdjustScaleX=1.0000",
                                                         "AdjustScaleY=1.0000"}));
        // The job's date field and the template's graphic content are there.
        xmlNodePtr variable = W::FindChild(W::FindChild(element.get(), "Variables"), "Variable");
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(Prop(variable, "Name"), "when");
        EXPECT_EQ(Prop(variable, "ID"), "aDate1");
        EXPECT_NE(W::FindChild(variable, "Date"), nullptr);
        EXPECT_NE(W::GetChildren(W::FindChild(element.get(), "GraphObjectPool")), nullptr);
        EXPECT_EQ(NodeChildNames(W::FindChild(element.get(), "Information")).size(), 11u);
    }
    Node unmodified = ObjectNode("Order", "J", false);
    ASSERT_NE(unmodified, nullptr);
    EXPECT_EQ(Prop(unmodified.get(), "ModifiedByQX"), "false");
}

TEST_F(ObjectNodes, ParameterSetAndConfigurationRulesTable)
{
    struct Row {
        const char* label;
        const char* setName;     // the job's parameter-set name
        const char* configName;  // the job's configuration name
        const char* defaultConfig;  // "Defaults"/"Product" names this; null: no entry
        bool made;
        const char* setId;
        const char* configId;
    };
    // An empty set name is allowed and gives an empty ID, but a name that is not stored stops the
    // element. A missing configuration has a second chance: the job names "Gone",
    // "Defaults"/"Product" says "C2", and the ID becomes "aConfC2". If the default leads nowhere
    // either, no element is made.
    const Row rows[] = {
        {"own set and configuration", "PS", "C", nullptr, true, "aSetPS", "aConfC"},
        {"empty set name", "", "C", nullptr, true, "", "aConfC"},
        {"set of no name stored", "Nope", "C", nullptr, false, "", ""},
        {"configuration by default", "PS", "Gone", "C2", true, "aSetPS", "aConfC2"},
        {"default names a missing configuration", "PS", "Gone", "Missing", false, "", ""},
        {"neither configuration", "PS", "Gone", nullptr, false, "", ""},
    };
    auto* second = new CProductConf(&db);
    second->SetUuid("aConfC2");
    ASSERT_TRUE(db.InsertEntry(second, "Product", "C2"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        job->SetParameterName(row.setName);
        job->SetConfigName(row.configName);
        // Removes the default of the row before, which would otherwise still apply to a row
        // without one. The result is not checked because the first rows have nothing to erase.
        db.EraseEntry("Defaults", "Product");
        if (row.defaultConfig)
            SetDefault("Product", row.defaultConfig);
        Node element = ObjectNode("Order", "J");
        ASSERT_EQ(element != nullptr, row.made);
        if (!row.made)
            continue;
        EXPECT_EQ(TextOf(element.get(), {"ParameterSetID"}), row.setId);
        EXPECT_EQ(TextOf(element.get(), {"ConfigurationID"}), row.configId);
        // The number of children stays 11 with an empty set name too: ParameterSetID is then
        // written without text, not left out.
        EXPECT_EQ(NodeChildNames(element.get()).size(), 11u);
    }
}

TEST_F(ObjectNodes, ObjectsWithoutElementTable)
{
    AddTemplate("Lonely", "LINE(0,0:1,0)");       // a template without job
    AddJob("NoTemplate", "PS", "C");              // a job without template
    auto* text = new CTextString(&db);
    text->SetText("x");
    ASSERT_TRUE(db.InsertEntry(text, "Defaults", "Font"));
    struct Row {
        const char* category;
        const char* name;
    };
    for (const Row& row : {Row{"Template", "Lonely"}, Row{"Order", "NoTemplate"}, Row{"Defaults", "Font"}}) {
        SCOPED_TRACE(row.name);
        // Makes sure that the object is stored, so that a null element is the builder's answer and
        // not the result of a failed lookup.
        ASSERT_NE(db.GetEntry(row.category, row.name), nullptr);
        EXPECT_EQ(ObjectNode(row.category, row.name), nullptr);
    }
    EXPECT_EQ(tree.ObjectNodes().CreateObjectNode("J", nullptr, &db, false), nullptr);
}

TEST_F(ObjectNodes, DispatchByClassTable)
{
    // A sequence and a list give an element only when stored under "Order". The builder is not
    // told the category, so the copies kept under "Elsewhere" have names of their own that do not
    // occur under "Order".
    auto* sequence = new CSequentialOrder(&db);  // single step: a batch
    sequence->InsertOrder(1, "J");
    ASSERT_TRUE(db.InsertEntry(sequence, "Order", "Seq"));
    auto* list = new COrderMap(&db);
    ASSERT_TRUE(list->SetJobName(3, "J"));
    ASSERT_TRUE(db.InsertEntry(list, "Order", "List"));
    // The same kinds of object not stored under "Order" give nothing.
    auto* looseSequence = new CSequentialOrder(&db);
    looseSequence->InsertOrder(1, "J");
    ASSERT_TRUE(db.InsertEntry(looseSequence, "Elsewhere", "Seq2"));
    auto* looseList = new COrderMap(&db);
    ASSERT_TRUE(looseList->SetJobName(3, "J"));
    ASSERT_TRUE(db.InsertEntry(looseList, "Elsewhere", "List2"));
    struct Row {
        const char* category;
        const char* name;
        const char* element;  // null: no element
    };
    const Row rows[] = {
        {"Order", "J", "Template"},          {"Template", "J", "Template"},
        {"Order", "Seq", "TemplateBatch"},    {"Elsewhere", "Seq2", nullptr},
        {"Order", "List", "TemplateList"},   {"Elsewhere", "List2", nullptr},
        {"PSet", "PS", "ParameterSet"},      {"Product", "C", "Configuration"},
        {"Font", "STAND-1L", "Font"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.category) + "/" + row.name);
        Node element = ObjectNode(row.category, row.name);
        if (!row.element) {
            EXPECT_EQ(element, nullptr);
            continue;
        }
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(W::GetName(element.get()), row.element);
        EXPECT_EQ(Prop(element.get(), "Name"), row.name);
    }
}

TEST_F(ObjectNodes, ParameterSetWithGapsKeepsTheSlotNumbers)
{
    // Slots 1 and 3 are filled and 2 stays empty. The elements must be called Index1 and Index3;
    // numbering them in sequence would give Index2 and lose the slot of the second parameter.
    AddSet("Gaps", {1, 3}, "aSetGaps")->SetManualMode(true);
    Node element = ObjectNode("PSet", "Gaps");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(W::GetName(element.get()), "ParameterSet");
    EXPECT_EQ(NodeChildNames(element.get()), (std::vector<std::string>{"Indices", "ManualMode"}));
    EXPECT_EQ(TextOf(element.get(), {"ManualMode"}), "1");
    xmlNodePtr indices = W::FindChild(element.get(), "Indices");
    EXPECT_EQ(NodeChildNames(indices), (std::vector<std::string>{"Index", "Index"}));
    std::vector<std::string> seen;
    for (xmlNodePtr index = W::GetChildren(indices); index; index = W::GetNext(index)) {
        EXPECT_EQ(AttributeNames(index), (std::vector<std::string>{"Name", "ID", "LaserTyp", "Version"}));
        seen.push_back(Prop(index, "Name") + " " + Prop(index, "ID") + " " + Prop(index, "LaserTyp") + " " +
                       Prop(index, "Version"));
        EXPECT_EQ(NodeChildNames(index).size(), 18u);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Index1 aPar1 YAG 1.0", "Index3 aPar3 YAG 1.0"}));
    Node plain = ObjectNode("PSet", "PS");
    ASSERT_NE(plain, nullptr);
    // A set on which manual mode was not switched on still gets the element, with "0".
    EXPECT_EQ(TextOf(plain.get(), {"ManualMode"}), "0");
}

TEST_F(ObjectNodes, LogoTypesAndSizesTable)
{
    auto* vector = new CGraphObject(&db);
    vector->SetWidth(1200);
    vector->SetHeight(800);
    auto* bitmap = new CScaleBitmap(&db);
    ASSERT_TRUE(bitmap->Resize(64, 32));
    // A plain CLogo is neither vector nor bitmap. It still gives an element, with an empty type
    // and the size 1 by 1.
    auto* other = new CLogo(&db);
    ASSERT_TRUE(db.InsertEntry(vector, "Logo", "V"));
    ASSERT_TRUE(db.InsertEntry(bitmap, "Logo", "P"));
    ASSERT_TRUE(db.InsertEntry(other, "Logo", "O"));
    struct Row {
        const char* name;
        const char* type;
        const char* width;
        const char* height;
    };
    for (const Row& row : {Row{"V", "Vector", "1200", "800"}, Row{"P", "Pixel", "64", "32"}, Row{"O", "", "1", "1"}}) {
        SCOPED_TRACE(row.name);
        Node element = ObjectNode("Logo", row.name);
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(W::GetName(element.get()), "Logo");
        EXPECT_EQ(AttributeNames(element.get()),
                  (std::vector<std::string>{"Name", "ID", "ModificationDateTime", "LogoType", "LogoOriginalWidth",
                                            "LogoOriginalHeight"}));
        EXPECT_EQ(Prop(element.get(), "Name"), row.name);
        EXPECT_EQ(Prop(element.get(), "LogoType"), row.type);
        EXPECT_EQ(Prop(element.get(), "LogoOriginalWidth"), row.width);
        EXPECT_EQ(Prop(element.get(), "LogoOriginalHeight"), row.height);
    }
}

TEST_F(ObjectNodes, FontTypesTable)
{
    struct Row {
        const char* name;
        int firstCode;   // code of the first glyph; 0: none in 32-255
        bool outline;    // that glyph is an outline glyph
        float factor;
        const char* type;
        const char* convert;
    };
    // The type follows the first glyph with a code from 32 to 255. Code 65 with an outline gives
    // TTF; code 33 with a stroke glyph gives FNT although 34 is an outline; 300 lies outside the
    // range and counts as no glyph, so that font is FNT like the empty one. The factors have exact
    // binary values, which keeps the five decimals free of rounding.
    const Row rows[] = {
        {"Outline", 65, true, 1.25f, "TTF", "1.25000"},
        {"OutlineAfterStroke", 33, false, 0.5f, "FNT", "0.50000"},
        {"Empty", 0, false, 1.0f, "FNT", "1.00000"},
        {"OnlyHigh", 300, true, 2.0f, "FNT", "2.00000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* font = new CCFont(&db);
        if (row.firstCode) {
            std::unique_ptr<PPolygroup> glyph;
            if (row.outline)
                glyph = std::make_unique<CGraphObject>();
            else
                glyph = std::make_unique<CPolygroup>(nullptr, 1);
            font->SetElement(row.firstCode, std::move(glyph), 600);
            // The second glyph is an outline in each row that has glyphs, so the stroke row shows
            // that a later outline does not change the type.
            font->SetElement(row.firstCode + 1, std::make_unique<CGraphObject>(), 600);
        }
        font->SetSizeFactor(row.factor, false);
        font->SetLoaded(true);
        ASSERT_TRUE(db.InsertEntry(font, "Font", row.name));
        Node element = ObjectNode("Font", row.name);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(AttributeNames(element.get()),
                  (std::vector<std::string>{"Name", "ID", "ModificationDateTime", "FontType", "ConvertFactor"}));
        EXPECT_EQ(Prop(element.get(), "FontType"), row.type);
        EXPECT_EQ(Prop(element.get(), "ConvertFactor"), row.convert);
    }
}

// --- variables and dates -------------------------------------------------------------

std::unique_ptr<CDate> MakeDate(const char* name, const char* uuid, CDateOffset offsets = {}, char type = 'D')
{
    auto date = std::make_unique<CDate>();
    const int items[] = {1, 2, 3};
    date->SetFormat(items, 3, offsets);
    date->SetType(type);
    // Without a name the field stays nameless, which is not the same case as a missing field: it
    // still becomes a Variable.
    if (name)
        date->SetName(name);
    date->SetUuid(uuid);
    // Needed for a Variable to be made at all, as a field with maximum length 0 is passed over. A
    // test for that case sets the length back to 0.
    date->SetMaxLength(10);
    return date;
}

class VariableNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        element.reset(W::NewNode("Template"));
        // The builder adds to an existing Variables element and does not create one, so the
        // fixture has to provide it. The element above owns this node.
        variables = W::NewChild(element.get(), "Variables");
    }

    std::vector<std::string> Variables() const
    {
        std::vector<std::string> out;
        for (xmlNodePtr v = W::GetChildren(variables); v; v = W::GetNext(v)) {
            xmlNodePtr value = W::GetChildren(v);
            out.push_back(Prop(v, "Name") + "|" + Prop(v, "ID") + "|" + (value ? W::GetName(value) : "-"));
        }
        return out;
    }

    CXmlDomTreeCtrl tree{nullptr};
    Node element;
    xmlNodePtr variables = nullptr;
};

TEST_F(VariableNodes, WhichFieldsBecomeVariables)
{
    // Eleven entries go in and six Variables come out. Left out are the second field with UUID aD1
    // in the same format, the date of length 0, the named shift, the shift with a single code and
    // the null entry; none of them makes the call fail.
    Fields fields;
    fields.push_back(MakeDate("d", "aD1"));
    fields.push_back(MakeDate("again", "aD1"));  // the same UUID: one Variable
    auto empty = MakeDate("noSlot", "aD2");
    empty->SetMaxLength(0);                       // no bytes in the variable block
    fields.push_back(std::move(empty));
    fields.push_back(MakeDate(nullptr, "aD3"));   // a nameless date: a Variable without name
    auto serial = std::make_unique<CSerial>();
    serial->SetName("s");
    serial->SetUuid("aS1");
    serial->SetMaxLength(4);
    fields.push_back(std::move(serial));
    auto prompt = std::make_unique<CPrompt>();
    prompt->SetName("p");
    prompt->SetUuid("aP1");
    prompt->SetMaxLength(4);
    fields.push_back(std::move(prompt));
    // Two codes without a name on the shift give a ShiftCodes Variable. The same codes with a name
    // give none, and neither does a nameless shift with one code.
    const std::vector<CShiftCode> codes = {CShiftCode(0, 0, 0, "N"), CShiftCode(0, 6, 5, "F")};
    auto shift = std::make_unique<CShift>(codes);
    shift->SetUuid("aC1");
    shift->SetMaxLength(1);
    fields.push_back(std::move(shift));
    auto namedShift = std::make_unique<CShift>(codes);
    namedShift->SetName("named");
    namedShift->SetUuid("aC2");
    namedShift->SetMaxLength(1);
    fields.push_back(std::move(namedShift));
    auto shortShift = std::make_unique<CShift>(std::vector<CShiftCode>{CShiftCode(0, 0, 0, "N")});
    shortShift->SetUuid("aC3");
    shortShift->SetMaxLength(1);
    fields.push_back(std::move(shortShift));
    fields.push_back(MakeDate("t", "aT1", {}, 'T'));
    fields.push_back(nullptr);

    EXPECT_EQ(tree.ObjectNodes().AddVariableNodes(&fields, element.get()), 0);
    EXPECT_EQ(Variables(), (std::vector<std::string>{"d|aD1|Date", "|aD3|Date", "s|aS1|SerialNumber", "p|aP1|Prompt",
                                                     "|aC1|ShiftCodes", "t|aT1|Time"}));
    // Run again: every field is there already.
    EXPECT_EQ(tree.ObjectNodes().AddVariableNodes(&fields, element.get()), 0);
    // Still six: fields are recognised by the IDs already under Variables, so adding the same list
    // again is harmless.
    EXPECT_EQ(Variables().size(), 6u);
}

// A date shown in two formats under one name (one UUID, as the reader gives fields of one
// name): the first format is the Variable of that UUID, the other one of its own, named
// alike, whose ID the element reader computes the same way.
TEST_F(VariableNodes, ADateOfOneNameInTwoFormatsIsTwoVariables)
{
    Fields fields;
    fields.push_back(MakeDate("p", "aP1"));
    auto other = MakeDate("p", "aP1");
    // The reversed items are the one difference from the first date; name and UUID are equal. The
    // format alone must lead to the second Variable.
    const int items[] = {3, 2, 1};
    other->SetFormat(items, 3, {});
    // Computed before the field is moved into the list, since the pointer is null afterwards.
    const std::string derived = qx::DerivedVariableId("aP1", *other);
    fields.push_back(std::move(other));
    fields.push_back(MakeDate("p", "aP1"));  // the first format again: no third Variable
    EXPECT_EQ(tree.ObjectNodes().AddVariableNodes(&fields, element.get()), 0);
    EXPECT_EQ(Variables(), (std::vector<std::string>{"p|aP1|Date", "p|" + derived + "|Date"}));
    EXPECT_NE(derived, "aP1");
    // The derived ID has the same length as a generated one, a letter followed by a 36-character
    // GUID.
    EXPECT_EQ(derived.size(), 37u);
}

TEST_F(VariableNodes, MissingListOrVariables)
{
    Fields fields;
    // A null list, an element without Variables and a null element all give 40000. An empty list
    // is no error, there is just nothing to add.
    EXPECT_EQ(tree.ObjectNodes().AddVariableNodes(nullptr, element.get()), 40000);
    Node bare(W::NewNode("Template"));
    EXPECT_EQ(tree.ObjectNodes().AddVariableNodes(&fields, bare.get()), 40000);
    EXPECT_EQ(tree.ObjectNodes().AddVariableNodes(&fields, nullptr), 40000);
    EXPECT_EQ(tree.ObjectNodes().AddVariableNodes(&fields, element.get()), 0);
}

TEST(DateNode, OffsetsAndDayChangeTable)
{
    struct Row {
        CDateOffset offsets;
        const char* unit;
        const char* value;
        const char* dayChange;
    };
    auto offset = [](int years, int months, int days, int weeks, int hours) {
        CDateOffset o;
        o.years = years;
        o.months = months;
        o.days = days;
        o.weeks = weeks;
        o.hours = hours;
        return o;
    };
    // One unit is written, the first that is not 0 in the order years, months, days, so -1 year, 2
    // months and 5 days become "Years" -1. Weeks are added to the days: 1 + 3 * 7 = 22. Hours go
    // into DateChangeOffset with the opposite sign, 3 as -3 and -6 as 6. With no offset at all the
    // unit is "Days" with 0.
    const Row rows[] = {
        {offset(0, 2, 5, 0, 0), "Months", "2", "0"},
        {offset(0, 0, 0, 0, 0), "Days", "0", "0"},
        {offset(-1, 2, 5, 0, 0), "Years", "-1", "0"},
        {offset(0, 0, -4, 0, 3), "Days", "-4", "-3"},
        {offset(0, 0, 1, 3, 0), "Days", "22", "0"},  // weeks count as days
        {offset(0, 0, 0, 0, -6), "Days", "0", "6"},
    };
    CXmlDomTreeCtrl tree(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.unit) + " " + row.value);
        auto date = MakeDate("d", "aD", row.offsets);
        Node element(tree.ObjectNodes().CreateDateNode(date.get()));
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(W::GetName(element.get()), "Date");
        EXPECT_EQ(NodeChildNames(element.get()), (std::vector<std::string>{"DateOffset", "DateChangeOffset", "DateFormat",
                                                                      "Value", "DateFormats"}));
        EXPECT_EQ(NodeChildNames(W::FindChild(element.get(), "DateOffset")),
                  (std::vector<std::string>{"DateOffsetUnit", "DateOffsetValue"}));
        EXPECT_EQ(TextOf(element.get(), {"DateOffset", "DateOffsetUnit"}), row.unit);
        EXPECT_EQ(TextOf(element.get(), {"DateOffset", "DateOffsetValue"}), row.value);
        EXPECT_EQ(TextOf(element.get(), {"DateChangeOffset"}), row.dayChange);
    }
    // The type 'T' changes the name of the element; it is built by the same method as a date.
    auto time = MakeDate("t", "aT", {}, 'T');
    Node timeElement(tree.ObjectNodes().CreateDateNode(time.get()));
    ASSERT_NE(timeElement, nullptr);
    EXPECT_STREQ(W::GetName(timeElement.get()), "Time");
    EXPECT_EQ(tree.ObjectNodes().CreateDateNode(nullptr), nullptr);
}

TEST(DateNode, DateFormatsJoinTheNameLists)
{
    auto date = MakeDate("d", "aD");
    const std::vector<std::string> days = {"a", "b"};
    const std::vector<std::string> months = {"Jan", "Feb", "Mar"};
    date->SetDayFormat("Days", &days, 1);
    date->SetMonthFormat("Months", &months, 3);
    // A format with a name but no list keeps its name and gets an empty sequence.
    date->SetYearFormat("Years", nullptr, 0);
    CXmlDomTreeCtrl tree(nullptr);
    Node element(W::NewNode("Date"));
    ASSERT_TRUE(tree.ObjectNodes().AddDateFormats(element.get(), date.get()));
    xmlNodePtr formats = W::FindChild(element.get(), "DateFormats");
    EXPECT_EQ(NodeChildNames(formats),
              (std::vector<std::string>{"DayFormat", "WeekdayFormat", "MonthFormat", "YearFormat"}));
    EXPECT_EQ(NodeChildNames(W::FindChild(formats, "DayFormat")),
              (std::vector<std::string>{"DayFormatName", "DayFormatSequence"}));
    EXPECT_EQ(TextOf(formats, {"DayFormat", "DayFormatName"}), "Days");
    // The separator follows each entry, the last one included, so two names give "a:b:" and not
    // "a:b".
    EXPECT_EQ(TextOf(formats, {"DayFormat", "DayFormatSequence"}), "a:b:");
    // No weekday format was set on the date. Its element is written all the same, with empty
    // texts, so the four formats keep their places.
    EXPECT_EQ(TextOf(formats, {"WeekdayFormat", "WeekdayFormatName"}), "");
    EXPECT_EQ(TextOf(formats, {"WeekdayFormat", "WeekdayFormatSequence"}), "");
    EXPECT_EQ(TextOf(formats, {"MonthFormat", "MonthFormatSequence"}), "Jan:Feb:Mar:");
    EXPECT_EQ(TextOf(formats, {"YearFormat", "YearFormatName"}), "Years");
    EXPECT_EQ(TextOf(formats, {"YearFormat", "YearFormatSequence"}), "");
    EXPECT_FALSE(tree.ObjectNodes().AddDateFormats(nullptr, date.get()));
    EXPECT_FALSE(tree.ObjectNodes().AddDateFormats(element.get(), nullptr));

    // A null list joins to an empty text, which is what the year format above relies on.
    EXPECT_EQ(CObjectNodeBuilder::JoinTexts(nullptr, ":"), "");
    EXPECT_EQ(CObjectNodeBuilder::JoinTexts(&days, ", "), "a, b, ");
}

// --- refill ---------------------------------------------------------------------------

TEST_F(ObjectNodes, RefillKeepsOneOfEachChildAndTheContainerId)
{
    Node element = ObjectNode("Order", "J");
    ASSERT_NE(element, nullptr);
    // This text is put in by hand and does not come from the template or the job. If a refill
    // built the element from nothing, the value would be lost.
    W::SetContent(W::FindChild(element.get(), "ContainerID"), "c-17");
    const std::vector<std::string> before = NodeChildNames(element.get());
    // Objects without uid get fresh IDs at each conversion, so only their number is compared.
    const std::size_t poolBefore = NodeChildNames(W::FindChild(element.get(), "GraphObjectPool")).size();
    ASSERT_EQ(poolBefore, 2u);
    // Two rounds, so that children piling up with each refill would show, as would a refill that
    // works just once on a fresh element.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(tree.ObjectNodes().FillTemplateNode(element.get(), "J", templ, &db));
        EXPECT_EQ(NodeChildNames(element.get()), before);
        EXPECT_EQ(TextOf(element.get(), {"ContainerID"}), "c-17");
        EXPECT_EQ(NodeChildNames(W::FindChild(element.get(), "Variables")), (std::vector<std::string>{"Variable"}));
        EXPECT_EQ(NodeChildNames(W::FindChild(element.get(), "GraphObjectPool")).size(), poolBefore);
    }
    // Without an element to fill or a database to look in, the call reports failure.
    EXPECT_FALSE(tree.ObjectNodes().FillTemplateNode(nullptr, "J", templ, &db));
    EXPECT_FALSE(tree.ObjectNodes().FillTemplateNode(element.get(), "J", templ, nullptr));
}

TEST_F(ObjectNodes, FillReleasesTheJobLock)
{
    Node element = ObjectNode("Order", "J");
    ASSERT_NE(element, nullptr);
    ASSERT_TRUE(tree.ObjectNodes().FillTemplateNode(element.get(), "J", templ, &db));
    EXPECT_FALSE(job->GetOrderLock().IsLockedByCurrentThread());
    // The check above covers this thread alone. A second thread finds out whether the lock is free
    // for others. TryLock is used because it comes back either way; a blocking lock on a held
    // mutex would hang the test, as the future of std::async waits for its thread when destroyed.
    // A lock that was gained is given back by the thread that took it.
    auto other = std::async(std::launch::async, [this] {
        const bool locked = job->GetOrderLock().TryLock();
        if (locked)
            job->GetOrderLock().Unlock();
        return locked;
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(other.get());
}

// --- export -------------------------------------------------------------------------------

std::string GoldenPath(const char* name)
{
    // Without QX_TEST_DATA the path is relative, so the tests then have to run from the folder
    // that contains tests/data.
    const char* root = std::getenv("QX_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/datatree/" + name;
}

TEST_F(ObjectNodes, ExportOfAParameterSetMatchesTheGoldenFile)
{
    AddSet("Gaps", {1, 3}, "aSetGaps");
    qx::test::TempDir dir;
    const std::string file = dir.file("Gaps.xml");
    ASSERT_TRUE(ExportObjectAsXml(&db, "PSet", "Gaps", file.c_str()));
    const std::string written = qx::test::ReadAll(file);
    // Can be compared byte for byte because the UUIDs and the time stamp are set by the fixture. A
    // change to any of these values, or to the dump format, needs a new golden file.
    EXPECT_EQ(written, qx::test::ReadAll(GoldenPath("ParameterSetExport.xml")));

    Node element = ObjectNode("PSet", "Gaps");
    qx::XmlText dump(W::DumpNode(element.get(), 1, true));
    // The file is the formatted dump of the element plus one line break. The export must not
    // differ from what the builder gives for the same object.
    EXPECT_EQ(written, std::string(dump.get()) + "\n");

    // With --noout xmllint parses the file and prints nothing but errors; exit code 0 means that
    // it is well-formed. The time limit keeps a hanging process from blocking the run.
    const auto check = qx::platform::RunAndWait({"xmllint", "--noout", file}, std::chrono::seconds(20));
    EXPECT_TRUE(check.started) << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(check.exitCode, 0);
}

TEST_F(ObjectNodes, ExportTruncatesALongerFile)
{
    qx::test::TempDir dir;
    const std::string file = dir.file("PS.xml");
    // Much longer than the export, so without truncation the rest of the old content would follow
    // the new document and the comparison would fail.
    qx::test::WriteAll(file, std::string(100000, 'x'));
    ASSERT_TRUE(ExportObjectAsXml(&db, "PSet", "PS", file.c_str()));
    Node element = ObjectNode("PSet", "PS");
    qx::XmlText dump(W::DumpNode(element.get(), 1, true));
    EXPECT_EQ(qx::test::ReadAll(file), std::string(dump.get()) + "\n");
}

TEST_F(ObjectNodes, ExportWithoutElementWritesNothing)
{
    AddTemplate("Lonely", "LINE(0,0:1,0)");
    qx::test::TempDir dir;
    struct Row {
        const char* category;
        const char* name;
    };
    // Three reasons for no element: no such object, a template without a job, and an unknown
    // category. The element has to be made before the file is opened, or a failed export would
    // leave an empty new file or wipe an existing one.
    for (const Row& row : {Row{"PSet", "Missing"}, Row{"Template", "Lonely"}, Row{"Nothing", "PS"}}) {
        SCOPED_TRACE(row.name);
        const std::string fresh = dir.file(std::string("fresh-") + row.name);
        EXPECT_FALSE(ExportObjectAsXml(&db, row.category, row.name, fresh.c_str()));
        EXPECT_FALSE(std::filesystem::exists(fresh));
        const std::string kept = dir.file(std::string("kept-") + row.name);
        qx::test::WriteAll(kept, "old");
        EXPECT_FALSE(ExportObjectAsXml(&db, row.category, row.name, kept.c_str()));
        EXPECT_EQ(qx::test::ReadAll(kept), "old");
    }
    EXPECT_FALSE(ExportObjectAsXml(nullptr, "PSet", "PS", dir.file("x").c_str()));
    EXPECT_FALSE(ExportObjectAsXml(&db, "PSet", "PS", nullptr));
    // The export does not create missing folders; a path that cannot be opened gives false.
    EXPECT_FALSE(ExportObjectAsXml(&db, "PSet", "PS", (dir.file("no-such-folder") + "/x.xml").c_str()));
}

TEST_F(ObjectNodes, ExportOfAJobPassesXmllint)
{
    qx::test::TempDir dir;
    const std::string file = dir.file("J.xml");
    ASSERT_TRUE(ExportObjectAsXml(&db, "Order", "J", file.c_str()));
    const auto check = qx::platform::RunAndWait({"xmllint", "--noout", file}, std::chrono::seconds(20));
    EXPECT_EQ(check.exitCode, 0);
    // The golden file covers a parameter set, so this makes sure that exporting a job writes the
    // element of its template, with the template's UUID.
    EXPECT_NE(qx::test::ReadAll(file).find("<Template Name=\"J\" ID=\"aTemplJ\""), std::string::npos);
}

}  // namespace
