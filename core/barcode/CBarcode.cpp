/*
 * Builds the strokes of a bar symbol from its data and sizes, kept as a list of PPath records that
 * place groups of strokes. ComputeFrame fits the symbol into a frame of 16-bit coordinates,
 * ComputeLineLayout derives the scale and the stroke layouts from it, and a generation then moves
 * x from the leading quiet zone over the bars to the trailing one. NewSegment takes the record at
 * m_iSegmentCounter, reusing those of the generation before, and the drawing methods fill
 * m_pSegment. A generation therefore starts with the counter at 0 and ends with TrimSegments.
 */
#include "core/barcode/CBarcode.h"

#include "core/barcode/CBarcodeStrokes.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>

namespace {

constexpr float kMaxCoord = 32767.0f;
constexpr float kMinCoord = -32768.0f;

// floor(v + 0.5) as an int. Truncation, one step down for a negative fraction: the
// same value as through std::floor (a call of the library on the default target),
// also for NaN and values beyond the int range (the conversion's own result).
int RoundHalfUp(float v)
{
    const float w = v + 0.5f;
    // From 0 up truncation is the floor (beyond the int range the conversion's result as
    // below), without the conversion back: nearly every stroke lands here.
    if (w >= 0.0f)
        return static_cast<int>(w);
    const int i = static_cast<int>(w);
    // For example, -2.7 gives w = -2.2, truncated to -2, which lies above w and steps down to -3;
    // -2.5 gives w = -2.0 and stays at -2. The lowest int is tested first because i - 1 would
    // overflow there.
    return i != std::numeric_limits<int>::min() && static_cast<float>(i) > w ? i - 1 : i;
}

// A whole copy: a transform's own assignment keeps the target's projection
// when the source has none.
void CopyTransform(CTransMatrix& target, const CTransMatrix& source)
{
    target.TakeProjection();
    target = source;
}

// Takes the record's item away and deletes it. A record filled by assignment (a job's
// copy) frees the copy it owns itself: it is left empty all the same, so that a shorter
// symbol keeps none of the longer one's bars.
void DropItem(PPath& record)
{
    // The pointer is fetched before SetItem(nullptr) makes the record forget it. For a record that
    // owns its item it stays null, so the delete does nothing and the item is not freed twice.
    PPolygroup* item = record.OwnsItem() ? nullptr : record.GetItem();
    record.SetItem(nullptr);
    delete item;
}

}  // namespace

CBarcode::CBarcode(const char* text)
{
    if (text != nullptr)
        m_Data.emplace(text);
}

// Takes over settings but no segments, frame or scale: the copy has to compute and generate these
// itself.
CBarcode::CBarcode(const CBarcode& other)
    : PPolygroup(),
      m_Data(other.m_Data),
      m_pParameterSource(other.m_pParameterSource),
      m_pDatabase(other.m_pDatabase),
      m_fModuleWidth(other.m_fModuleWidth),
      m_fHeight(other.m_fHeight),
      m_fWideRatio(other.m_fWideRatio),
      m_fSpaceFactor(other.m_fSpaceFactor),
      m_fQuietZone(other.m_fQuietZone),
      m_fExtra(other.m_fExtra),
      m_iRepeatCount(other.m_iRepeatCount),
      m_iLayerDelay(other.m_iLayerDelay),
      m_iLayer(other.m_iLayer),
      m_fLineWidth(other.m_fLineWidth),
      m_fLineWidthUm(other.m_fLineWidthUm),
      m_fOverlap(other.m_fOverlap),
      m_fPitch(other.m_fPitch),
      m_bInverse(other.m_bInverse),
      m_bCheckDigit(other.m_bCheckDigit),
      m_bStatementComplete(other.m_bStatementComplete),
      m_Uuid(other.m_Uuid)
{
}

CBarcode::~CBarcode()
{
    m_pOwner = nullptr;
}

