#include "core/graphics/polygroups/CPolygroup.h"

#include "core/geometry/CTransMatrix.h"
#include "core/graphics/polygroups/internal/HpglReader.h"
#include "core/devices/PDC.h"
#include "core/devices/DeviceMath.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <algorithm>
#include <limits>

namespace {

// Counts from a record reserve at most this much before the points are read;
// beyond it the lists grow with the input actually delivered.
constexpr int kMaxReserve = 1024;

int Reserve(int32_t count) { return std::clamp<int32_t>(count, 1, kMaxReserve); }

void WriteBigEndian(COStream& os, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    const char bytes[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8),
                           static_cast<char>(u)};
    os.WriteBytes(bytes, 4);
}

bool ReadBigEndian(CIStream& is, int32_t& value)
{
    unsigned char bytes[4];
    if (!is.ReadBytes(reinterpret_cast<char*>(bytes), 4))
        return false;
    value = static_cast<int32_t>((uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                                 (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]));
    return true;
}

// Owns a list of contours until it is handed over.
struct ContourList {
    std::unique_ptr<STLpIntVector> list;
    ~ContourList()
    {
        if (list)
            list->DeleteAll<STLpIntVector>();
    }
};

std::unique_ptr<STLpIntVector> CopyList(const STLpIntVector* source)
{
    if (!source)
        return nullptr;
    ContourList copy;
    copy.list = std::make_unique<STLpIntVector>(std::max(source->Count(), 1));
    for (int i = 0; i < source->Count(); ++i) {
        const auto* contour = source->GetPtrAt<STLpIntVector>(i);
        auto points = std::make_unique<STLpIntVector>(std::max(contour->Count(), 1));
        for (int j = 0; j < contour->Count(); ++j)
            points->Add(*contour->GetAt(j));
        if (copy.list->Add(points.get()))
            points.release();
    }
    return std::move(copy.list);
}

int16_t ClampToInt16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                   std::numeric_limits<int16_t>::max()));
}

}  // namespace

CPolygroup::CPolygroup() = default;

CPolygroup::CPolygroup(CPerDatabase* database, int capacity) : PPersistent(database), m_iCapacity(capacity) {}

CPolygroup::CPolygroup(const CPolygroup& source)
    : PPolygroup(), PPersistent(source.GetDatabase()), m_bCombiningMark(source.m_bCombiningMark)
{
    CopyBoxFrom(source);
    CopyContoursFrom(source);
}

CPolygroup& CPolygroup::operator=(const CPolygroup& source)
{
    if (&source == this)
        return *this;
    CopyBoxFrom(source);
    m_pDatabase = source.m_pDatabase;
    CopyHeader(source);
    m_pFontPool = source.m_pFontPool;
    m_bModified = source.m_bModified;
    m_bWriteNothing = source.m_bWriteNothing;
    m_bOwnFile = source.m_bOwnFile;
    m_bTrailerInStream = source.m_bTrailerInStream;
    m_iCapacity = source.m_iCapacity;
    m_bCombiningMark = source.m_bCombiningMark;
    CopyContoursFrom(source);
    return *this;
}

CPolygroup::~CPolygroup() { DeleteContours(); }

void CPolygroup::Assign(const PPersistent& source)
{
    if (&source == this)
        return;
    PPersistent::Assign(source);
    const auto* other = dynamic_cast<const CPolygroup*>(&source);
    if (!other)
        return;
    CopyContoursFrom(*other);
    m_iCapacity = other->m_iCapacity;
    CopyBoxFrom(*other);
    m_bCombiningMark = other->m_bCombiningMark;
}

void CPolygroup::CopyContoursFrom(const CPolygroup& source)
{
    auto copy = CopyList(source.m_pContours.get());
    DeleteContours();
    m_pContours = std::move(copy);
    if (m_pContours && m_pContours->Count() > 0)
        m_pContour = m_pContours->GetPtrAt<STLpIntVector>(m_pContours->Count() - 1);
}

void CPolygroup::DeleteContours()
{
    if (m_pContours)
        m_pContours->DeleteAll<STLpIntVector>();
    m_pContours.reset();
    m_pContour = nullptr;
}

std::unique_ptr<PPolygroup> CPolygroup::CopyByKind() const
{
    auto copy = std::make_unique<CPolygroup>();
    *copy = *this;
    return copy;
}

std::unique_ptr<PPolygroup> CPolygroup::NewOfKind() const { return std::make_unique<CPolygroup>(); }

bool CPolygroup::IsEmpty() const { return !m_pContours || m_pContours->Count() == 0; }

const STLpIntVector* CPolygroup::GetContour(int i) const
{
    if (!m_pContours || i < 0 || i >= m_pContours->Count())
        return nullptr;
    return m_pContours->GetPtrAt<STLpIntVector>(i);
}

void CPolygroup::BeginContour(int x, int y, int capacity)
{
    if (!m_pContours)
        m_pContours = std::make_unique<STLpIntVector>(std::max(m_iCapacity, 1));
    auto contour = std::make_unique<STLpIntVector>(std::max(capacity, 1));
    if (!contour->Add(Pack(x, y)) || !m_pContours->Add(contour.get()))
        return;
    m_pContour = contour.release();
}

