/*
 * Reads SVG text with libxml2 into a flat list of elements, and turns its numbers and point lists
 * into doubles. The parser's tree is walked once, copied into plain strings and freed, so the
 * result holds no pointer into it. An unreadable number becomes NaN, which equals nothing and so
 * fails a comparison for equality in a test.
 */
#include "tests/dexvelin/SvgProbe.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>

namespace qx::test {
namespace {

// A null pointer becomes an empty text, as std::string must not be built from one.
std::string Text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// The loop takes the siblings and the recursion the children. An element is added before its
// children, so the root comes first and the list keeps document order.
void Collect(xmlNode* node, std::vector<SvgElement>& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        SvgElement e;
        e.name = Text(n->name);
        for (xmlAttr* a = n->properties; a; a = a->next) {
            // libxml2 allocates this text for the caller, so it is copied and then freed.
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            e.attributes[Text(a->name)] = Text(v);
            xmlFree(v);
        }
        if (e.name == "text") {
            // The content includes that of nested elements, such as a tspan.
            xmlChar* content = xmlNodeGetContent(n);
            e.text = Text(content);
            xmlFree(content);
        }
        out.push_back(std::move(e));
        Collect(n->children, out);
    }
}

}  // namespace

// std::from_chars ignores the locale but skips no blanks, so these are passed over first. What
// follows the number is ignored: " 12cm" gives 12.
double SvgNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
    double v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (r.ec != std::errc()) return std::nan("");
    return v;
}

// A missing attribute gives NaN, just like an unreadable one.
double SvgElement::Number(const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    return found == attributes.end() ? std::nan("") : SvgNumber(found->second);
}

std::vector<std::pair<double, double>> SvgPoints(const std::string& points) {
    std::vector<double> numbers;
    std::size_t i = 0;
    while (i < points.size()) {
        while (i < points.size() && (points[i] == ' ' || points[i] == ',' || points[i] == '\r' ||
                                     points[i] == '\n' || points[i] == '\t'))
            ++i;
        if (i == points.size()) break;
        const std::size_t start = i;
        while (i < points.size() && points[i] != ' ' && points[i] != ',' && points[i] != '\r' &&
               points[i] != '\n' && points[i] != '\t')
            ++i;
        numbers.push_back(SvgNumber(points.substr(start, i - start)));
    }
    std::vector<std::pair<double, double>> result;
    // Numbers are paired in order, "1,2 3,4" giving (1,2) and (3,4); an odd one at the end is
    // dropped. Writing k + 1 < size keeps an empty list from wrapping below zero.
    for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) result.emplace_back(numbers[k], numbers[k + 1]);
    return result;
}

// The pointers lead into this probe's elements, so they hold only while the probe lives and its
// list is unchanged.
std::vector<const SvgElement*> SvgProbe::Named(const std::string& name) const {
    std::vector<const SvgElement*> found;
    for (const SvgElement& e : elements)
        if (e.name == name) found.push_back(&e);
    return found;
}

SvgProbe ProbeSvg(const std::string& bytes) {
    SvgProbe probe;
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "probe.svg", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError* error = xmlGetLastError();
        probe.error = error && error->message ? error->message : "not well-formed";
        return probe;
    }
    probe.wellFormed = true;
    Collect(xmlDocGetRootElement(doc), probe.elements);
    xmlFreeDoc(doc);
    if (!probe.elements.empty() && probe.elements[0].attributes.count("viewBox")) {
        // Four numbers read as two pairs: "0 0 100 50" gives (0,0) and (100,50), that is the
        // origin and then the size.
        const auto v = SvgPoints(probe.elements[0].attributes.at("viewBox"));
        if (v.size() == 2) {
            probe.hasViewBox = true;
            probe.viewBox[0] = v[0].first;
            probe.viewBox[1] = v[0].second;
            probe.viewBox[2] = v[1].first;
            probe.viewBox[3] = v[1].second;
        }
    }
    return probe;
}

}  // namespace qx::test
