#pragma once
// Shared pieces of the template text reader that writes data-tree elements.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/persist/NumberText.h"
#include "core/templatetext/internal/NumberRead.h"

#include <charconv>
#include <string>
#include <tuple>

namespace qx {

// Numbers in the elements always have the C locale's form.
inline std::string Format4(double value) { return FormatFixed(value, 4); }
inline const char* TrueFalse(bool value) { return value ? "true" : "false"; }

constexpr float kXmlDegree = 0.017453292f;

}  // namespace qx

// The second reading of a statement: back to where the base handler started,
// and (with Finish, or when it goes) on to where the base handler stopped.
struct CXmlTemplateTextParser::Rewind {
    CXmlTemplateTextParser& r;
    std::tuple<const char*, int, const char*> start;
    std::tuple<const char*, int, const char*> end{};
    bool rewound = false;

    explicit Rewind(CXmlTemplateTextParser& reader)
        : r(reader), start(reader.m_pCurrent, reader.m_iLine, reader.m_pLineStart)
    {
    }
    // After the base handler: read again from the start.
    void Again()
    {
        end = std::tuple(r.m_pCurrent, r.m_iLine, r.m_pLineStart);
        std::tie(r.m_pCurrent, r.m_iLine, r.m_pLineStart) = start;
        rewound = true;
    }
    ~Rewind()
    {
        if (rewound)
            std::tie(r.m_pCurrent, r.m_iLine, r.m_pLineStart) = end;
    }

    // Lenient readers: nothing is checked, a missing value keeps its default.
    bool Open() { return r.ReadParenthesis(0) != 0; }
    bool Comma() { return r.ReadComma() != 0; }
    bool Colon() { return r.ReadColon() != 0; }
    bool Number(float& value) { return r.ReadNumber(value) != 0; }
    bool Pair(float& x, float& y)
    {
        if (!r.ReadNumber(x))
            return false;
        r.ReadComma();
        r.ReadNumber(y);
        return true;
    }
    // uid="..." (keyword form) and name="...": the texts or empty.
    std::string Uid()
    {
        std::string value;
        r.SkipBlanks();
        if (r.ReadIdentifier("uid")) {
            r.ReadEquals();
            if (r.ReadString())
                value = r.m_StringBuffer.substr(0, r.m_uTokenLength);
            r.ReadComma();
        }
        return value;
    }
    std::string Name()
    {
        std::string value;
        if (r.ReadIdentifier("name")) {
            r.ReadEquals();
            if (r.ReadString())
                value = r.m_StringBuffer.substr(0, r.m_uTokenLength);
            r.ReadComma();
        }
        return value;
    }
    int Word(std::initializer_list<const char*> words) { return r.ReadWord(words); }
    bool String(std::string& out)
    {
        if (!r.ReadString())
            return false;
        out = r.m_StringBuffer.substr(0, r.m_uTokenLength);
        return true;
    }
    char Peek()
    {
        r.SkipBlanks();
        return r.m_pCurrent < r.m_pEnd ? *r.m_pCurrent : '\0';
    }
};
