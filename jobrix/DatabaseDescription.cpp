#include "jobrix/DatabaseDescription.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <array>
#include <mutex>

#include "jobrix/internal/Xml.h"

namespace qx::jobrix {

namespace {

constexpr std::array<const char*, 6> kQueries = {
    "//Database[@Type=$W]//Template[@Name=$T]/Layers/Layer[@Name=$L]/Repeat",
    "//Database[@Type=$W]//Template[@Name=$T]/Layers/Layer[@Name=$L]/Delay",
    "//Database[@Type=$W]//Template[@Name=$T]/ParameterSetID",
    "//Database[@Type=$W]//ParameterSet[@ID=$I]/@Name",
    "//Database[@Type=$W]//Template[@Name=$T]/ConfigurationID",
    "//Database[@Type=$W]//Configuration[@ID=$I]/@Name",
};

// Compiled once for the process; a compiled expression is only read while evaluated.
const std::array<xmlXPathCompExpr*, 6>& CompiledQueries() {
    static std::array<xmlXPathCompExpr*, 6> compiled{};
    static std::once_flag once;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kQueries.size(); ++i)
            compiled[i] = xmlXPathCompile(reinterpret_cast<const xmlChar*>(kQueries[i]));
    });
    return compiled;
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

    ~Impl() { Reset(); }
    void Reset() {
        if (context) xmlXPathFreeContext(context);
        context = nullptr;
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
    // Queries run from the document element (libxml2 selects with XPath 1.0 only, so the
    // original DOM's "SelectionLanguage" property has nothing left to set).
    context->node = xmlDocGetRootElement(m_impl->doc.get());
    return true;
}

bool DatabaseDescription::IsLoaded() const { return m_impl->doc != nullptr; }

void DatabaseDescription::Clear() { m_impl->Reset(); }

std::vector<std::string> DatabaseDescription::Select(Query query, const Names& names) const {
    std::vector<std::string> texts;
    xmlXPathContext* context = m_impl->context;
    xmlXPathCompExpr* compiled = CompiledQueries()[static_cast<std::size_t>(query)];
    if (!context || !compiled) return texts;
    Bind(context, "W", names.type);
    Bind(context, "T", names.templateName);
    Bind(context, "L", names.layer);
    Bind(context, "I", names.id);
    context->node = xmlDocGetRootElement(m_impl->doc.get());
    xmlXPathObject* result = xmlXPathCompiledEval(compiled, context);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        texts.reserve(static_cast<std::size_t>(result->nodesetval->nodeNr));
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) texts.push_back(NodeText(result->nodesetval->nodeTab[i]));
    }
    xmlXPathFreeObject(result);
    return texts;
}

std::string_view DatabaseDescription::TypeWord(int16_t selector) { return selector == 0 ? "online" : "offline"; }

}  // namespace qx::jobrix
