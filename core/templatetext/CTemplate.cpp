/*
 * Keeps a marking template's text, extent and UUID, moves them to and from a record, and finds out
 * which fonts and logos the text needs. Replacing the text through SetTemplateString, Assign or
 * Restore marks the template as unbuilt, while the products of the old text stay in their lists
 * until released. Restore reads the version tag and hands over to ReadBody, which changes the text
 * and extent only after the base's part has been read. Malformed fields set the stream's failbit,
 * whereas an impossible text length throws. Store and ReadBody share one field order and must
 * change together.
 */
#include "core/templatetext/CTemplate.h"

#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/Guid.h"
#include "core/persist/Utf.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

std::unique_ptr<PPersistent> MakeTemplate(CPerDatabase* database)
{
    return std::make_unique<CTemplate>(database);
}

// Registers the class while static objects are initialised, before any explicit call is needed.
const char* const g_registeredName = PPersistent::RegisterClass(CTemplate::kClassName, &MakeTemplate);

// A whole field of decimal digits with an optional minus sign.
bool ParseInt64(const std::string& field, std::int64_t& value)
{
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, value);
    // Rejects overflow through ec and trailing characters through ptr: "12x" stops at the x and
    // fails. The value may have been written even when the result is false.
    return ec == std::errc() && ptr == end && !field.empty();
}

[[noreturn]] void ThrowUnreadable() { throw PPersistent::Exception(PPersistent::Exception::kNoNameOrUnreadable, "PPersistent"); }

}  // namespace

void qx::RegisterTemplateClass()
{
    // A local static is initialised on the first call, so registration also works if this file's
    // own static objects are not initialised yet; later calls do nothing more.
    static const char* const name = PPersistent::RegisterClass(CTemplate::kClassName, &MakeTemplate);
    (void)name;
    (void)g_registeredName;
}

CTemplate::CTemplate(CPerDatabase* database, const char* text, int length)
    : CSubject(database), m_pContext(std::make_unique<CParseContext>(database))
{
    // An empty text is kept as no text at all, so GetTemplateString returns null for it.
    if (text != nullptr && length > 0)
        m_Text.emplace(text, static_cast<std::size_t>(length));
    SetUuid(NewGuidId());
}

CTemplate::~CTemplate()
{
    // Builds nest, so the count is forced to 1 to make this single Release drop the products
    // however many builds are still open.
    m_iBuildCount = 1;
    Release();
    // Subjects may notify from other threads until this returns.
    DetachFromAll();
}

void CTemplate::SubjectRemoved(CSubject* subject)
{
    // The list does not own its objects; an entry left behind would dangle and be handed out by
    // GetNeededObjects.
    if (m_pReferencedList)
        std::erase(*m_pReferencedList, subject);
    PObserver::SubjectRemoved(subject);
}

void CTemplate::SetDatabase(CPerDatabase* database)
{
    CSubject::SetDatabase(database);
    // The parse context holds its own database pointer from construction, so it has to follow the
    // change.
    m_pContext->m_pDatabase = database;
}

int CTemplate::SetTemplateString(const char* text, int length)
{
    // A null text is accepted with length 0 and clears the template.
    if (length < 0 || (length > 0 && text == nullptr))
        return 0;
    const std::string_view next = length > 0 ? std::string_view(text, static_cast<std::size_t>(length)) : std::string_view();
    // No text and an empty text compare as equal, so clearing a template that has none returns 0
    // and notifies nobody.
    if (next == (m_Text ? std::string_view(*m_Text) : std::string_view()))
        return 0;
    if (length > 0)
        m_Text.emplace(next);
    else
        m_Text.reset();
    // The products of the old text stay until released, but they are not this text's.
    m_iBuildCount = 0;
    m_bBuilt = 0;
    m_bExtentValid = 0;
    m_bExtentOfBuild = 0;
    Touch();
    // Comes last so that observers already find the new text and an unbuilt template.
    Notify();
    return 1;
}

bool CTemplate::GetAttribute(std::string_view name, std::string& value) const
{
    if (name != "TemplateString") {
        value.clear();
        return false;
    }
    value = m_Text ? *m_Text : std::string();
    return true;
}

bool CTemplate::SetAttribute(std::string_view name, const char* text)
{
    if (name == "TemplateString") {
        const std::size_t n = text ? std::strlen(text) : 0;
        if (n > static_cast<std::size_t>(INT_MAX))
            return false;
        // The result is dropped on purpose of the interface: setting the text it already has still
        // counts as success. The text ends at its first NUL, and null clears it.
        SetTemplateString(text, static_cast<int>(n));
        return true;
    }
    if (name == "UUID")
        return PPersistent::SetAttribute(name, text);
    return false;
}