int CPolygroup::AddPoint(int x, int y)
{
    if (!m_pContours || !m_pContour)
        return 0;
    return m_pContour->Add(Pack(x, y));
}

void CPolygroup::Store(COStream& os)
{
    const int count = GetContourCount();
    WriteBigEndian(os, count);
    for (int i = 0; i < count; ++i) {
        const auto* contour = m_pContours->GetPtrAt<STLpIntVector>(i);
        WriteBigEndian(os, contour->Count());
        for (int j = 0; j < contour->Count(); ++j)
            WriteBigEndian(os, static_cast<int32_t>(*contour->GetAt(j)));
    }
}

void CPolygroup::Restore(CIStream& is)
{
    int32_t count = 0;
    if (!ReadBigEndian(is, count) || count < 0) {
        is.setstate(CIStream::badbit);
        return;
    }
    ContourList read;
    STLpIntVector* current = nullptr;
    if (count > 0) {
        read.list = std::make_unique<STLpIntVector>(Reserve(count));
        for (int32_t c = 0; c < count; ++c) {
            int32_t points = 0;
            if (!ReadBigEndian(is, points) || points < 0) {
                is.setstate(CIStream::badbit);
                return;
            }
            auto contour = std::make_unique<STLpIntVector>(Reserve(points));
            for (int32_t p = 0; p < points; ++p) {
                int32_t word = 0;
                if (!ReadBigEndian(is, word) || !contour->Add(word)) {
                    is.setstate(CIStream::badbit);
                    return;
                }
            }
            if (!read.list->Add(contour.get())) {
                is.setstate(CIStream::badbit);
                return;
            }
            current = contour.release();
        }
    }
    DeleteContours();
    m_pContours = std::move(read.list);
    m_pContour = current;
}

void CPolygroup::Draw(PDC* device, const CTransMatrix* transform, float, ParamRef, ParamRef)
{
    if (!device || !m_pContours)
        return;
    const CTransMatrix identity;
    const CTransMatrix& t = transform ? *transform : identity;
    for (int i = 0; i < m_pContours->Count(); ++i) {
        const auto* contour = m_pContours->GetPtrAt<STLpIntVector>(i);
        const int n = contour->Count();
        for (int j = 0; j < n; ++j) {
            const intptr_t word = *contour->GetAt(j);
            CPointF p{static_cast<float>(UnpackX(word)), static_cast<float>(UnpackY(word))};
            t.Transform(p);
            const int32_t x = qx::devices::TruncToInt32(p.x);
            const int32_t y = qx::devices::TruncToInt32(p.y);
            if (j == 0)
                device->MoveTo(x, y, n);
            else
                device->LineTo(x, y);
        }
    }
}

void CPolygroup::GetBoundingBox(int32_t& xMin, int32_t& xMax, int32_t& yMin, int32_t& yMax, bool wantX,
                                bool wantY) const
{
    if ((!wantX && !wantY) || !m_pContours)
        return;
    if (wantX)
        xMin = xMax = 0;
    if (wantY)
        yMin = yMax = 0;
    bool first = true;
    for (int i = 0; i < m_pContours->Count(); ++i) {
        const auto* contour = m_pContours->GetPtrAt<STLpIntVector>(i);
        for (int j = 0; j < contour->Count(); ++j) {
            const intptr_t word = *contour->GetAt(j);
            const int32_t x = UnpackX(word);
            const int32_t y = UnpackY(word);
            if (wantX) {
                xMin = first ? x : std::min(xMin, x);
                xMax = first ? x : std::max(xMax, x);
            }
            if (wantY) {
                yMin = first ? y : std::min(yMin, y);
                yMax = first ? y : std::max(yMax, y);
            }
            first = false;
        }
    }
}

void CPolygroup::GetXExtent(int32_t& xMin, int32_t& xMax) const
{
    int32_t unused = 0;
    GetBoundingBox(xMin, xMax, unused, unused, true, false);
}

void CPolygroup::GetYExtent(int32_t& yMin, int32_t& yMax) const
{
    int32_t unused = 0;
    GetBoundingBox(unused, unused, yMin, yMax, false, true);
}

