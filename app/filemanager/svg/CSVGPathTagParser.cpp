#include "app/filemanager/svg/CSVGPathTagParser.h"

#include <new>

#include "app/filemanager/svg/SvgErrorSink.h"
#include "app/filemanager/svg/internal/SvgNumbers.h"

namespace {

constexpr std::size_t kMaxNumberLength = 12;

bool IsCommand(char c)
{
    switch (c) {
    case 'M':
    case 'm':
    case 'C':
    case 'c':
    case 'L':
    case 'l':
    case 'Z':
    case 'z':
        return true;
    default:
        return false;
    }
}

bool IsSeparator(char c)
{
    return c == '\t' || c == '\n' || c == ',' || c == ' ';
}

bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

}  // namespace

const char* CSVGPathTagParser::ErrorLine(int error)
{
    switch (error) {
    case kNotInitialised:
        return "SVG ERROR: Path not initialised\n";
    case kMemory:
        return "SVG ERROR: Memory allocation error\n";
    case kUnknownAttribute:
        return "SVG ERROR: Unknown attribute\n";
    default:
        return "SVG ERROR: Path syntax error\n";
    }
}

void CSVGPathTagParser::Fail(int error)
{
    throw Failure{error};
}

bool CSVGPathTagParser::Parse(std::string_view data)
{
    m_data = data;
    m_pos = 0;
    m_error = 0;
    try {
        for (;;) {
            while (m_pos < m_data.size() && IsSeparator(m_data[m_pos]))
                ++m_pos;
            if (m_pos == m_data.size())
                break;
            const bool fresh = IsCommand(m_data[m_pos]);
            if (fresh)
                m_cCommand = m_data[m_pos++];
            if (m_cCommand == 0)
                Fail(kUnknownAttribute);
            if (m_bMovePending && m_cCommand != 'M') {
                m_bMovePending = false;
                MoveTo(m_fStartX, m_fStartY);
            }
            switch (m_cCommand) {
            case 'M':
                ReadPair(m_fStartX, m_fStartY);
                m_bMovePending = true;
                break;
            case 'm': {
                float dx = 0.0f;
                float dy = 0.0f;
                ReadPair(dx, dy);
                MoveTo(m_fCurrentX + dx, m_fCurrentY + dy);
                break;
            }
            case 'L':
            case 'l': {
                float x = 0.0f;
                float y = 0.0f;
                ReadPair(x, y);
                if (m_cCommand == 'l') {
                    x += m_fCurrentX;
                    y += m_fCurrentY;
                }
                RequireStarted();
                LineTo(m_fCurrentX, m_fCurrentY, x, y, true);
                break;
            }
            case 'C':
            case 'c': {
                float p[6] = {};
                ReadPair(p[0], p[1]);
                ReadPair(p[2], p[3]);
                ReadPair(p[4], p[5]);
                if (m_cCommand == 'c') {
                    for (int i = 0; i < 6; i += 2) {
                        p[i] += m_fCurrentX;
                        p[i + 1] += m_fCurrentY;
                    }
                }
                RequireStarted();
                CurveTo(p[0], p[1], p[2], p[3], p[4], p[5], true);
                break;
            }
            default:  // Z, z
                if (!fresh)
                    Fail(kSyntax);  // a number right after a Z
                RequireStarted();
                LineTo(m_fCurrentX, m_fCurrentY, m_fStartX, m_fStartY, true);
                if (m_bClosable)
                    ClosePolygon();
                break;
            }
        }
        EndPath();
        return true;
    } catch (const Failure& failure) {
        m_error = failure.error;
    } catch (const std::bad_alloc&) {
        m_error = kMemory;
    }
    qx::svg::WriteError(ErrorLine(m_error));
    return false;
}

void CSVGPathTagParser::ReadNumber(float& value)
{
    while (m_pos < m_data.size() && IsSeparator(m_data[m_pos]))
        ++m_pos;
    const std::size_t start = m_pos;
    while (m_pos < m_data.size() && IsNumberChar(m_data[m_pos]))
        ++m_pos;
    const std::size_t length = m_pos - start;
    if (length == 0 || length > kMaxNumberLength)
        Fail(kSyntax);
    value = static_cast<float>(qx::svg::AtoF(m_data.substr(start, length)));
}

void CSVGPathTagParser::ReadPair(float& x, float& y)
{
    ReadNumber(x);
    ReadNumber(y);
}

void CSVGPathTagParser::MoveTo(float x, float y)
{
    m_bStarted = true;
    LineTo(x, y, x, y, false);
    SetCurrentPoint(x, y);
}

void CSVGPathTagParser::RequireStarted() const
{
    if (!m_bStarted)
        Fail(kNotInitialised);
}