void CTemplate::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    // The base's part is taken from any persistent object; the rest needs another template.
    PPersistent::Assign(other);
    const auto* source = dynamic_cast<const CTemplate*>(&other);
    if (!source)
        return;
    // With equal texts the present build still fits and is kept together with its count.
    if (source->m_Text != m_Text) {
        m_Text = source->m_Text;
        m_iBuildCount = 0;
        m_bBuilt = 0;
    }
    m_bExtentValid = source->m_bExtentValid;
    // The copied extent was not measured on this template's build, so PrepareStore will measure it
    // again.
    m_bExtentOfBuild = 0;
    m_iXMin = source->m_iXMin;
    m_iXMax = source->m_iXMax;
    m_iYMin = source->m_iYMin;
    m_iYMax = source->m_iYMax;
    SetUuid(source->GetUuid());
}

// The arguments go by corner, minimum first, while the record stores both x values before the y
// values.
void CTemplate::GetExtent(std::int32_t& xMin, std::int32_t& yMin, std::int32_t& xMax, std::int32_t& yMax) const
{
    xMin = m_iXMin;
    yMin = m_iYMin;
    xMax = m_iXMax;
    yMax = m_iYMax;
}

void CTemplate::GetTextExtent(float& left, float& right, float& top, float& bottom) const
{
    left = m_fTextLeft;
    right = m_fTextRight;
    top = m_fTextTop;
    bottom = m_fTextBottom;
}

// --- record ----------------------------------------------------------------------------

void CTemplate::Store(COStream& os)
{
    if (IsWriteNothing()) {
        PPersistent::Store(os);  // writes nothing, clears the flags
        return;
    }
    // For the text "AB" without a valid extent and with zero bounds the record starts
    // V3.2:2:AB:0:0:0:0:0: and goes on with the UUID, a colon and the base's part. The length in
    // front lets the text itself contain colons.
    os.WriteString(kVersion).WriteChar(':');
    os.WriteInt(GetTemplateLength()).WriteChar(':');
    if (m_Text)
        os.WriteBytes(m_Text->data(), m_Text->size());
    os.WriteChar(':');
    os.WriteInt(m_bExtentValid ? 1 : 0).WriteChar(':');
    os.WriteInt(m_iXMin).WriteChar(':');
    os.WriteInt(m_iXMax).WriteChar(':');
    os.WriteInt(m_iYMin).WriteChar(':');
    os.WriteInt(m_iYMax).WriteChar(':');
    os.WriteString(GetUuid()).WriteChar(':');
    PPersistent::Store(os);
}

// The length field and the text behind it. The length is checked against the
// input before any memory is taken for the text: a damaged or hostile record
// must not make us allocate what it claims.
std::string CTemplate::ReadText(CIStream& is, std::size_t maxDigits)
{
    // An empty result can mean an empty text or a failure, so ReadBody compares the stream's
    // failure count to tell them apart.
    std::string field;
    if (!is.ReadToken(field, ':', maxDigits))
        return {};
    std::int64_t length = 0;
    if (!ParseInt64(field, length)) {
        is.setstate(qx::StreamState::failbit);
        return {};
    }
    // GetTemplateLength returns an int, so a longer text could not be described.
    if (length < 0 || length > INT_MAX)
        ThrowUnreadable();
    std::string text;
    try {
        // Grows only with the bytes that really follow.
        if (!is.ReadBytes(text, static_cast<std::size_t>(length)))
            ThrowUnreadable();
    } catch (const std::bad_alloc&) {
        std::fputs("Error allocating memory. IN RESTORE\n", stderr);
        is.clear();
        ThrowUnreadable();
    }
    return text;
}

void CTemplate::Restore(CIStream& is)
{
    // Failures are counted from here on, so that earlier ones on the same stream are not taken for
    // this record's.
    const auto failures = is.GetFailures();
    std::string version;
    // Records without a tag start directly with the text length; the version then stays empty,
    // which tells ReadBody to use the old layout.
    if (is.PeekChar() == 'V') {
        if (!is.ReadToken(version, ':', kMaxVersionTag))
            return;
        // Compared as text: "V3.1" is read on and "V3.3" is refused. New tags must therefore keep
        // sorting in order of age.
        if (version.compare(kVersion) > 0) {
            is.setstate(qx::StreamState::failbit);
            return;
        }
    }
    if (is.GetFailures() != failures)
        return;
    ReadBody(is, version);
}

