/*
 * Encodes digits as Interleaved 2 of 5, draws them pair by pair, and keeps the text record that
 * shows the check digit. Generate filters the buffer down to digits, pads it to an even count,
 * adds the check digit, stores the result in m_Encoded and then draws start, pairs and stop with a
 * running x. The text record list and the record list of m_pTextPath can hold the same record
 * pointers, so SetPaths has to update both together. Clone copies the first text record before it
 * generates, so that the clone does not share it with its source.
 */
#include "core/barcode/linear/CBC25Interleave.h"

#include "core/barcode/linear/internal/TwoOfFivePatterns.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <vector>

namespace {

// Compares addresses only and does not read the records, so it can be asked about a pointer whose
// record no longer exists. A null list contains nothing.
bool Lists(const STLpIntVector* list, const PPath* record)
{
    for (int i = 0; list != nullptr && i < list->Count(); ++i) {
        if (list->GetPtrAt<PPath>(i) == record)
            return true;
    }
    return false;
}

// Takes `gone` out of the path's record list (the list object is replaced).
void Unlist(PDrawingPath* path, const std::vector<PPath*>& gone)
{
    const STLpIntVector* list = path != nullptr ? path->GetPaths() : nullptr;
    if (list == nullptr)
        return;
    bool any = false;
    for (PPath* record : gone)
        any = any || Lists(list, record);
    // Without a match the path keeps its present list object; only a real removal replaces it.
    if (!any)
        return;
    // The capacity is at least 1 even for an empty list. The remaining records keep their order
    // and are handed over as the same pointers, not copied.
    auto kept = std::make_unique<STLpIntVector>(std::max(list->Count(), 1));
    for (int i = 0; i < list->Count(); ++i) {
        PPath* record = list->GetPtrAt<PPath>(i);
        if (std::find(gone.begin(), gone.end(), record) == gone.end())
            kept->Add(record);
    }
    path->SetPaths(std::move(kept));
}

}  // namespace

CBC25Interleave::CBC25Interleave(const char* text) : LinearBarcode(text) {}

CBC25Interleave::CBC25Interleave(const CBC25Interleave& other) : LinearBarcode(other) {}

CBC25Interleave::~CBC25Interleave() = default;

void CBC25Interleave::Assign(const CBC25Interleave& other)
{
    CBarcode::Assign(other);
}

std::unique_ptr<CBarcode> CBC25Interleave::CopyByClass() const
{
    auto copy = std::make_unique<CBC25Interleave>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBC25Interleave::Clone() const
{
    auto clone = std::make_unique<CBC25Interleave>(*this);
    clone->CopyGenerationState(*this);
    // The clone's own copy of the check-digit text record.
    if (const STLpIntVector* texts = GetTextRecords(); texts != nullptr && texts->Count() > 0) {
        auto list = std::make_unique<STLpIntVector>(4);
        // Only the first text record is cloned. The release gives up the unique_ptr's ownership,
        // since the list takes raw pointers.
        list->Add(texts->GetPtrAt<PPath>(0)->Clone().release());
        clone->TextRecordList() = std::move(list);
    }
    clone->Generate(false);
    return clone;
}

bool CBC25Interleave::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!qx::IsAsciiDigit(*p))
            return false;
    }
    return true;
}

int CBC25Interleave::CountDigits() const
{
    return CountBufferDigits();
}

char CBC25Interleave::CheckDigit() const
{
    return qx::Mod10CheckDigit(BufferText());
}

float CBC25Interleave::GetWidth(bool useParameter)
{
    const qx::ElementWidths e = EstimateWidths(useParameter);
    int c = CountDigits() + (m_bCheckDigit ? 1 : 0);
    // An odd count is rounded up, matching the leading zero that Generate inserts: 3 digits are
    // measured as 4, which makes two pairs.
    c += c % 2;
    // A pair is one digit in bars and one in spaces, each with two wide and three narrow elements.
    // With wide 3 and narrow 1 a pair takes 6 + 6 + 3 + 3 = 18. The start adds two narrow bars and
    // two narrow spaces, the stop a wide bar, a narrow space and one module.
    return static_cast<float>(c / 2) *
               (2.0f * e.wideBar + 2.0f * e.wideSpace + 3.0f * e.narrowBar + 3.0f * e.narrowSpace) +
           (2.0f * e.narrowBar + 2.0f * e.narrowSpace) + (e.wideBar + e.narrowSpace + m_fModuleWidth) +
           e.quietZone;
}

