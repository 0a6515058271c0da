#include "app/filemanager/svg/CSVG2QXDBItem.h"

#include <cmath>
#include <vector>

#include "app/filemanager/svg/internal/SvgNumbers.h"

using qx::diagram::Xform;
using qx::svg::AtoF;
using qx::svg::Trim;

namespace {

// The arguments of scale, rotate and translate: cut at commas only.
std::vector<std::string_view> SplitAtCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

// The numbers of matrix: cut at commas and white space, empty pieces skipped.
std::vector<std::string_view> SplitNumbers(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',' || qx::svg::IsSpace(text[i])) {
            if (i > start)
                parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Whole tenths of a degree of the y-up rotation for an SVG angle: -10·θ toward zero,
// reduced to one turn (the rotation is the same, and the number fits an int).
int RotationTenths(double degrees)
{
    const double tenths = std::trunc(-10.0 * degrees);
    if (!std::isfinite(tenths))
        return 0;
    return static_cast<int>(std::fmod(tenths, 3600.0));
}

// The function's own transform; false for a name none of the four.
bool FunctionTransform(std::string_view name, std::string_view arguments, Xform& f)
{
    if (name == "scale") {
        const auto args = SplitAtCommas(arguments);
        const double sx = AtoF(args[0]);
        const double sy = args.size() > 1 && !args[1].empty() ? AtoF(args[1]) : sx;
        f = Xform::Scaling(sx, sy);
        return true;
    }
    if (name == "rotate") {
        f = Xform::Rotation(RotationTenths(AtoF(SplitAtCommas(arguments)[0])));
        return true;
    }
    if (name == "translate") {
        const auto args = SplitAtCommas(arguments);
        const double tx = AtoF(args[0]);
        const double ty = args.size() > 1 && !args[1].empty() ? AtoF(args[1]) : 0.0;
        f = Xform::Translation(tx, -ty);
        return true;
    }
    if (name == "matrix") {
        // SVG's matrix(a, b, c, d, e, f) maps (x, y) to (a x + c y + e, b x + d y + f); with
        // both y negated that is a11 = a, a12 = -c, a21 = -b, a22 = d, tx = e, ty = -f.
        double v[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
        const auto numbers = SplitNumbers(arguments);
        for (std::size_t i = 0; i < numbers.size() && i < 6; ++i)
            v[i] = AtoF(numbers[i]);
        f = CSVG2QXDBItem::MakeTransform(v[0], -v[2], -v[1], v[3], v[4], -v[5]);
        return true;
    }
    return false;
}

}  // namespace

CSVG2QXDBItem::CSVG2QXDBItem(std::string targetName) : m_strTargetName(std::move(targetName)) {}

CSVG2QXDBItem::~CSVG2QXDBItem() = default;

bool CSVG2QXDBItem::OnElement(const std::string& name, const AttributeMap& attributes)
{
    const auto it = m_handlers.find(name);
    if (it == m_handlers.end())
        return false;
    (this->*(it->second))(name, attributes);
    return true;
}

std::string CSVG2QXDBItem::DescribeUnread() const
{
    std::string text;
    for (const auto& [what, count] : m_unread) {
        if (!text.empty())
            text += '\n';
        text += what + ": " + std::to_string(count);
    }
    return text;
}

void CSVG2QXDBItem::OnGroup(const std::string& name, const AttributeMap& attributes)
{
    ResetElementTransform();
    ParseTransform(attributes, m_elementTransform);
    PushTransform();
}

bool CSVG2QXDBItem::ParseTransform(const AttributeMap& attributes, Xform& transform)
{
    const std::string* value = FindAttribute(attributes, "transform");
    if (!value)
        return false;
    return ParseTransformText(*value, transform);
}

bool CSVG2QXDBItem::ParseTransformText(std::string_view text, Xform& transform)
{
    while (!text.empty()) {
        const std::size_t close = text.find(')');
        const std::string_view piece = text.substr(0, close);
        text.remove_prefix(close == std::string_view::npos ? text.size() : close + 1);
        if (Trim(piece).empty())
            continue;
        const std::size_t open = piece.find('(');
        std::string_view name = Trim(piece.substr(0, open));
        // Functions may be parted by one comma as well as by blanks, as SVG has it: the
        // wrapper of a converted drawing writes "scale(...), translate(...)".
        if (name.starts_with(','))
            name = Trim(name.substr(1));
        const std::string_view arguments =
            open == std::string_view::npos ? std::string_view() : Trim(piece.substr(open + 1));
        Xform f;
        if (!FunctionTransform(name, arguments, f))
            return false;
        transform = f.Then(transform);
    }
    return true;
}

void CSVG2QXDBItem::PopTransform()
{
    m_transformStack.Pop();
}

void CSVG2QXDBItem::PushTransform()
{
    m_transformStack.Push(m_elementTransform);
}

const std::string* CSVG2QXDBItem::FindAttribute(const AttributeMap& attributes, std::string_view name)
{
    const auto it = attributes.find(name);
    if (it == attributes.end() || it->second.empty())
        return nullptr;
    return &it->second;
}

double CSVG2QXDBItem::ConvertLength(std::string_view text)
{
    struct Unit {
        std::string_view suffix;
        double factor;
    };
    static constexpr Unit kUnits[] = {{"cm", 10.0}, {"in", 25.4}, {"pt", 0.35277778}, {"pc", 4.233333}};
    for (const Unit& unit : kUnits) {
        const std::size_t at = text.find(unit.suffix);
        if (at != std::string_view::npos)
            return AtoF(text.substr(0, at)) * unit.factor;
    }
    return AtoF(text);
}

double CSVG2QXDBItem::ConvertLength(const AttributeMap& attributes, std::string_view name, double sign)
{
    const std::string* value = FindAttribute(attributes, name);
    return value ? ConvertLength(*value) * sign : 0.0;
}

Xform CSVG2QXDBItem::MakeTransform(double a11, double a12, double a21, double a22, double tx, double ty)
{
    Xform t;
    t.m11 = static_cast<float>(a11);
    t.m21 = static_cast<float>(a12);
    t.m12 = static_cast<float>(a21);
    t.m22 = static_cast<float>(a22);
    t.dx = static_cast<float>(tx);
    t.dy = static_cast<float>(ty);
    return t;
}