bool CTemplate::ReadBody(CIStream& is, const std::string& version)
{
    const auto failures = is.GetFailures();
    const bool versioned = !version.empty();
    std::string text = ReadText(is, versioned ? 20 : 8);
    if (is.GetFailures() != failures)
        return false;
    if (versioned) {
        if (!is.Expect(':'))
            return false;
    } else if (is.PeekChar() == ':') {
        is.ReadChar();  // the oldest records may close the text like the newer ones
    }
    // Records without a version carry none of these, so their extent ends up as zero and not
    // valid.
    std::int32_t numbers[5] = {0, 0, 0, 0, 0};  // extent valid, xmin, xmax, ymin, ymax
    if (versioned) {
        std::string field;
        for (std::int32_t& number : numbers) {
            std::int64_t value = 0;
            // Parsed in 64 bits and range-checked before narrowing; otherwise 4294967296 would
            // quietly become 0.
            if (!is.ReadToken(field, ':', 20) || !ParseInt64(field, value) || value < INT_MIN || value > INT_MAX) {
                is.setstate(qx::StreamState::failbit);
                return false;
            }
            number = static_cast<std::int32_t>(value);
        }
    }
    // Kept so that a failure in the base's part below can put the old UUID back.
    std::string uuid = GetUuid();
    // Only the current version is read with a UUID. Raising kVersion would send V3.2 records into
    // the other branch, so this test must then change too.
    if (version == kVersion) {
        ReadUuid(is);
        if (is.GetFailures() != failures)
            return false;
    } else {
        SetUuid(nullptr);  // older records carry none
    }
    PPersistent::Restore(is);
    if (is.GetFailures() != failures) {
        SetUuid(uuid);
        return false;
    }

    // A valid UTF-8 text is kept in the form the wide conversion gives back.
    if (auto wide = Utf8ToWide(std::string_view(text)))
        if (auto again = WideToUtf8(std::u16string_view(*wide)))
            text = std::move(*again);
    // The round trip above may have replaced the text since ReadText checked its length, so the
    // limit is tested again.
    if (text.size() > static_cast<std::size_t>(INT_MAX))
        ThrowUnreadable();
    if (text.empty())
        m_Text.reset();
    else
        m_Text = std::move(text);
    m_iBuildCount = 0;
    m_bBuilt = 0;
    m_bExtentValid = numbers[0] != 0 ? 1 : 0;
    // This extent came with the record and was not measured here, so PrepareStore will not rely on
    // it.
    m_bExtentOfBuild = 0;
    m_iXMin = numbers[1];
    m_iXMax = numbers[2];
    m_iYMin = numbers[3];
    m_iYMax = numbers[4];
    return true;
}

// --- needs -------------------------------------------------------------------------------

std::vector<PPersistent*> CTemplate::GetNeededObjects() const
{
    std::vector<PPersistent*> needed;
    // A built template already knows its objects, so no second reading is needed.
    if (m_bBuilt && m_pReferencedList) {
        needed.assign(m_pReferencedList->begin(), m_pReferencedList->end());
        return needed;
    }
    if (!m_Text)
        return needed;
    // Unbuilt: read the text on the side, without scripts or notifications.
    try {
        auto reader = NewParser(m_Text->c_str(), GetTemplateLength(), 1);
        // A context of its own keeps this trial reading out of m_pContext, which belongs to the
        // real build.
        CParseContext context(GetDatabase());
        reader->SetOwnerObject(m_pOwnerObject);
        reader->LoadContext(context);
        reader->Parse();
        if (auto referenced = reader->TakeReferencedObjectList())
            needed.assign(referenced->begin(), referenced->end());
        // The products are taken from the reader only to be destroyed in the order their links
        // require, after the context's references to them are cleared.
        auto parameters = reader->TakeLaserParameterList();
        auto dynamics = reader->TakeDynamicList();
        auto drawingPaths = reader->TakeDrawingPathList();
        auto paths = reader->TakePathList();
        auto items = reader->TakePolygroupList();
        auto fills = reader->TakeFillParameterList();
        DestroyProducts(*reader->GetContext(), parameters, dynamics, drawingPaths, paths, items, fills);
    } catch (const CParser::Exception&) {
        // A text that does not parse reports no needs instead of an error; other exceptions pass
        // through to the caller.
        needed.clear();
    }
    return needed;
}
