// The font's record: writing "V3:", reading V0 to V3, MCL font data and own files.
#include "core/graphics/fonts/CCFont.h"

#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/polygroups/CPolygroup.h"
#include "core/persist/Bidi.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/OwnFiles.h"

#include <algorithm>
#include <cstdio>

using Exception = PPersistent::Exception;

namespace {

constexpr const char* kExceptionText = "PPersistent";
constexpr std::size_t kGlyphClassNameMax = 50;
constexpr std::size_t kMclChunk = 64 * 1024;
constexpr float kExtentCurveStep = 10.0f;

[[noreturn]] void Fail(std::int32_t code)
{
    throw Exception(code, kExceptionText);
}

void ReadField(CIStream& is, std::int32_t& value)
{
    if (!is.ReadInt(value) || !is.Expect(':'))
        Fail(Exception::kUnrecognisedBody);
}

bool IsCombining(std::int32_t code)
{
    // The range test comes before the cast, which would cut 0x1064B to 0x064B and ask about the
    // wrong code.
    return code >= 0 && code <= 0xFFFF && IsArabicMark(static_cast<char16_t>(code));
}

std::uint32_t Le16(std::string_view bytes, std::size_t at)
{
    // Goes through uint8_t because char may be signed: the byte DE would otherwise widen to
    // FFFFFFDE. The bytes DE C0 give 0xC0DE. The caller must have checked that at + 1 lies inside
    // the data.
    return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8);
}

std::uint32_t Le32(std::string_view bytes, std::size_t at)
{
    return Le16(bytes, at) | (Le16(bytes, at + 2) << 16);
}

// Reads one glyph's own record; a failure on the way (the stream counts them)
// or a broken stream is a malformed font.
void RestoreGlyph(PPersistent& glyph, CIStream& is)
{
    const auto failuresBefore = is.GetFailures();
    glyph.Restore(is);
    if (is.GetFailures() != failuresBefore || is.bad())
        Fail(Exception::kUnrecognisedBody);
}

}  // namespace

struct CCFont::ReadState {
    // Glyphs and widths gather here and move into the font only after the last record was read, so
    // a throw halfway drops them with this object.
    GlyphMap glyphs;
    WidthMap widths;
    // Both ends start at 0, so the extent always takes in y = 0: glyphs lying between 200 and 700
    // measure 700, not 500.
    float lowest = 0.0f;
    float highest = 0.0f;
    float nominal = 0.0f;
};

// ---------------------------------------------------------------- writing

void CCFont::Store(COStream& os)
{
    if (IsWriteNothing()) {
        PPersistent::Store(os);
        return;
    }
    // Without this a font holding only its header would be written with no glyphs. A reload that
    // throws does so before the first character is written.
    if (!m_bLoaded)
        ReloadElements();
    // The reader takes exactly this many glyph records, so the test here must stay the same as the
    // one in the writing loop.
    int count = 0;
    for (const auto& entry : m_pGlyphs)
        if (dynamic_cast<PPersistent*>(entry.second.get()))
            ++count;
    os.WriteString("V3:").WriteString(GetUuid()).WriteChar(':');
    // The cell width is not written; ReadBody works it out again from the widths.
    os.WriteInt(m_iCellHeight).WriteChar(':');
    os.WriteInt(m_iBaseline).WriteChar(':');
    os.WriteFloat(m_fSizeFactor).WriteChar(':');
    os.WriteInt(count).WriteChar(':');
    for (const auto& [code, glyph] : m_pGlyphs) {
        auto* record = dynamic_cast<PPersistent*>(glyph.get());
        if (!record)
            continue;  // a glyph without a record of its own is not kept
        os.WriteInt(code).WriteChar(':');
        os.WriteInt(GetCharWidth(code)).WriteChar(':');
        os.WriteString(record->GetClassName()).WriteChar(':');
        record->Store(os);
    }
    PPersistent::Store(os);
}

// ---------------------------------------------------------------- reading

void CCFont::Restore(CIStream& is)
{
    if (IsOwnFile()) {
        RestoreFromOwnFile();
        SetOwnFile(false);
        return;
    }
    try {
        // With the trailer flag unset only the header of a V0 to V3 record is taken, and the
        // glyphs wait for ReloadElements.
        ReadBody(is, IsTrailerInStream());
    } catch (...) {
        ClearElements();
        m_bLoaded = false;
        throw;
    }
    PPersistent::Restore(is);
}

void CCFont::RestoreFromOwnFile()
{
    if (GetName().empty())
        Fail(Exception::kNoNameOrUnreadable);
    std::string text;
    switch (qx::ReadOwnFile(*this, qx::OwnFileKind::Font, text)) {
    case qx::OwnFileRead::Ok:
        break;
    case qx::OwnFileRead::Missing:
    case qx::OwnFileRead::Unreadable:
        // A file that is there but cut off, empty or no file at all is lost like a
        // missing one: the database drops the font and loads the rest.
        Fail(Exception::kOwnFileMissing);
    case qx::OwnFileRead::Refused:
        Fail(Exception::kNoNameOrUnreadable);
    }
    ReadFileText(text, IsTrailerInStream());
}