void CBarcode::Assign(const CBarcode& other)
{
    if (&other == this)
        return;
    // Data that was never set is carried over as such, so GetData returns null on the target too.
    if (other.m_Data)
        m_Data = other.m_Data;
    else
        m_Data.reset();
    m_iDataLength = other.m_iDataLength;
    // Unlike the data, an empty identifier in the source leaves the target's own in place.
    if (other.m_Uuid)
        m_Uuid = other.m_Uuid;
    m_fModuleWidth = other.m_fModuleWidth;
    m_fHeight = other.m_fHeight;
    m_fWideRatio = other.m_fWideRatio;
    m_fSpaceFactor = other.m_fSpaceFactor;
    m_fCharGap = other.m_fCharGap;
    m_fQuietZone = other.m_fQuietZone;
    m_fExtra = other.m_fExtra;
    m_bInverse = other.m_bInverse;
    m_bCheckDigit = other.m_bCheckDigit;
    m_bStatementComplete = other.m_bStatementComplete;
    m_Parameter = other.m_Parameter;
    m_pParameterSource = other.m_pParameterSource;
    m_iRepeatCount = other.m_iRepeatCount;
    m_iLayerDelay = other.m_iLayerDelay;
    m_iLayer = other.m_iLayer;
    CopyTransform(m_Matrix, other.m_Matrix);
    m_pDatabase = other.m_pDatabase;

    m_iFrameX = other.m_iFrameX;
    m_iFrameY = other.m_iFrameY;
    m_iFrameWidth = other.m_iFrameWidth;
    m_iFrameHeight = other.m_iFrameHeight;
    m_fScale = other.m_fScale;
    m_fLineWidth = other.m_fLineWidth;
    m_fLineWidthUm = other.m_fLineWidthUm;
    m_fOverlap = other.m_fOverlap;
    m_fPitch = other.m_fPitch;
    // Only the stroke counts are taken; the gaps stay the target's own until ComputeLineLayout
    // works them out again.
    for (int i = 0; i < qx::kBarElementCount; ++i)
        m_Layout[i].count = other.m_Layout[i].count;
    m_iDirection = other.m_iDirection;
    m_fExtentLeft = other.m_fExtentLeft;
    m_fExtentBottom = other.m_fExtentBottom;
    m_fExtentRight = other.m_fExtentRight;
    m_fExtentTop = other.m_fExtentTop;
    m_iSegmentCounter = other.m_iSegmentCounter;
    m_fSegmentOrigin = other.m_fSegmentOrigin;

    // The owner is not taken over: until SetOwnerObject names one, m_Parameter cannot be resolved
    // and ComputeLineLayout falls back to the default line width and overlap.
    m_pOwner = nullptr;
    m_pSegments.reset();
    m_pSegment = nullptr;
}

// The longer side gets the whole of kFrameSize and the shorter one its share, centred on 0; the
// shorter side is returned. A symbol 40000 wide and 10000 high has a ratio of 4, so its frame is a
// quarter of kFrameSize high. Equal sides take the second branch. The height must not be 0, which
// SetBarHeight sees to.
int CBarcode::ComputeFrame()
{
    const float ratio = GetWidth(true) / m_fHeight;
    if (ratio > 1.0f) {
        const int h = static_cast<int>(static_cast<float>(kFrameSize) / ratio);
        m_iFrameX = -32768;
        m_iFrameY = -(h >> 1);
        m_iFrameWidth = kFrameSize;
        m_iFrameHeight = h;
        return h;
    }
    const int w = static_cast<int>(ratio * static_cast<float>(kFrameSize));
    m_iFrameX = -(w >> 1);
    m_iFrameY = -32768;
    m_iFrameWidth = w;
    m_iFrameHeight = kFrameSize;
    return w;
}

// Copies length bytes, zero bytes included, so text must hold that many; a negative length counts
// as 0. The frame is computed again at once because the symbol's width may change with its data.
int CBarcode::SetData(const char* text, int length)
{
    length = std::max(length, 0);
    if (text == nullptr)
        m_Data.emplace();
    else
        m_Data.emplace(text, static_cast<std::size_t>(length));
    m_iDataLength = length;
    return ComputeFrame();
}

// Swaps the text alone: m_iDataLength and the frame stay as the last SetData left them.
void CBarcode::ReplaceDataText(std::string text)
{
    m_Data = std::move(text);
}

// Null means that no data was set, an empty string that empty data was. The pointer holds only
// until the data is next changed.
const char* CBarcode::GetData() const
{
    return m_Data ? m_Data->c_str() : nullptr;
}