void CBC25Interleave::Generate(bool useParameter)
{
    if (!BeginGeneration(useParameter))
        return;
    const std::string text = BufferText();
    std::string digits;
    // Non-digits are dropped here, so the pairs form over the remaining digits.
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits), qx::IsAsciiDigit);
    int n = static_cast<int>(digits.size());
    // Without any digit there is no check digit either; n stays 0 and only start and stop are
    // drawn.
    const bool check = m_bCheckDigit && n >= 1;
    if (check)
        ++n;
    // n already counts the check digit that is appended later, so the parity is that of the final
    // string. "123" with a check digit needs no zero, while "1234" becomes "01234" and ends up
    // with six digits.
    if (n % 2 != 0) {
        digits.insert(digits.begin(), '0');
        ++n;
    }
    if (check) {
        const char c = qx::Mod10CheckDigit(digits);
        digits += c;
        // The glyph's index is the check digit's place in the padded string: for "1234" n is 6 and
        // the index 5.
        if (GetShowCheckDigit() && m_pTextPath != nullptr && GetFont() != nullptr)
            AddCheckDigitGlyph(c, n - 1);
    }
    m_Encoded = digits;

    const bool inverse = m_bInverse;
    // The start segment holds the quiet zone and two narrow bar and space pairs. The byte sum must
    // list the same elements, with the same stroke flags, as the DrawElement calls below.
    NewSegmentWithRoom(0.0f, ElementBytes(qx::BarElement::QuietZone, inverse) +
                                 2 * (ElementBytes(qx::BarElement::NarrowBar, !inverse) +
                                      ElementBytes(qx::BarElement::NarrowSpace, inverse)));
    float x = 0.0f;
    m_fExtentLeft = static_cast<float>(m_iFrameX);
    x = DrawElement(qx::BarElement::QuietZone, x, m_bInverse);
    for (int i = 0; i < 2; ++i) {
        x = DrawElement(qx::BarElement::NarrowBar, x, !m_bInverse);
        x = DrawElement(qx::BarElement::NarrowSpace, x, m_bInverse);
    }
    // The padding has made the length even, so no digit is left without a partner.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        x = DrawInterleavedPair(digits[i], digits[i + 1], x);
    // The trailing quiet zone gets strokes only when the code is inverse and its layout has at
    // least one line. The flag is worked out first because both the room and the drawing use it.
    const bool quiet = m_bInverse && GetStrokeLayout(qx::BarElement::QuietZone).count != 0;
    NewSegmentWithRoom(x, ElementBytes(qx::BarElement::WideBar, !inverse) +
                              ElementBytes(qx::BarElement::NarrowSpace, inverse) +
                              ElementBytes(qx::BarElement::NarrowBar, !inverse) +
                              ElementBytes(qx::BarElement::QuietZone, quiet));
    x = DrawElement(qx::BarElement::WideBar, x, !m_bInverse);
    x = DrawElement(qx::BarElement::NarrowSpace, x, m_bInverse);
    x = DrawElement(qx::BarElement::NarrowBar, x, !m_bInverse);
    x = DrawElement(qx::BarElement::QuietZone, x, quiet);
    m_fExtentRight = x + static_cast<float>(m_iFrameX);
    m_fExtentBottom = static_cast<float>(m_iFrameY);
    TrimSegments();
}

void CBC25Interleave::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    // The count is taken before the base call, which can change the segment list; -1 records that
    // there was no list.
    const int segments = GetSegments() != nullptr ? GetSegments()->Count() : -1;
    std::vector<PPath*> old;
    if (const STLpIntVector* texts = GetTextRecords()) {
        for (int i = 0; i < texts->Count(); ++i)
            old.push_back(texts->GetPtrAt<PPath>(i));
    }
    // The raw pointer is saved because list is null after the move, while the steps below still
    // have to look through the given records.
    const STLpIntVector* given = list.get();
    CBarcodeTextExt::SetPaths(std::move(list));

    // The old check-digit record goes with its list (unless it was given back).
    std::vector<PPath*> gone;
    for (PPath* record : old) {
        if (!Lists(given, record))
            gone.push_back(record);
    }
    // The path must forget the old records before any of them is deleted below, or it would keep
    // dangling pointers.
    Unlist(m_pTextPath, gone);
    std::vector<PPath*> seen;
    if (const STLpIntVector* texts = GetTextRecords()) {
        for (int i = 0; i < texts->Count(); ++i)
            seen.push_back(texts->GetPtrAt<PPath>(i));
    }
    for (PPath* record : gone) {
        if (std::find(seen.begin(), seen.end(), record) != seen.end())
            delete record;  // still listed: the base kept it in place
    }
    // The list is cleared whatever follows, so unless a record qualifies below there is no
    // check-digit record afterwards.
    TextRecordList().reset();

    // Only a record beyond the segments can carry the glyph.
    const int first = segments >= 0 ? segments : (GetSegments() != nullptr ? GetSegments()->Count() : 0);
    // With 5 segments before the call, 6 given records make the one at index 5 the check-digit
    // record; with 5 or fewer there is none.
    if (m_pTextPath != nullptr && GetShowCheckDigit() && m_bCheckDigit && given != nullptr &&
        given->Count() > first) {
        PPath* record = given->GetPtrAt<PPath>(given->Count() - 1);
        auto texts = std::make_unique<STLpIntVector>(4);
        texts->Add(record);
        TextRecordList() = std::move(texts);
        // The record may already be in the path's list, and adding it again would list it twice.
        if (!Lists(m_pTextPath->GetPaths(), record))
            m_pTextPath->AddPath(record);
    }
}

bool CBC25Interleave::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    switch (slot) {
    case qx::BarcodeSlot::kTail:
        // The tail slot writes this one number and does not go on to the base; the other slots go
        // directly to CBarcode's version.
        return out.Number("WideNarrow");
    default:
        return CBarcode::WriteOptions(slot, out);
    }
}