void CCFont::ReloadElements()
{
    if (m_bLoaded)
        return;
    if (GetName().empty()) {
        std::fputs("CCFont::ReloadElements !m_pName\n", stderr);
        return;
    }
    SetTrailerInStream(true);
    const auto path = qx::OwnFilePath(qx::GetFontReloadFolder(), GetName(), qx::OwnFileKind::Font);
    std::string text;
    // A missing file gives 1793 here but 2323 in RestoreFromOwnFile. GetElement swallows the
    // exception, Store lets it through.
    if (!path || !CDBFile::ReadFile(path->c_str(), text))
        Fail(Exception::kNoNameOrUnreadable);
    ReadFileText(text, true);
}

void CCFont::ReadFileText(std::string_view text, bool trailerInStream)
{
    CIStream is(text);
    try {
        ReadBody(is, true);
    } catch (...) {
        ClearElements();
        m_bLoaded = false;
        throw;
    }
    if (trailerInStream)
        ReadTrailer(is);
    else
        SetTimeStampFromTextEnd(text);
}

void CCFont::ReadBody(CIStream& is, bool readGlyphs)
{
    // Only peeked at, because in the untagged V0 form this digit already belongs to the cell
    // height. MCL data is read in full whatever readGlyphs says.
    const int first = is.PeekChar();
    if (first == 'M') {
        is.ReadChar();
        if (!LoadMCLFont(is))
            Fail(Exception::kUnrecognisedBody);
        return;
    }
    int version = 0;
    if (first == 'V') {
        is.ReadChar();
        const int digit = is.ReadChar();
        if (digit < '1' || digit > '3' || is.ReadChar() < 0)
            Fail(Exception::kUnrecognisedBody);
        version = digit - '0';
        if (version >= 2) {
            ReadUuid(is);
            if (is.fail())
                Fail(Exception::kUnrecognisedBody);
        }
    } else if (first < '0' || first > '9') {
        Fail(Exception::kUnrecognisedBody);
    }
    std::int32_t cellHeight = 0, baseline = 0, count = 0;
    ReadField(is, cellHeight);
    ReadField(is, baseline);
    bool autoFactor = true;
    // Records before V3 carry no factor: the font keeps its present one until the glyphs have been
    // read.
    float factor = m_fSizeFactor;
    if (version == 3) {
        if (!is.ReadFloat(factor) || !is.Expect(':'))
            Fail(Exception::kUnrecognisedBody);
        autoFactor = false;
    }
    ReadField(is, count);
    if (count < 0)
        Fail(Exception::kUnrecognisedBody);

    ClearElements();
    m_bLoaded = false;
    // Needed before ReadGlyphs runs: the stroke boxes and the nominal height are derived from
    // these two.
    m_iCellHeight = cellHeight;
    m_iBaseline = baseline;
    m_fSizeFactor = factor;
    m_bAutoFactor = autoFactor;
    if (!readGlyphs)
        return;

    ReadState state;
    ReadGlyphs(is, version, count, state);
    m_pGlyphs = std::move(state.glyphs);
    m_pWidths = std::move(state.widths);
    m_bLoaded = true;
    if (version == 0) {
        m_fSizeFactor = 1.0f;
    } else if (m_bAutoFactor) {
        const float extent = state.highest - state.lowest;
        // A cell height of 1000 gives a nominal 600; strokes from -150 to 750 span 900, so the
        // factor is 1.5. A zero on either side gives 1 in place of a zero factor or a division by
        // zero.
        m_fSizeFactor = (extent == 0.0f || state.nominal == 0.0f) ? 1.0f : extent / state.nominal;
    }
    UpdateCellWidth();
}