void CBarcode::SetUuid(const char* uuid)
{
    // strnlen stops at kUuidLength, so a text of that full length needs no terminating zero. Null
    // keeps the present identifier.
    if (uuid != nullptr)
        m_Uuid = std::string_view(uuid, strnlen(uuid, kUuidLength));
}

std::string CBarcode::GetUuid() const
{
    qx::CompactUid::Buffer buffer;
    return std::string(m_Uuid.View(buffer));
}

void CBarcode::SetModuleWidth(float width)
{
    // Written so that NaN also ends up as 1, since its comparison is false. The unit is the
    // micrometre, as ApplyOptions passes millimetres times 1000.
    m_fModuleWidth = width >= 1.0f ? width : 1.0f;
}

void CBarcode::SetBarHeight(float height)
{
    m_fHeight = height >= 1.0f ? height : 1.0f;
}

void CBarcode::SetSize(float moduleWidth, float barHeight)
{
    SetModuleWidth(moduleWidth);
    SetBarHeight(barHeight);
}

// The pointer is borrowed, not owned. Nothing is laid out again here; the result tells the caller
// whether the owner changed.
bool CBarcode::SetOwnerObject(const CParameterSet* owner)
{
    const bool changed = owner != m_pOwner;
    m_pOwner = owner;
    return changed;
}

void CBarcode::GetQuietZones(float& left, float& right) const
{
    left = right = m_fQuietZone * m_fModuleWidth;
}

// The segments carry placements derived from m_Matrix, so a new matrix takes effect only by
// generating them again.
void CBarcode::SetMatrix(const CTransMatrix& transform)
{
    CopyTransform(m_Matrix, transform);
    Generate(true);
}

void CBarcode::GetExtent(float& left, float& bottom, float& right, float& top)
{
    if (m_bExtentStale) {
        // Cleared before generating, so that a GetExtent call made during the generation does not
        // start another one.
        m_bExtentStale = false;
        Generate(true);
    }
    left = m_fExtentLeft;
    bottom = m_fExtentBottom;
    right = m_fExtentRight;
    top = m_fExtentTop;
}

void CBarcode::GetFrame(int& x, int& y, int& width, int& height) const
{
    x = m_iFrameX;
    y = m_iFrameY;
    width = m_iFrameWidth;
    height = m_iFrameHeight;
}

// Gives the parameter's width as it is, without the lower limit that ComputeLineLayout applies; -1
// stands for no owner or a reference that does not resolve.
float CBarcode::GetParameterLineWidth() const
{
    if (m_pOwner == nullptr)
        return -1.0f;
    const PParameter* parameter = m_Parameter.Resolve(m_pOwner);
    return parameter != nullptr ? static_cast<float>(parameter->GetLineWidth()) : -1.0f;
}

namespace {

// LayoutElement's last results by the bits of the width, for the line width, overlap
// and scale in `inputs`. One per thread rather than one per barcode: a template holds
// many barcodes, and those of one symbol size share their element widths anyway.
struct ElementLayouts {
    struct Entry {
        std::uint32_t width = 0;
        qx::StrokeLayout layout;
    };
    std::array<Entry, 8> entries{};
    std::array<std::uint32_t, 3> inputs{};
    int count = 0;
    // The slot to overwrite next; it goes round, so the oldest entry gives way once all eight are
    // filled.
    int next = 0;
};
thread_local ElementLayouts t_ElementLayouts;

}  // namespace

