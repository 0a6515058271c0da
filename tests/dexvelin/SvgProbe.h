#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

// An SVG file as libxml2 reads it (no network, no DTD): its elements in document order.
struct SvgElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // text content of a text element
    double Number(const std::string& attribute) const;
};

struct SvgProbe {
    bool wellFormed = false;
    std::string error;
    std::vector<SvgElement> elements;
    bool hasViewBox = false;
    double viewBox[4] = {0, 0, 0, 0};
    std::vector<const SvgElement*> Named(const std::string& name) const;
};

SvgProbe ProbeSvg(const std::string& bytes);

// A number as the writer writes it (" 12.5", "-.25", " 1E-08").
double SvgNumber(const std::string& text);
// The points of a points attribute.
std::vector<std::pair<double, double>> SvgPoints(const std::string& points);

}  // namespace qx::test