void CCFont::ReadGlyphs(CIStream& is, int version, int count, ReadState& state)
{
    state.nominal = static_cast<float>(qx::NominalGlyphHeight(m_iCellHeight));
    // True for V1 and V2 only, as a V3 header has switched the automatic factor off.
    const bool measure = version != 0 && m_bAutoFactor;
    for (int i = 0; i < count; ++i) {
        std::int32_t code = 0, width = 0;
        ReadField(is, code);
        ReadField(is, width);
        // A code that occurs twice keeps its last width and glyph.
        state.widths[code] = width;
        if (version == 0) {
            auto glyph = std::make_unique<CPolygroup>(m_pDatabase, CPolygroup::kFactoryCapacity);
            SetStrokeGlyphBox(*glyph, width);
            // Read even for a code below 32, since the stream must move past its record to reach
            // the next one.
            RestoreGlyph(*glyph, is);
            if (code < 32)
                state.widths.erase(code);  // control codes have no glyph in this form
            else
                state.glyphs[code] = std::move(glyph);
            continue;
        }
        std::string className;
        if (!is.ReadToken(className, ':', kGlyphClassNameMax))
            Fail(Exception::kUnrecognisedBody);
        // Works for "CP" and "CG" because the CCFont constructor has registered both classes.
        std::unique_ptr<PPersistent> object = PPersistent::CreateRegistered(className, m_pDatabase);
        if (!object)
            Fail(Exception::kUnrecognisedBody);
        auto* stroke = dynamic_cast<CPolygroup*>(object.get());
        auto* outline = dynamic_cast<CGraphObject*>(object.get());
        if (stroke) {
            SetStrokeGlyphBox(*stroke, width);
            stroke->SetCombiningMark(IsCombining(code));
        } else if (outline) {
            outline->SetCombiningMark(IsCombining(code));
        } else {
            Fail(Exception::kUnrecognisedBody);
        }
        RestoreGlyph(*object, is);
        if (measure) {
            float low = 0.0f, high = 0.0f;
            if (stroke) {
                std::int32_t yMin = 0, yMax = 0;
                stroke->GetYExtent(yMin, yMax);
                low = static_cast<float>(yMin);
                high = static_cast<float>(yMax);
            } else {
                outline->CalcShapes(nullptr, kExtentCurveStep, 0.0f, 0.0f);
                outline->GetYExtent(low, high, 0.0f, nullptr);
                outline->ResetShapes();
                // A tall outline raises the nominal height: with 600 from the cell and an outline
                // height of 700 the extent is divided by 700.
                state.nominal = std::max(state.nominal, static_cast<float>(outline->GetHeight()));
            }
            state.lowest = std::min(state.lowest, low);
            state.highest = std::max(state.highest, high);
        }
        object.release();
        state.glyphs[code] = std::unique_ptr<PPolygroup>(stroke ? static_cast<PPolygroup*>(stroke) : outline);
    }
}

// ---------------------------------------------------------------- MCL fonts

bool CCFont::LoadMCLFont(CIStream& is)
{
    if (!IsTrailerInStream())
        std::fputs("check LoadMCLFont!\n", stderr);
    if (is.fail())
        return false;
    std::int32_t size = 0;
    if (!is.ReadInt(size) || size < 0)
        Fail(Exception::kUnrecognisedBody);
    // The colon after the count is optional. Font data starts with the byte DE, the low half of
    // the magic, so this takes nothing from it.
    if (is.PeekChar() == ':')
        is.ReadChar();
    // The count comes from the input: the buffer grows only by what has arrived.
    std::string bytes;
    while (bytes.size() < static_cast<std::size_t>(size)) {
        std::string part;
        const std::size_t want = std::min(kMclChunk, static_cast<std::size_t>(size) - bytes.size());
        if (!is.ReadBytes(part, want) || is.bad())
            Fail(Exception::kUnrecognisedBody);
        bytes += part;
    }
    ParseMcl(bytes);
    return true;
}

void CCFont::ParseMcl(std::string_view bytes)
{
    constexpr std::size_t kHeaderBytes = 86;  // through the baseline field
    constexpr std::uint32_t kMagic = 0xC0DE;
    // Glyphs go straight into the font here. If a later one throws, Restore and ReadFileText clear
    // what was entered.
    ClearElements();
    m_bLoaded = false;
    if (bytes.size() < kHeaderBytes || Le16(bytes, 0) != kMagic)
        Fail(Exception::kUnrecognisedBody);
    const std::uint32_t endCode = Le16(bytes, 2);
    m_iCellHeight = static_cast<std::int16_t>(Le16(bytes, 8));
    m_iBaseline = static_cast<std::int16_t>(Le16(bytes, 84));
    for (std::uint32_t code = 32; code < endCode; ++code) {
        // Eight bytes per code, offset then length, counted from code 0: code 32 sits at 358, code
        // 65 at 622.
        const std::uint64_t entry = 102 + 8 * std::uint64_t{code};
        if (entry + 8 > bytes.size())
            Fail(Exception::kUnrecognisedBody);
        const std::uint64_t offset = Le32(bytes, entry);
        const std::uint64_t length = Le32(bytes, entry + 4);
        // The offset is tested first, so the subtraction cannot wrap. In 1000 bytes an offset of
        // 990 leaves room for a length of 10 at most.
        if (offset > bytes.size() || length > bytes.size() - offset)
            Fail(Exception::kUnrecognisedBody);
        // A stream over this glyph's slice alone keeps its reader out of the next glyph's bytes.
        CIStream glyphData(bytes.substr(offset, length));
        auto glyph = std::make_unique<CPolygroup>(m_pDatabase, CPolygroup::kFactoryCapacity);
        const int width = glyph->ReadMcl(glyphData);
        // The code then gets neither glyph nor width, and GetCharWidth answers 0 for it.
        if (width == -1)
            continue;
        SetStrokeGlyphBox(*glyph, width);
        glyph->SetCombiningMark(IsCombining(static_cast<std::int32_t>(code)));
        const auto key = static_cast<std::int32_t>(code);
        m_pGlyphs[key] = std::move(glyph);
        m_pWidths[key] = width;
    }
    // MCL data brings no size factor; the font keeps the one it had.
    m_bLoaded = true;
    UpdateCellWidth();
}
