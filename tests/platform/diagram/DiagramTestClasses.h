/*
 * Supplies the diagram tests with a property set whose values can be reached by sub-id, a class
 * factory that can read it from an archive, and a builder for rectangle nodes. The property table
 * and the text catalogue are static and shared by all sets; each constructor passes both through
 * BuildTable. The factory is also built once, on first use, and handed out by reference, so a
 * change made to it is seen by later tests in the same program.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/diagram/Node.h"
#include "platform/diagram/PropertyContainer.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/TextCatalog.h"

// A property container for the tests: an int (sub-id 1), a float (2) and a text (3),
// one mask bit each; it may claim a range of ids. Its table takes names from the texts
// 9001..9003.

namespace qx::test {

class TestSet : public diagram::Property, public diagram::PropertyContainer {
public:
    explicit TestSet(std::uint32_t id = 65600, std::uint32_t claimFrom = 0, std::uint32_t claimTo = 0)
        : Property(id), m_claimFrom(claimFrom), m_claimTo(claimTo)
    {
        BuildTable();
    }
    std::string_view GetArchiveClassName() const override { return "CTestSet"; }
    bool CompareId(std::uint32_t id) const override
    {
        // Both ends belong to the range: a claim of 100 to 200 matches 100 and 200 but not 201. A
        // claimTo of 0 means no claim; without that check the default range 0 to 0 would match id
        // 0.
        return id == GetId() || (m_claimTo != 0 && id >= m_claimFrom && id <= m_claimTo);
    }
    // The copy constructor is private, so make_unique could not call it. The copy keeps the id,
    // the values and the claimed range.
    std::unique_ptr<diagram::Property> Clone() const override { return std::unique_ptr<Property>(new TestSet(*this)); }
    void CopyValues(const Property* source, std::uint32_t mask) override
    {
        // A null source or one of another class ends here with nothing changed.
        auto* s = dynamic_cast<const TestSet*>(source);
        if (s == nullptr)
            return;
        // Sub-id n has bit n - 1: a mask of 5 copies the int and the text and leaves the float.
        if (mask & 1)
            m_int = s->m_int;
        if (mask & 2)
            m_float = s->m_float;
        if (mask & 4)
            m_text = s->m_text;
    }
    bool IsEqual(const Property& other) const override
    {
        // The claimed range is not compared, and the floats must match exactly.
        auto* o = dynamic_cast<const TestSet*>(&other);
        return o != nullptr && o->GetId() == GetId() && o->m_int == m_int && o->m_float == m_float &&
               o->m_text == m_text;
    }
    void Serialize(platform::BinArchive& ar) override
    {
        Property::Serialize(ar);
        if (ar.IsStoring()) {
            // The leading zero is a schema word. Loading must read the same fields in the same
            // order, and it reads the word only to step over it.
            ar << std::uint32_t{0} << m_int << m_float;
            ar.WriteString(m_text);
        } else {
            std::uint32_t schema = 0;
            ar >> schema >> m_int >> m_float;
            m_text = ar.ReadString();
        }
    }

    // The single-value accessors of the property base stay visible beside the by-id ones.
    using Property::GetInt;
    using Property::SetInt;
    // The comma assigns and then yields true, so a matching sub-id succeeds whatever the value is,
    // even 0. For another sub-id v stays untouched and the result is false. The five accessors
    // below work the same way.
    bool GetInt(std::uint32_t sub, std::int32_t& v) const override { return sub == 1 && (v = m_int, true); }
    bool SetInt(std::uint32_t sub, std::int32_t v) override { return sub == 1 && (m_int = v, true); }
    bool GetFloat(std::uint32_t sub, float& v) const override { return sub == 2 && (v = m_float, true); }
    bool SetFloat(std::uint32_t sub, float v) override { return sub == 2 && (m_float = v, true); }
    bool GetText(std::uint32_t sub, std::string& v) const override { return sub == 3 && (v = m_text, true); }
    bool SetText(std::uint32_t sub, const std::string& v) override { return sub == 3 && (m_text = v, true); }

    static diagram::PropertyTable& Table()
    {
        static diagram::PropertyTable table;
        return table;
    }
    static platform::TextCatalog& Texts()
    {
        static platform::TextCatalog texts;
        return texts;
    }

    std::int32_t m_int = 0;
    float m_float = 0;
    std::string m_text;

private:
    // Private so that copies are made through Clone only.
    TestSet(const TestSet&) = default;
    static void BuildTable()
    {
        static const diagram::PropertyEntrySpec specs[] = {
            {1, 9001, 9001, diagram::ValueKind::Int},
            {2, 9002, 9002, diagram::ValueKind::Float},
            {3, 9003, 9003, diagram::ValueKind::Text},
        };
        // Runs for each set constructed, with the catalogue as it stands then; only the specs are
        // made once.
        Table().Build(specs, Texts());
    }
    // Serialize does not store the range, so it is not part of the archived data.
    std::uint32_t m_claimFrom;
    std::uint32_t m_claimTo;
};

inline platform::ClassFactory& DiagramFactory()
{
    // The lambda runs once, so each class is registered a single time however often the factory is
    // asked for.
    static platform::ClassFactory factory = [] {
        platform::ClassFactory f;
        diagram::RegisterDiagramClasses(f);
        f.Register<TestSet>("CTestSet", 1);
        return f;
    }();
    return factory;
}

// A rectangle node of the given bounds.
inline std::unique_ptr<diagram::PointNode> Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    // Goes round the corners from (l, t) through (r, t) and (r, b) to (l, b). The values are used
    // as given, without sorting.
    return std::make_unique<diagram::PointNode>(std::vector<diagram::IntPoint>{{l, t}, {r, t}, {r, b}, {l, b}});
}

}  // namespace qx::test