qx::StrokeLayout CBarcode::LayoutElement(float width) const
{
    // A symbol has a few element widths, laid out again and again: the last few are
    // kept for the line width, overlap and scale they were computed with. A line
    // width of 0 is never kept.
    ElementLayouts& cache = t_ElementLayouts;
    const std::uint32_t widthBits = std::bit_cast<std::uint32_t>(width);
    // Compared bit by bit, so only exactly equal inputs match. The line width has to stay first,
    // as the test for 0 further down reads inputs[0].
    const std::array<std::uint32_t, 3> inputs{std::bit_cast<std::uint32_t>(m_fLineWidthUm),
                                              std::bit_cast<std::uint32_t>(m_fOverlap),
                                              std::bit_cast<std::uint32_t>(m_fScale)};
    if (inputs == cache.inputs) {
        for (int i = 0; i < cache.count; ++i)
            if (cache.entries[i].width == widthBits)
                return cache.entries[i].layout;
    } else {
        // Entries computed with other inputs are worthless now; setting the count to 0 drops them
        // without clearing the array.
        cache.inputs = inputs;
        cache.count = 0;
        cache.next = 0;
    }
    qx::StrokeLayout layout = qx::LayoutStrokes(width, m_fLineWidthUm, m_fLineWidthUm * m_fOverlap);
    // The layout was computed in micrometres; the gap is brought to frame units here, while the
    // stroke count needs no scaling.
    layout.gap *= m_fScale;
    if (inputs[0] == 0)
        return layout;
    ElementLayouts::Entry& slot = cache.entries[cache.next];
    cache.next = (cache.next + 1) % static_cast<int>(cache.entries.size());
    // Grows with the slots until next wraps to 0 and then stays at 8: the third entry gives 3, the
    // eighth gives 8, and the ninth, with next at 1, leaves it at 8.
    cache.count = std::max(cache.count, cache.next == 0 ? 8 : cache.next);
    slot.width = widthBits;
    slot.layout = layout;
    return layout;
}

// Needs the frame from ComputeFrame. The scale k leads from micrometres to frame units: a frame
// 60000 wide for a symbol of 30000 gives 2, so a line of 100 becomes 200 and, with an overlap
// factor of 0.8, the pitch 160. A width of 0 gives a scale of 0 instead of a division by it.
void CBarcode::ComputeLineLayout(bool useParameter)
{
    const float width = GetWidth(useParameter);
    const float k = width > 0.0f ? static_cast<float>(m_iFrameWidth) / width : 0.0f;
    m_fScale = k;

    float lw = kDefaultLineWidth;
    float ov = kDefaultOverlap;
    if (useParameter && m_pOwner != nullptr) {
        if (const PParameter* parameter = m_Parameter.Resolve(m_pOwner)) {
            lw = static_cast<float>(parameter->GetLineWidth());
            ov = parameter->GetLineOverlapFactor();
        }
    }
    // A parameter can only widen the line: a width below kDefaultLineWidth is raised to it, while
    // the overlap is used as given.
    lw = std::max(lw, kDefaultLineWidth);
    m_fLineWidthUm = lw;
    m_fOverlap = ov;

    const float W = m_fModuleWidth;
    // The order matters, as the layouts are asked for by qx::BarElement. With a module of 250, a
    // wide ratio of 2 and a space factor of 1.5, the wide bar is 500, the narrow space 375 and the
    // wide space 750.
    const float widths[qx::kBarElementCount] = {
        W,                                   // narrow bar
        m_fWideRatio * W,                    // wide bar
        m_fQuietZone * W,                    // quiet zone
        m_fExtra * W,                        // extra element
        m_fSpaceFactor * W,                  // narrow space
        m_fWideRatio * W * m_fSpaceFactor,   // wide space
        m_fCharGap * W,                      // character gap
    };
    // LayoutElement reads m_fScale, m_fLineWidthUm and m_fOverlap, so these must be set before
    // this loop.
    for (int i = 0; i < qx::kBarElementCount; ++i)
        m_Layout[i] = LayoutElement(widths[i]);

    m_fLineWidth = lw * k;
    m_fPitch = m_fLineWidth * ov;
}

void CBarcode::LabelRecord(PPath& record) const
{
    qx::CompactUid::Buffer buffer;
    record.SetTexts(m_Uuid.View(buffer), std::string_view());
}

