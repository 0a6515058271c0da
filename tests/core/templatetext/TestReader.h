#pragma once
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/templatetext/CParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qx::test {

// Keeps the text alive for the reader built on it.
struct TextHolder {
    explicit TextHolder(std::string t) : text(std::move(t)) {}
    std::string text;
};

// A reader with its lexer and state open to tests. LINE(...) emits a fixed
// polygroup (keep 0, join 0) so that items can be placed before the geometry
// statements exist; ABS is counted to show that overrides run.
class TestReader : private TextHolder, public CParser {
public:
    explicit TestReader(std::string text, CPerDatabase* database = nullptr)
        : TextHolder(std::move(text)), CParser(database, this->text.c_str(), static_cast<int>(this->text.size()))
    {
    }

    using CParser::CopyString;
    using CParser::ReadColon;
    using CParser::ReadComma;
    using CParser::ReadEquals;
    using CParser::ReadHourMinute;
    using CParser::ReadIdentifier;
    using CParser::ReadNumber;
    using CParser::ReadNumberPair;
    using CParser::ReadOnOff;
    using CParser::ReadParenthesis;
    using CParser::ReadString;
    using CParser::ReadUidAttribute;
    using CParser::ReadUnsigned;
    using CParser::SkipBlanks;

    // Offset of the reading position from the text start.
    int Offset() const { return static_cast<int>(m_pCurrent - m_pText); }
    int Line() const { return m_iLine; }
    int Column() const { return static_cast<int>(m_pCurrent - m_pLineStart); }
    unsigned TokenLength() const { return m_uTokenLength; }
    const std::string& Buffer() const { return m_StringBuffer; }
    qx::LayerRecord* CurrentLayer() const { return m_pContext->m_pLayerRecord; }
    void MakeLayer(int number)
    {
        qx::LayerRecord* r = NewLayerRecord();
        r->m_iNumber = number;
        m_LayerMap[number] = r;
    }

    void ParseLine() override
    {
        if (!ReadParenthesis(0))
            Error(kErrArgument);
        RequireClose();
        auto* item = new CPolygroup();
        item->AddPoint(1, 2);
        EmitItem(item, m_pContext->m_Transform, false, false);
    }
    void ParseAbs() override
    {
        ++absCalls;
        CParser::ParseAbs();
    }
    int absCalls = 0;
};

// The result of a parse that may fail, with what went to standard output.
struct ParseOutcome {
    std::optional<CParser::Exception> error;
    std::string output;
};

inline ParseOutcome TryParse(CParser& reader)
{
    ParseOutcome outcome;
    ::testing::internal::CaptureStdout();
    try {
        reader.Parse();
    } catch (const CParser::Exception& e) {
        outcome.error = e;
    }
    outcome.output = ::testing::internal::GetCapturedStdout();
    return outcome;
}

}  // namespace qx::test
