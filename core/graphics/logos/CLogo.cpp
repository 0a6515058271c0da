/*
 * Reads, writes and copies a vector logo whose contours and 16-bit size belong together. Restore
 * picks the stream or the own file and hands it to ReadBody, which chooses a reader by the first
 * byte. MCL and HP-GL bodies get their size from CentreContours, while the current form carries
 * its own. Both ways end in SetContourMetrics, which must run after the size is set because it
 * derives the glyph metrics from it.
 */
#include "core/graphics/logos/CLogo.h"

#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/DbStreams.h"
#include "core/persist/OwnFiles.h"

#include <charconv>
#include <cstdio>

namespace {

// The pointer is there so that registration runs during static initialisation; its value is not
// used.
[[maybe_unused]] const char* const g_registered = PPersistent::RegisterClass(CLogo::kClassName, &CLogo::Create);

constexpr int kEscape = 27;

// Everything left in the stream. Checking for the end before each byte keeps a
// good body from counting as a failed read of the stream.
std::string ReadRest(CIStream& is)
{
    std::string text;
    while (!is.AtEnd())
        text += static_cast<char>(is.ReadChar());
    return text;
}

}  // namespace

void qx::RegisterLogoClass()
{
    PPersistent::RegisterClass(CLogo::kClassName, &CLogo::Create);
}

CLogo::CLogo(CPerDatabase* database) : PLogo(database), m_pContours(NewContours()) {}

// Defined here because the unique_ptr needs the complete CPolygroup to delete it, and the header
// just declares that class.
CLogo::~CLogo() = default;

std::unique_ptr<PPersistent> CLogo::Create(CPerDatabase* database)
{
    return std::make_unique<CLogo>(database);
}

std::unique_ptr<CPolygroup> CLogo::NewContours() const
{
    return std::make_unique<CPolygroup>(GetDatabase(), kContourCapacity);
}

void CLogo::Store(COStream& os)
{
    if (IsWriteNothing()) {
        PPersistent::Store(os);  // writes nothing, clears the flags
        return;
    }
    // "V3.2" sorts before kLastVersionWithUuid, so ReadCurrentForm expects the UUID written here.
    // Raising the tag past "V3.7" would make it read the UUID as the width.
    os.WriteString("L:V3.2:").WriteString(GetUuid()).WriteChar(':');
    os.WriteUInt(m_wWidth).WriteChar(':').WriteUInt(m_wHeight).WriteChar(':');
    if (m_pContours) {
        m_pContours->Store(os);
    } else {
        CPolygroup none;  // a logo without contours stores an empty record
        none.Store(os);
    }
    PPersistent::Store(os);
}

void CLogo::Restore(CIStream& is)
{
    if (!IsOwnFile()) {
        ReadBody(is);
        return;
    }
    std::string bytes;
    if (GetName().empty() || qx::ReadOwnFile(*this, qx::OwnFileKind::Logo, bytes) != qx::OwnFileRead::Ok)
        throw Exception(Exception::kNoNameOrUnreadable, "PPersistent");
    // The own file holds the whole record, trailer included.
    SetOwnFile(false);
    SetTrailerInStream(true);
    DbIStream file(bytes);
    ReadBody(file);
    // A damaged own file is a failed read of the entry.
    if (file.GetFailures() != 0)
        is.setstate(qx::StreamState::failbit);
}

void CLogo::ReadBody(CIStream& is)
{
    // Starting with fresh contours means a current-form record that fails halfway leaves them
    // empty instead of keeping the old ones.
    m_pContours = NewContours();
    // Peeking leaves the byte in the stream, so the chosen reader still sees its record from the
    // start.
    const int first = is.PeekChar();
    switch (first) {
    case 1:
    case 2:
    case 4:
    case 5:
        if (!ReadContours(is)) {
            m_pContours.reset();
            throw Exception(Exception::kUnrecognisedBody, kClassName);
        }
        CentreContours();
        break;
    case 3:
    case kEscape:
    case 'I':
        m_pContours->ReadHpgl(ReadRest(is));
        CentreContours();
        break;
    case 'L':
        if (!ReadCurrentForm(is))
            return;
        break;
    default:
        m_pContours.reset();
        std::fputs("Logo fomrat error\n", stdout);
        std::fflush(stdout);
        throw Exception(Exception::kUnrecognisedBody, kClassName);
    }
    PPersistent::Restore(is);
}

bool CLogo::ReadContours(CIStream& is)
{
    return m_pContours->ReadMcl(is) != -1;
}

bool CLogo::ReadCurrentForm(CIStream& is)
{
    // Failures are compared with the count at entry, so earlier ones on the same stream are not
    // blamed on this record.
    const auto failures = is.GetFailures();
    char kind[6];
    if (!is.ReadToken(kind, sizeof kind, ':'))
        return false;
    if (is.PeekChar() == 'V') {
        std::string version;
        if (!is.ReadToken(version, ':', kMaxVersionTag))
            return false;
        // The tags compare as text: "V3.2" against "V3.7" is decided by '2' < '7', so a UUID
        // follows.
        if (version.compare(kLastVersionWithUuid) <= 0) {
            ReadUuid(is);
            if (is.fail())
                return false;
        }
    }
    uint16_t width = 0, height = 0;
    is.ReadUShort(width);
    is.ReadChar();
    is.ReadUShort(height);
    is.ReadChar();
    if (is.GetFailures() != failures)
        return false;
    // The contours are restored into a separate object, and contours and size are taken over
    // together after both have been read.
    auto contours = NewContours();
    contours->Restore(is);
    if (is.GetFailures() != failures || is.fail()) {
        is.setstate(qx::StreamState::failbit);
        return false;
    }
    m_pContours = std::move(contours);
    m_wWidth = width;
    m_wHeight = height;
    SetContourMetrics();
    return true;
}

void CLogo::CentreContours()
{
    uint16_t width = 0, height = 0;
    m_pContours->Centre(width, height);
    m_wWidth = width;
    m_wHeight = height;
    SetContourMetrics();
}

void CLogo::SetContourMetrics()
{
    // Integer division drops the half: width 101 and height 50 give (-50, -25). The largest size,
    // 65535, gives -32767, which still fits int16_t.
    m_pContours->SetRefPoint(static_cast<int16_t>(-(m_wWidth / 2)), static_cast<int16_t>(-(m_wHeight / 2)));
    m_pContours->SetWidth(m_wWidth);
    m_pContours->SetHeight(m_wHeight);
}

bool CLogo::GetAttribute(std::string_view name, std::string& value) const
{
    uint16_t number = 0;
    if (name == "Width")
        number = m_wWidth;
    else if (name == "Height")
        number = m_wHeight;
    else {
        value.clear();
        return false;
    }
    // A 16-bit number has at most five digits. to_chars writes no terminator, hence the assignment
    // by end pointer.
    char text[8];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    value.assign(text, end);
    return true;
}

void CLogo::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    // The base part is assigned before the cast, so an object of another class still passes on its
    // persistent slots.
    PLogo::Assign(other);
    const auto* logo = dynamic_cast<const CLogo*>(&other);
    if (!logo)
        return;
    m_pContours.reset();
    if (logo->m_pContours) {
        m_pContours = NewContours();
        m_pContours->Assign(*logo->m_pContours);
    }
    m_wWidth = logo->m_wWidth;
    m_wHeight = logo->m_wHeight;
    SetUuid(logo->GetUuid());
}