// Gives the item to draw into, from a new record past the end of the list or from the one at
// m_iSegmentCounter. Null when the list cannot grow; the counter then stays where it was.
CBarcodeStrokes* CBarcode::PlaceSegment(const CTransMatrix& transform, std::size_t expectedBytes)
{
    if (!m_pSegments)
        m_pSegments = std::make_unique<STLpIntVector>(4);
    CBarcodeStrokes* item = nullptr;
    if (m_iSegmentCounter >= m_pSegments->Count()) {
        auto fresh = CBarcodeStrokes::Make(expectedBytes);
        auto record = std::make_unique<PPath>();
        record->Init(transform, fresh.get(), m_Parameter, m_iRepeatCount, m_iLayerDelay, m_iLayer, false, false,
                     " ", 0, ParamRef());
        LabelRecord(*record);
        // When the list cannot grow the segment has nowhere to go.
        if (m_pSegments->Add(record.get()) == 0)
            return nullptr;
        // Only after the list took the record do the unique pointers let go; on the failing return
        // above they free both record and item.
        record.release();
        item = fresh.release();
    } else {
        PPath* record = m_pSegments->GetPtrAt<PPath>(m_iSegmentCounter);
        if (record->OwnsItem()) {
            // A record filled by assignment holds an item of its own; making it
            // ours again frees that item.
            auto fresh = CBarcodeStrokes::Make(expectedBytes);
            record->Init(transform, fresh.get(), m_Parameter, m_iRepeatCount, m_iLayerDelay, m_iLayer, false,
                         false, " ", 0, ParamRef());
            LabelRecord(*record);
            item = fresh.release();
        } else {
            // The class is final: its type alone tells, without the cost of a cast's search.
            PPolygroup* held = record->GetItem();
            item = held != nullptr && typeid(*held) == typeid(CBarcodeStrokes) ? static_cast<CBarcodeStrokes*>(held)
                                                                                : nullptr;
            if (item != nullptr) {
                // The previous generation's block, refilled in place (and grown only
                // when this one takes more).
                item->Clear();
            } else {
                auto fresh = CBarcodeStrokes::Make(expectedBytes);
                // The old item is deleted only after the record points to the new one, so the
                // record never refers to freed memory.
                PPolygroup* old = record->GetItem();
                record->SetItem(fresh.get());
                delete old;
                item = fresh.release();
            }
            // A reused item gets just a new placement; the parameter, repeat count, delay, layer
            // and texts of its record stay as set before.
            record->SetMatrix(transform, false);
        }
        record->SetChanged(true);
    }
    ++m_iSegmentCounter;
    // The tail belongs to the strokes of one item, so a new segment must not continue from the
    // last one's.
    m_SegmentTail = {};
    return item;
}

void CBarcode::NewSegment(float x, int strokes)
{
    // The symbol characters of a symbology take similar room: unless told its
    // strokes, a new segment expects as many bytes as the largest one before it
    // (a new item's room is all it gets without a block of its own).
    m_iMostSegmentBytes = std::max(m_iMostSegmentBytes, m_iSegmentBytes);
    NewSegmentWithRoom(
        x, strokes >= 0 ? CBarcodeStrokes::BytesOfVerticals(strokes) : static_cast<std::size_t>(m_iMostSegmentBytes));
}

// The same test as in PlaceSegment: true when the next segment gets a new record instead of a
// reused one.
bool CBarcode::NextSegmentIsNew() const
{
    return !m_pSegments || m_iSegmentCounter >= m_pSegments->Count();
}

void CBarcode::NewSegmentWithRoom(float x, std::size_t bytes)
{
    m_fSegmentOrigin = x;
    CTransMatrix transform(m_Matrix);
    // Strokes are stored relative to x, and the placement adds it back: with the frame starting at
    // -32768 and x = 1000 the shift is -31768, and a stroke at 1040 is stored as 40. The vertical
    // shift is 0 because EndsOf already includes m_iFrameY.
    transform.TranslateBy(MapVector(m_Matrix, CPointF(static_cast<float>(m_iFrameX) + x, 0.0f)));
    // Repeated for callers that come here without NewSegment; it has to precede the reset, which
    // loses the size of the segment before.
    m_iMostSegmentBytes = std::max(m_iMostSegmentBytes, m_iSegmentBytes);
    m_iSegmentBytes = 0;
    m_pSegment = PlaceSegment(transform, bytes);
}

void CBarcode::TrimSegments()
{
    if (!m_pSegments)
        return;
    // The records stay in the list for reuse and lose only their items: after 12 segments, a
    // symbol of 9 empties records 9 to 11. Draw and IsEmpty skip such records.
    for (int i = m_iSegmentCounter; i < m_pSegments->Count(); ++i)
        DropItem(*m_pSegments->GetPtrAt<PPath>(i));
}