void CPolygroup::Centre(uint16_t& width, uint16_t& height)
{
    if (!m_pContours)
        return;
    int32_t xMin = 32767, yMin = 32767, xMax = -32768, yMax = -32768;
    bool any = false;
    for (int i = 0; i < m_pContours->Count(); ++i) {
        const auto* contour = m_pContours->GetPtrAt<STLpIntVector>(i);
        for (int j = 0; j < contour->Count(); ++j) {
            const intptr_t word = *contour->GetAt(j);
            xMin = std::min<int32_t>(xMin, UnpackX(word));
            xMax = std::max<int32_t>(xMax, UnpackX(word));
            yMin = std::min<int32_t>(yMin, UnpackY(word));
            yMax = std::max<int32_t>(yMax, UnpackY(word));
            any = true;
        }
    }
    if (!any) {
        // An empty list, or only contours without points: nothing to centre.
        DeleteContours();
        width = height = 0;
        return;
    }
    const uint16_t w = static_cast<uint16_t>(xMax - xMin);
    const uint16_t h = static_cast<uint16_t>(yMax - yMin);
    const int32_t dx = -xMin - w / 2;
    const int32_t dy = -yMin - h / 2;

    ContourList centred;
    centred.list = std::make_unique<STLpIntVector>(std::max(m_pContours->Count(), 1));
    STLpIntVector* current = nullptr;
    for (int i = 0; i < m_pContours->Count(); ++i) {
        const auto* contour = m_pContours->GetPtrAt<STLpIntVector>(i);
        if (contour->Count() == 0)
            continue;
        auto moved = std::make_unique<STLpIntVector>(contour->Count());
        for (int j = 0; j < contour->Count(); ++j) {
            const intptr_t word = *contour->GetAt(j);
            moved->Add(Pack(ClampToInt16(UnpackX(word) + dx), ClampToInt16(UnpackY(word) + dy)));
        }
        if (centred.list->Add(moved.get()))
            current = moved.release();
    }
    DeleteContours();
    m_pContours = std::move(centred.list);
    m_pContour = current;

    width = w;
    height = h;
    SetRefPoint(static_cast<int16_t>(-(w / 2)), static_cast<int16_t>(-(h / 2)));
    SetWidth(w);
    SetHeight(h);
}

int CPolygroup::ReadMcl(CIStream& is)
{
    DeleteContours();
    m_pContours = std::make_unique<STLpIntVector>(std::max(m_iCapacity, 1));
    if (is.AtEnd())
        return 0;
    int16_t x = 0, y = 0;
    bool moved = false, drawn = false;
    int result = 0;
    for (;;) {
        result = x;
        const int type = is.ReadChar();
        if (type < 1 || type > 5)
            return result;
        unsigned char data[4];
        if (!is.ReadBytes(reinterpret_cast<char*>(data), 4))
            return -1;  // a record cut short: the data is not MCL
        if (!drawn)
            result = -1;
        const auto dx = static_cast<int16_t>(data[0] | (data[1] << 8));
        const auto dy = static_cast<int16_t>(data[2] | (data[3] << 8));
        switch (type) {
        case 1:
            x = dx, y = dy, moved = true;
            break;
        case 2:
            x = static_cast<int16_t>(x + dx), y = static_cast<int16_t>(y + dy), moved = true;
            break;
        case 3:
        case 4: {
            // A draw before any move starts at the pen's position too.
            if (moved || !m_pContour)
                BeginContour(x, y);
            const int16_t nx = type == 3 ? dx : static_cast<int16_t>(x + dx);
            const int16_t ny = type == 3 ? dy : static_cast<int16_t>(y + dy);
            const bool changed = nx != x || ny != y;
            x = nx, y = ny;
            if (changed)
                AddPoint(x, y);
            moved = false;
            drawn = true;
            break;
        }
        default:
            break;
        }
        if (is.AtEnd())
            return result;
    }
}

namespace {

// Output pass of the HP-GL reader: points scaled and cut to 16 bits.
class ScaledContours : public qx::HpglSink {
public:
    ScaledContours(CPolygroup& target, double scale) : m_target(target), m_scale(scale) {}
    void BeginContour(double x, double y) override { m_target.BeginContour(Cut(x), Cut(y)); }
    void AddPoint(double x, double y) override { m_target.AddPoint(Cut(x), Cut(y)); }

private:
    int Cut(double v) const { return ClampToInt16(qx::devices::TruncToInt32(v * m_scale)); }

    CPolygroup& m_target;
    double m_scale;
};

}  // namespace

int CPolygroup::ReadHpgl(CIStream& is)
{
    std::string text;
    char block[4096];
    for (;;) {
        const uint64_t before = is.GetOffset();
        is.ReadBytes(block, sizeof block);
        const auto got = static_cast<std::size_t>(is.GetOffset() - before);
        text.append(block, got);
        if (got < sizeof block || is.bad())
            break;
    }
    is.clear(is.rdstate() & CIStream::badbit);
    return ReadHpgl(text);
}

int CPolygroup::ReadHpgl(std::string_view text)
{
    DeleteContours();
    const double largest = qx::HpglReader::Pass(text, nullptr);
    const double scale = largest >= qx::HpglReader::kEpsilon ? 32767.0 / largest : 1.0;
    ScaledContours sink(*this, scale);
    qx::HpglReader::Pass(text, &sink);
    return 0;
}

namespace {
std::unique_ptr<PPersistent> MakePolygroup(CPerDatabase* database)
{
    return std::make_unique<CPolygroup>(database, CPolygroup::kFactoryCapacity);
}

[[maybe_unused]] const char* const g_registered = PPersistent::RegisterClass(CPolygroup::kClassName, &MakePolygroup);
}  // namespace

void qx::RegisterPolygroupClass() { PPersistent::RegisterClass(CPolygroup::kClassName, &MakePolygroup); }
