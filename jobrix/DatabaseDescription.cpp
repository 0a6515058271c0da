#include "jobrix/DatabaseDescription.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "jobrix/internal/Xml.h"

// The six queries share their start: //Database[@Type=$W]//X[@A=$V] for the templates (by
// Name), parameter sets and configurations (by ID). A description of a thousand templates has
// some hundred thousand nodes, and that start would walk them all for every query; so a load
// walks them once and keeps, per type word and name, the X elements that start selects, in
// document order. The rest of each query is XPath, compiled once, evaluated from those
// elements, and the results are merged in document order: the same nodes the whole query
// selects.

namespace qx::jobrix {

namespace {

enum Kind : int { kTemplate, kParameterSet, kConfiguration };

struct Tail {
    Kind kind;
    const char* path;  // relative to the indexed element
};

// Per query: //Database[@Type=$W]//Template[@Name=$T]/Layers/Layer[@Name=$L]/Repeat,
// .../Layer[@Name=$L]/Delay, //Database[@Type=$W]//Template[@Name=$T]/ParameterSetID,
// //Database[@Type=$W]//ParameterSet[@ID=$I]/@Name, //Database[@Type=$W]//Template[@Name=$T]/
// ConfigurationID and //Database[@Type=$W]//Configuration[@ID=$I]/@Name.
constexpr std::array<Tail, 6> kTails = {{
    {kTemplate, "Layers/Layer[@Name=$L]/Repeat"},
    {kTemplate, "Layers/Layer[@Name=$L]/Delay"},
    {kTemplate, "ParameterSetID"},
    {kParameterSet, "@Name"},
    {kTemplate, "ConfigurationID"},
    {kConfiguration, "@Name"},
}};

const std::array<xmlXPathCompExpr*, 6>& CompiledTails() {
    static std::array<xmlXPathCompExpr*, 6> compiled{};
    static std::once_flag once;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kTails.size(); ++i)
            compiled[i] = xmlXPathCompile(reinterpret_cast<const xmlChar*>(kTails[i].path));
    });
    return compiled;
}

std::string Key(std::string_view type, Kind kind, std::string_view value) {
    std::string key;
    key.reserve(type.size() + value.size() + 2);
    key.append(type).push_back('\0');
    key.push_back(static_cast<char>('0' + kind));
    key.append(value);
    return key;
}

// An element XPath's name test selects: that local name and no namespace.
bool IsPlainElement(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && !node->ns && NodeName(node) == name;
}

// An attribute without namespace, as @Name selects it.
bool PlainAttribute(xmlNode* node, const char* name, std::string& value) {
    xmlChar* text = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!text) return false;
    value = reinterpret_cast<const char*>(text);
    xmlFree(text);
    return true;
}

using Index = std::unordered_map<std::string, std::vector<xmlNode*>>;

// Walks the elements in document order; `types` are the distinct Type values of the Database
// elements around the current one.
void Walk(xmlNode* node, std::vector<std::string>& types, Index& index) {
    static constexpr struct {
        const char* element;
        const char* attribute;
        Kind kind;
    } kIndexed[] = {{"Template", "Name", kTemplate},
                    {"ParameterSet", "ID", kParameterSet},
                    {"Configuration", "ID", kConfiguration}};
    std::string value;
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (!types.empty()) {
            for (const auto& indexed : kIndexed) {
                if (IsPlainElement(node, indexed.element) && PlainAttribute(node, indexed.attribute, value))
                    for (const std::string& type : types) index[Key(type, indexed.kind, value)].push_back(node);
            }
        }
        bool pushed = false;
        if (IsPlainElement(node, "Database") && PlainAttribute(node, "Type", value) &&
            std::find(types.begin(), types.end(), value) == types.end()) {
            types.push_back(value);
            pushed = true;
        }
        Walk(node->children, types, index);
        if (pushed) types.pop_back();
    }
}

void Bind(xmlXPathContext* context, const char* name, std::string_view value) {
    const std::string text(value);
    xmlXPathRegisterVariable(context, reinterpret_cast<const xmlChar*>(name),
                             xmlXPathNewString(reinterpret_cast<const xmlChar*>(text.c_str())));
}

}  // namespace

struct DatabaseDescription::Impl {
    XmlDocPtr doc;
    xmlXPathContext* context = nullptr;
    Index index;

    ~Impl() { Reset(); }
    void Reset() {
        if (context) xmlXPathFreeContext(context);
        context = nullptr;
        index.clear();
        doc.reset();
    }
};

DatabaseDescription::DatabaseDescription() : m_impl(std::make_unique<Impl>()) {}
DatabaseDescription::~DatabaseDescription() = default;

bool DatabaseDescription::Load(std::string_view text) {
    std::string reason;
    XmlDocPtr doc = ParseXml(text, reason);
    if (!doc || !xmlDocGetRootElement(doc.get())) return false;
    xmlXPathContext* context = xmlXPathNewContext(doc.get());
    if (!context) return false;
    m_impl->Reset();
    m_impl->doc = std::move(doc);
    m_impl->context = context;
    // libxml2 selects with XPath 1.0 only, so the original DOM's "SelectionLanguage" property
    // has nothing left to set.
    std::vector<std::string> types;
    Walk(xmlDocGetRootElement(m_impl->doc.get()), types, m_impl->index);
    return true;
}

bool DatabaseDescription::IsLoaded() const { return m_impl->doc != nullptr; }

void DatabaseDescription::Clear() { m_impl->Reset(); }

std::vector<std::string> DatabaseDescription::Select(Query query, const Names& names) const {
    std::vector<std::string> texts;
    xmlXPathContext* context = m_impl->context;
    const auto q = static_cast<std::size_t>(query);
    xmlXPathCompExpr* compiled = CompiledTails()[q];
    if (!context || !compiled) return texts;
    const Kind kind = kTails[q].kind;
    const auto found = m_impl->index.find(Key(names.type, kind, kind == kTemplate ? names.templateName : names.id));
    if (found == m_impl->index.end()) return texts;
    Bind(context, "L", names.layer);
    xmlNodeSet* selected = xmlXPathNodeSetCreate(nullptr);
    for (xmlNode* start : found->second) {
        context->node = start;
        xmlXPathObject* result = xmlXPathCompiledEval(compiled, context);
        if (result && result->type == XPATH_NODESET && result->nodesetval)
            selected = xmlXPathNodeSetMerge(selected, result->nodesetval);
        xmlXPathFreeObject(result);
    }
    if (selected) {
        xmlXPathNodeSetSort(selected);
        texts.reserve(static_cast<std::size_t>(selected->nodeNr));
        for (int i = 0; i < selected->nodeNr; ++i) texts.push_back(NodeText(selected->nodeTab[i]));
        xmlXPathFreeNodeSet(selected);
    }
    return texts;
}

std::string_view DatabaseDescription::TypeWord(int16_t selector) { return selector == 0 ? "online" : "offline"; }

}  // namespace qx::jobrix