// Makes records ahead of a generation, then sets the counter back so that drawing starts with the
// first. Without a list, even n = 0 creates one with a single record.
void CBarcode::EnsureSegments(int n)
{
    while (!m_pSegments || m_pSegments->Count() < n) {
        const int before = m_pSegments ? m_pSegments->Count() : 0;
        m_iSegmentCounter = before;
        NewSegment(0.0f);
        // No growth means the list cannot take more; without this exit the loop would never end.
        if (m_pSegments->Count() == before)
            break;
    }
    m_iSegmentCounter = 0;
    m_pSegment = nullptr;
}

namespace {

// EndsOf's last result and the bits of what it was computed from; per thread, as it
// is the same for every symbol of those values.
struct LastEnds {
    std::array<std::uint32_t, 4> key{};
    // Keeps a first call from matching the initial key before anything was computed.
    bool known = false;
    int y1 = 0, y2 = 0;
};
thread_local LastEnds t_LastEnds;

}  // namespace

CBarcode::StrokeEnds CBarcode::EndsOf(float y, float length) const
{
    // Most elements of a symbol share their ends with the one before.
    LastEnds& last = t_LastEnds;
    if (last.known && SameBits(last.key, y, length, m_fScale, m_iFrameY))
        return {last.y1, last.y2};
    float y1 = y * m_fScale + static_cast<float>(m_iFrameY);
    float y2 = y1 + length * m_fScale;
    // A lower end of exactly -32768, the frame's edge for a tall symbol, also enters here but
    // passes the clamp unchanged.
    if (std::fabs(y1) > kMaxCoord || std::fabs(y2) > kMaxCoord) {
        y1 = std::clamp(y1, kMinCoord, kMaxCoord);
        y2 = std::clamp(y2, kMinCoord, kMaxCoord);
    }
    last.y1 = RoundHalfUp(y1);
    last.y2 = RoundHalfUp(y2);
    last.key = {std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(length),
                std::bit_cast<std::uint32_t>(m_fScale), static_cast<std::uint32_t>(m_iFrameY)};
    last.known = true;
    return {last.y1, last.y2};
}

// Direction 0 runs from y2 to y1, the other from y1 to y2, and it flips after each stroke, so a
// stroke starts on the side where the last one ended. m_pSegment must not be null here.
void CBarcode::AddStroke(float x, const StrokeEnds& ends)
{
    const int ix = RoundHalfUp(x - m_fSegmentOrigin);
    if (m_iDirection == 0)
        m_pSegment->AddStroke(m_SegmentTail, ix, ends.y2, ix, ends.y1);
    else
        m_pSegment->AddStroke(m_SegmentTail, ix, ends.y1, ix, ends.y2);
    m_iSegmentBytes = static_cast<int>(m_pSegment->GetStoredBytes());
    m_iDirection = m_iDirection == 0 ? 1 : 0;
}

void CBarcode::AddStroke(const CPointF& point, float length)
{
    if (m_pSegment == nullptr)
        return;
    AddStroke(point.x, EndsOf(point.y, length));
}

// Returns the x behind the element, whether drawn or not. From two strokes on, the outer lines lie
// half a line width inside the edges: with line width 100, pitch 80, gap 5 and n = 3 from 0 they
// stand at 50, 135 and 220, and 270 is returned. A single stroke is centred in pitch plus gap; n =
// 0 takes the same room without a stroke.
float CBarcode::DrawLines(const CPointF& start, int n, float gap, float length, bool draw)
{
    if (n < 2) {
        const float width = m_fPitch + gap;
        if (n == 1 && draw)
            AddStroke(CPointF(start.x + width / 2.0f, start.y), length);
        return start.x + width;
    }
    float x = start.x + m_fLineWidth / 2.0f;
    const float step = m_fPitch + gap;
    if (draw && m_pSegment != nullptr) {
        // Every stroke of the element has the same ends.
        const StrokeEnds ends = EndsOf(start.y, length);
        // The walk along the element in a value of its own, so that x stays in a register.
        struct Walk {
            float x, step, origin;
            bool first = true;
            int operator()()
            {
                // Stepping before each stroke but the first leaves x on the last stroke, not one
                // step past it, as the closing half line width expects.
                if (!first)
                    x += step;
                first = false;
                return RoundHalfUp(x - origin);
            }
        } walk{x, step, m_fSegmentOrigin};
        if (m_iDirection == 0)
            walk = m_pSegment->AddVerticals(m_SegmentTail, n, ends.y2, ends.y1, walk);
        else
            walk = m_pSegment->AddVerticals(m_SegmentTail, n, ends.y1, ends.y2, walk);
        x = walk.x;
        m_iSegmentBytes = static_cast<int>(m_pSegment->GetStoredBytes());
        // An even number of strokes ends on the side where it began, so only an odd one turns the
        // direction.
        if (n % 2 != 0)
            m_iDirection = m_iDirection == 0 ? 1 : 0;
    } else {
        // Adding step by step rounds just as the drawn walk does, so both ways return the same x.
        for (int i = 1; i < n; ++i)
            x += step;
    }
    return x + m_fLineWidth / 2.0f;
}

// Here width is in frame units, like m_fLineWidth and m_fPitch, so the gap needs no scaling as in
// LayoutElement. A bar that is not drawn still takes up a segment, one without strokes.
float CBarcode::DrawBar(const CPointF& start, float width, float length, bool draw)
{
    const qx::StrokeLayout layout = qx::LayoutStrokes(width, m_fLineWidth, m_fPitch);
    if (layout.count <= 0)
        return start.x;
    // A bar's strokes are known before it is drawn: its block takes just them.
    NewSegment(start.x, draw ? layout.count : 0);
    return DrawLines(start, layout.count, layout.gap, length, draw);
}

// Has to agree with what DrawLines advances, or the bars behind an undrawn element would shift.
float CBarcode::SegmentWidth(int n, float gap) const
{
    if (n < 2)
        return m_fPitch + gap;
    return m_fLineWidth + static_cast<float>(n - 1) * (m_fPitch + gap);
}

// Draws one stroke from 0 to 32767 and lets the placement shrink it to the length less one line
// width. From 0 to 1100 with a line width of 100 it runs from 50 to 1050, so the line's own width
// fills the ends. m_fSegmentOrigin is not updated, so bars that follow need a NewSegment first.
void CBarcode::AddHorizontalLine(const CPointF& start, float endX)
{
    const CTransMatrix local((endX - start.x - m_fLineWidth) / kMaxCoord, 0.0f, 0.0f, m_fScale,
                             static_cast<float>(m_iFrameX) + m_fLineWidth / 2.0f, start.y);
    m_pSegment = PlaceSegment(m_Matrix.Multiply(local));
    if (m_pSegment == nullptr)
        return;
    if (m_iDirection == 0)
        m_pSegment->AddStroke(m_SegmentTail, 32767, 0, 0, 0);
    else
        m_pSegment->AddStroke(m_SegmentTail, 0, 0, 32767, 0);
    m_iDirection = m_iDirection == 0 ? 1 : 0;
}

// Returns the x where the first bar starts. An inverted symbol has its quiet zone filled with
// strokes; otherwise the zone only takes up its room.
float CBarcode::DrawLeadingQuietZone()
{
    const qx::StrokeLayout& quiet = Layout(qx::BarElement::QuietZone);
    if (m_bInverse) {
        NewSegment(0.0f, quiet.count);
        m_fExtentLeft = (m_fPitch * 0.5f) * m_fScale + static_cast<float>(m_iFrameX);
        return DrawLines(CPointF(0.0f, 0.0f), quiet.count, quiet.gap, m_fHeight, true);
    }
    m_fExtentLeft = static_cast<float>(m_iFrameX);
    return SegmentWidth(quiet.count, quiet.gap);
}

// Belongs at the end of a generation: it sets the right and bottom extent, and its TrimSegments
// empties whatever lies past the counter.
void CBarcode::DrawTrailingQuietZone(float x)
{
    const qx::StrokeLayout& quiet = Layout(qx::BarElement::QuietZone);
    if (m_bInverse && quiet.count != 0) {
        NewSegment(x, quiet.count);
        x = DrawLines(CPointF(x, 0.0f), quiet.count, quiet.gap, m_fHeight, true);
    } else {
        x += SegmentWidth(quiet.count, quiet.gap);
    }
    m_fExtentRight = x + static_cast<float>(m_iFrameX);
    m_fExtentBottom = static_cast<float>(m_iFrameY);
    TrimSegments();
}

void CBarcode::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    if (m_pSegments) {
        for (int i = 0; i < m_pSegments->Count(); ++i) {
            PPath* record = m_pSegments->GetPtrAt<PPath>(i);
            bool kept = false;
            // The new list may contain records of the old one; those must survive, and only the
            // others are deleted with their items. A null list deletes them all.
            for (int j = 0; list && j < list->Count() && !kept; ++j)
                kept = list->GetPtrAt<PPath>(j) == record;
            if (kept)
                continue;
            DropItem(*record);
            delete record;
        }
    }
    m_pSegments = std::move(list);
    m_pSegment = nullptr;
    if (m_pSegments) {
        for (int i = 0; i < m_pSegments->Count(); ++i)
            LabelRecord(*m_pSegments->GetPtrAt<PPath>(i));
    }
}

// Deletes the items but not the records, so pointers to the records held elsewhere stay valid;
// DestroySegments deletes both.
void CBarcode::ReleasePaths()
{
    if (m_pSegments) {
        for (int i = 0; i < m_pSegments->Count(); ++i)
            DropItem(*m_pSegments->GetPtrAt<PPath>(i));
    }
    m_pSegments.reset();
    m_pSegment = nullptr;
}

void CBarcode::DestroySegments()
{
    if (m_pSegments) {
        for (int i = 0; i < m_pSegments->Count(); ++i) {
            PPath* record = m_pSegments->GetPtrAt<PPath>(i);
            DropItem(*record);
            delete record;
        }
    }
    m_pSegments.reset();
    m_pSegment = nullptr;
    m_iSegmentCounter = 0;
}

void CBarcode::Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
                    ParamRef secondParameter)
{
    if (!m_pSegments || device == nullptr)
        return;
    const CTransMatrix identity;
    const CTransMatrix& outer = transform != nullptr ? *transform : identity;
    for (int i = 0; i < m_pSegments->Count(); ++i) {
        PPath* record = m_pSegments->GetPtrAt<PPath>(i);
        if (record->GetItem() == nullptr)
            continue;
        // The record's placement applies first and the caller's transform on top of it; a null
        // transform counts as identity.
        CTransMatrix placed = outer.Multiply(*record->GetMatrix());
        record->GetItem()->Draw(device, &placed, lineWidth, parameter, secondParameter);
    }
}

// Records alone do not count, since TrimSegments leaves some without an item; one item with
// content is enough for false.
bool CBarcode::IsEmpty() const
{
    if (!m_pSegments)
        return true;
    for (int i = 0; i < m_pSegments->Count(); ++i) {
        const PPolygroup* item = m_pSegments->GetPtrAt<PPath>(i)->GetItem();
        if (item != nullptr && !item->IsEmpty())
            return false;
    }
    return true;
}

void CBarcode::ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return;
    in.Comma();
    in.Number(options.wideNarrow, 2.0f, 3.0f);
    // The gap is optional: with 2.5 and 1.2 ahead of the layer both are read, with 2.5 alone the
    // next comma is the layer's and gapNarrow keeps its default of 1.
    if (in.CommaBeforeLayer())
        in.Number(options.gapNarrow, 1.0f, 2.0f);
}

bool CBarcode::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return true;
    // Written in the order ReadOptions expects. When only the second value is missing, the first
    // has already been appended, so after false the text is incomplete.
    return out.Number("WideNarrow") && out.Number("GapNarrow");
}

void CBarcode::ApplyOptions(const qx::BarcodeOptions& options)
{
    // Millimetres become micrometres: a module of 0.25 mm is set as 250. SetSize leaves the frame
    // alone; SetData computes it from the new sizes.
    SetSize(options.moduleWidth * 1000.0f, options.height * 1000.0f);
    SetQuietZone(options.quietZone);
    SetInverse(options.inverted);
    SetCheckDigit(options.checkNumber);
    SetSpaceFactor(options.moduleGap);
    SetWideRatio(options.wideNarrow);
    SetCharGap(options.gapNarrow);
}
