#include "core/barcode/CBarcodePath.h"

#include "core/barcode/linear/CBC128.h"
#include "core/barcode/linear/CPZN.h"
#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSLimited.h"
#include "core/barcode/CBarcode.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/FieldList.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
void DeleteItemOf(PPath* record)
{
    // An owning record deletes its item itself.
    if (record == nullptr || record->OwnsItem())
        return;
    PPolygroup* item = record->GetItem();
    record->SetItem(nullptr);
    delete item;
}
}  // namespace

CBarcodePath::CBarcodePath() = default;

CBarcodePath::CBarcodePath(float height, const CTransMatrix& transform, CPointF position, float scaleValue,
                           std::unique_ptr<CBarcode> barcode, std::unique_ptr<PDrawingPath> textPath)
    : PDrawingPath(height, 0.0f, 0, transform),
      m_Position(position),
      m_fScaleValue(scaleValue),
      m_pBarcode(std::move(barcode)),
      m_pTextPath(std::move(textPath))
{
    HandTextPathToBarcode();
}

// Shares every field; Clone gives the copy its own text path, barcode and lists.
CBarcodePath::CBarcodePath(const CBarcodePath& source)
    : PDrawingPath(source),
      m_bDirty(source.m_bDirty),
      m_bIsCopy(source.m_bIsCopy),
      m_Position(source.m_Position),
      m_fScaleValue(source.m_fScaleValue),
      m_iGroupStart(source.m_iGroupStart),
      m_Dynamics(source.m_Dynamics)
{
}

CBarcodePath::~CBarcodePath()
{
    DropTextPath();
    m_pCombined.reset();
    DropBarcode();
}

void CBarcodePath::DropTextPath()
{
    // The text path shares the own records; they are not its to delete.
    if (m_pTextPath)
        m_pTextPath->SetPaths(nullptr);
    m_pTextPath.reset();
}

void CBarcodePath::DropBarcode()
{
    if (m_pBarcode) {
        if (const STLpIntVector* records = m_pBarcode->GetPaths()) {
            // Digit-text records of a symbology with printed digits sit in the same
            // list; their items are glyphs the font owns, so only bar items go.
            const STLpIntVector* bars = m_pBarcode->GetSegments();
            for (int i = m_iHandedSegments; i < records->Count(); ++i) {
                PPath* record = records->GetPtrAt<PPath>(i);
                bool isBar = false;
                for (int j = 0; bars != nullptr && j < bars->Count() && !isBar; ++j)
                    isBar = bars->GetPtrAt<PPath>(j) == record;
                if (isBar)
                    DeleteItemOf(record);
                delete record;
            }
        }
        m_pBarcode.reset();
    }
    m_iHandedSegments = 0;
    m_bHandedOut = false;
}

void CBarcodePath::HandTextPathToBarcode()
{
    if (m_pBarcode && m_pTextPath) {
        if (auto* line = dynamic_cast<CLinePath*>(m_pTextPath.get()))
            m_pBarcode->SetTextPath(line);
    }
}

std::unique_ptr<PDrawingPath> CBarcodePath::Clone() const
{
    std::unique_ptr<CBarcodePath> clone(new CBarcodePath(*this));
    if (m_pTextPath)
        clone->m_pTextPath = m_pTextPath->Clone();
    if (const STLpIntVector* own = GetOwnPaths())
        clone->PDrawingPath::SetPaths(std::make_unique<STLpIntVector>(*own));
    // The barcode's clone generates records of its own, which the clone keeps.
    if (m_pBarcode)
        clone->m_pBarcode = m_pBarcode->Clone();
    clone->HandTextPathToBarcode();
    clone->BuildCombinedList();
    return clone;
}

std::unique_ptr<PDrawingPath> CBarcodePath::CopyByKind() const
{
    auto copy = std::make_unique<CBarcodePath>();
    copy->Copy(*this);
    return copy;
}

void CBarcodePath::Copy(const CBarcodePath& source)
{
    m_bIsCopy = true;
    if (&source == this)
        return;
    // What this path held goes first: its text path shares the old records.
    DropTextPath();
    m_pCombined.reset();
    DropBarcode();
    Assign(source);
    m_bDirty = source.m_bDirty;
    m_Position = source.m_Position;
    m_fScaleValue = source.m_fScaleValue;
    m_iGroupStart = source.m_iGroupStart;
    // The new barcode has no segments yet; those it generates are this path's.
    if (source.m_pBarcode)
        m_pBarcode = source.m_pBarcode->CopyByClass();
    if (source.m_pTextPath)
        m_pTextPath = source.m_pTextPath->CopyByKind();
    HandTextPathToBarcode();
}

void CBarcodePath::SetBarcode(std::unique_ptr<CBarcode> barcode)
{
    DropBarcode();
    m_pBarcode = std::move(barcode);
    HandTextPathToBarcode();
}

void CBarcodePath::SetTextPath(std::unique_ptr<PDrawingPath> path)
{
    if (m_pBarcode)
        m_pBarcode->SetTextPath(nullptr);
    DropTextPath();
    m_pTextPath = std::move(path);
    HandTextPathToBarcode();
}

PDynamic* CBarcodePath::GetDynamic(int i) const
{
    return qx::FieldAt(m_Dynamics, i);
}

void CBarcodePath::AddDynamic(PDynamic* field)
{
    qx::AddField(m_Dynamics, field);
}

void CBarcodePath::ReplaceDynamic(PDynamic* oldField, PDynamic* newField)
{
    qx::ReplaceField(m_Dynamics, oldField, newField);
}

bool CBarcodePath::StoreDynamic(PDynamic* field)
{
    // A field whose index is not in the list is appended, never written over
    // another field's entry.
    const int index = field->GetIndex();
    if (index < 0 || index >= m_Dynamics.Count()) {
        AddDynamic(field);
        return true;
    }
    if (GetDynamic(index) == field)
        return false;
    *m_Dynamics.GetAt(index) = reinterpret_cast<intptr_t>(field);
    return true;
}

void CBarcodePath::CopyBarcodePaths()
{
    BuildCombinedList();
    // Handed even without own records: the template files them all.
    if (m_pBarcode && m_pBarcode->GetPaths())
        m_iHandedSegments = m_pBarcode->GetPaths()->Count();
    m_bHandedOut = true;
}

void CBarcodePath::AdoptNewRecords(std::vector<std::unique_ptr<PPath>>& holder)
{
    const STLpIntVector* records = m_pBarcode && m_bHandedOut ? m_pBarcode->GetPaths() : nullptr;
    const int count = records != nullptr ? records->Count() : 0;
    if (count <= m_iHandedSegments)
        return;
    // The new records follow the code's last one the holder has (its text's last glyph when
    // the code had none yet), and are labelled as it is.
    PPath* anchor = m_iHandedSegments > 0 ? records->GetPtrAt<PPath>(m_iHandedSegments - 1) : nullptr;
    if (anchor == nullptr && GetOwnPaths() != nullptr && GetOwnPaths()->Count() > 0)
        anchor = GetOwnPaths()->GetPtrAt<PPath>(GetOwnPaths()->Count() - 1);
    auto at = holder.end();
    if (anchor != nullptr) {
        const auto found = std::find_if(holder.rbegin(), holder.rend(),
                                        [anchor](const std::unique_ptr<PPath>& held) { return held.get() == anchor; });
        if (found != holder.rend())
            at = found.base();
    }
    // Room first: once a record is the holder's, nothing may fail before it is listed.
    const std::size_t offset = static_cast<std::size_t>(at - holder.begin());
    holder.reserve(holder.size() + static_cast<std::size_t>(count - m_iHandedSegments));
    at = holder.begin() + static_cast<std::ptrdiff_t>(offset);
    for (int i = m_iHandedSegments; i < count; ++i) {
        PPath* record = records->GetPtrAt<PPath>(i);
        if (record == nullptr)
            continue;
        if (anchor != nullptr) {
            record->SetCellIndex(anchor->GetCellIndex());
            record->SetCellCounter(anchor->GetCellCounter());
            record->SetComponentName(anchor->GetComponentName());
            record->SetZOffset(anchor->GetZOffset());
            record->SetOuterTransform(anchor->GetOuterTransform());
        }
        at = holder.emplace(at, record) + 1;
    }
    m_iHandedSegments = count;
    BuildCombinedList();
}

void CBarcodePath::BuildCombinedList()
{
    m_pCombined.reset();
    const STLpIntVector* own = GetOwnPaths();
    if (own == nullptr)
        return;
    const STLpIntVector* segments = m_pBarcode ? m_pBarcode->GetPaths() : nullptr;
    // Made to its size: a list per barcode, kept as long as the template.
    const int size = own->Count() + (segments != nullptr ? segments->Count() : 0);
    m_pCombined = std::make_unique<STLpIntVector>(std::max(size, 1));
    for (int i = 0; i < own->Count(); ++i)
        m_pCombined->Add(*own->GetAt(i));
    for (int i = 0; segments != nullptr && i < segments->Count(); ++i)
        m_pCombined->Add(*segments->GetAt(i));
}

void CBarcodePath::DetachItems()
{
    if (!m_pBarcode)
        return;
    // Only bar items: printed-digit records hold the font's glyphs.
    if (const STLpIntVector* segments = m_pBarcode->GetSegments()) {
        for (int i = 0; i < segments->Count(); ++i)
            DeleteItemOf(segments->GetPtrAt<PPath>(i));
    }
}

void CBarcodePath::ReleaseItems()
{
    std::vector<PPath*> records;
    if (m_pBarcode) {
        if (const STLpIntVector* segments = m_pBarcode->GetPaths()) {
            for (int i = 0; i < segments->Count(); ++i)
                records.push_back(segments->GetPtrAt<PPath>(i));
        }
        // Drops the items and the list object; the records follow below.
        m_pBarcode->ReleasePaths();
    }
    m_iHandedSegments = 0;
    m_bHandedOut = false;
    if (m_pCombined) {
        for (int i = 0; i < m_pCombined->Count(); ++i)
            records.push_back(m_pCombined->GetPtrAt<PPath>(i));
        m_pCombined.reset();
    }
    // Own records may be owned by this path's copies: the base deletes them.
    std::vector<PPath*> own;
    if (const STLpIntVector* list = GetOwnPaths()) {
        for (int i = 0; i < list->Count(); ++i)
            own.push_back(list->GetPtrAt<PPath>(i));
    }
    if (m_pTextPath)
        m_pTextPath->SetPaths(nullptr);
    DeletePaths();
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (PPath* record : records) {
        if (record != nullptr && std::find(own.begin(), own.end(), record) == own.end())
            delete record;
    }
}

void CBarcodePath::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    const int m = GetRecordCount();
    m_pCombined = std::move(list);
    // The records handed in belong to whoever handed them.
    auto own = std::make_unique<STLpIntVector>(std::max(m, 1));
    int next = 0;
    for (; m_pCombined && next < m && next < m_pCombined->Count(); ++next)
        own->Add(*m_pCombined->GetAt(next));
    if (m_pBarcode && m_pBarcode->GetPaths()) {
        std::vector<PPath*> old;
        const STLpIntVector& segments = *m_pBarcode->GetPaths();
        for (int i = 0; i < segments.Count(); ++i)
            old.push_back(segments.GetPtrAt<PPath>(i));
        const int c = static_cast<int>(old.size());
        auto given = std::make_unique<STLpIntVector>(std::max(c, 1));
        for (int i = 0; m_pCombined && i < c && next < m_pCombined->Count(); ++i, ++next) {
            PPath* record = m_pCombined->GetPtrAt<PPath>(next);
            // The new segments start empty (the barcode's own items go below).
            if (record != nullptr && std::find(old.begin(), old.end(), record) == old.end())
                record->SetItem(nullptr);
            given->Add(record);
        }
        // The barcode drops its items and its list; then the records this path
        // kept go, and the given ones become the barcode's.
        m_pBarcode->ReleasePaths();
        for (int i = m_iHandedSegments; i < c; ++i) {
            // A record the caller lists is the caller's now.
            bool listed = false;
            for (int j = 0; m_pCombined && j < m_pCombined->Count() && !listed; ++j)
                listed = m_pCombined->GetPtrAt<PPath>(j) == old[i];
            if (!listed)
                delete old[i];
        }
        m_iHandedSegments = given->Count();
        m_pBarcode->SetPaths(std::move(given));
    }
    m_bHandedOut = true;
    if (m_pTextPath)
        m_pTextPath->SetPaths(std::make_unique<STLpIntVector>(*own));
    PDrawingPath::SetPaths(std::move(own));
}

void CBarcodePath::AddPath(PPath* record)
{
    PDrawingPath::AddPath(record);
    if (m_bIsCopy)
        AdoptRecord(record);
    if (m_pTextPath)
        m_pTextPath->AddPath(record);
}

void CBarcodePath::SetTextItem(ParamRef parameter)
{
    if (m_pBarcode)
        m_pBarcode->SetParameter(parameter);
}

bool CBarcodePath::SetOwnerObject(const CParameterSet* owner)
{
    if (!m_pBarcode)
        return false;
    const bool changed = m_pBarcode->SetOwnerObject(owner);
    if (changed)
        m_bDirty = true;
    return changed;
}

bool CBarcodePath::IsValid() const
{
    return !m_pBarcode || m_pBarcode->CheckData(true);
}

int CBarcodePath::GetPositionCount(int n) const
{
    if (const auto* code128 = dynamic_cast<const CBC128*>(m_pBarcode.get())) {
        if (code128->IsGS1())
            return 2 * n;
    }
    // Room for the PZN text's prefix before the first text is laid out.
    if (dynamic_cast<const CPZN*>(m_pBarcode.get()) != nullptr && m_pTextPath && m_pTextPath->GetRecordCount() == 0)
        return n + CPZN::kPrefixLength;
    return n;
}

void CBarcodePath::Update(int type, float advance, PDynamic* field)
{
    AttachDynamic(type, advance, field, 1);
}

int CBarcodePath::AttachDynamic(int type, float advance, PDynamic* field, int mode)
{
    if (GetOwnPaths() == nullptr || !m_pBarcode)
        return 0;
    if (field != nullptr && StoreDynamic(field))
        m_bDirty = true;
    switch (type) {
    case 0:
        m_bDirty = true;
        break;
    case 1:
        m_bDirty = true;
        [[fallthrough]];
    case 2:
        if (m_bDirty) {
            Regenerate(mode);
            if (m_pTextPath && m_pTextPath->GetPathKind() == qx::PathKind::Line) {
                // The barcode's width less one quiet zone, in mm.
                m_pTextPath->SetWidthLimit(m_EndPoint.x - m_Position.x -
                                           m_pBarcode->GetQuietZoneWidth() / 1000.0f);
            }
            m_bDirty = false;
        }
        break;
    default:
        break;
    }
    if (!m_pTextPath)
        return 0;
    m_pTextPath->Update(type, advance, nullptr);
    return 1;
}

void CBarcodePath::Regenerate(int mode)
{
    const int n = m_Dynamics.Count();
    int start = 0;
    if (mode == 1)
        m_iGroupStart = n;
    else if (mode == 2)
        start = std::min(m_iGroupStart, n);

    struct Part {
        const char* text;
        int size;
        bool composite;
    };
    std::vector<Part> parts;
    int total = 0;
    int reservation = 0;
    for (int i = start; i < n; ++i) {
        PDynamic* field = GetDynamic(i);
        if (field == nullptr)
            continue;
        const char* text = field->GetDisplayText();
        int size = 0;
        if (dynamic_cast<CPrompt*>(field) != nullptr && text != nullptr) {
            size = static_cast<int>(std::strlen(text));
            reservation += field->GetStoreSize();
        } else {
            size = std::max(field->GetLength(), 0);
            reservation += size;
        }
        parts.push_back({text, size, field->GetOption()});
        total += size;
    }

    std::vector<char> main(static_cast<std::size_t>(total) + 1, '\0');
    std::vector<char> composite(static_cast<std::size_t>(total) + 1, '\0');
    int mainLength = 0;
    int compositeLength = 0;
    for (const Part& part : parts) {
        std::vector<char>& buffer = part.composite ? composite : main;
        int& at = part.composite ? compositeLength : mainLength;
        if (part.text != nullptr) {
            // Never more than the field's size, whatever its text says. The next field follows
            // what this one shows: a date's size is its 24-character offset value and a shift's
            // its longest text, and the zeros of a gap would end the code's data there.
            const std::size_t n = std::min(std::strlen(part.text), static_cast<std::size_t>(part.size));
            std::memcpy(buffer.data() + at, part.text, n);
            at += static_cast<int>(n);
        }
    }

    m_pBarcode->ReserveSegments(reservation);
    // The main data is what the main fields wrote, without room for the
    // composite part.
    if (mainLength > 0)
        m_pBarcode->SetData(main.data(), mainLength);
    // Only the symbols that draw a composite component take its text.
    const bool takesComposite = dynamic_cast<CRSS14Stacked*>(m_pBarcode.get()) != nullptr ||
                                dynamic_cast<CRSSLimited*>(m_pBarcode.get()) != nullptr;
    if (takesComposite && compositeLength > 0 && composite[0] != '\0')
        m_pBarcode->SetCompositeData(composite.data());

    STLpIntVector* textRecords = m_pTextPath ? m_pTextPath->GetPaths() : nullptr;
    if (n > 0 && textRecords != nullptr && textRecords->Count() > 0) {
        if (PDynamic* first = GetDynamic(0)) {
            float width = 0.0f;
            first->LayoutGlyphs(textRecords, m_pBarcode->GetData(), textRecords->Count(), -1, &width);
        }
    }
    if (!m_pTextPath) {
        if (const STLpIntVector* own = GetOwnPaths()) {
            for (int i = 0; i < own->Count(); ++i) {
                if (PPath* record = own->GetPtrAt<PPath>(i))
                    record->SetItem(nullptr);
            }
        }
    }

    // Placement: d mm per normalised unit, lower-left corner on the position.
    int frameX = 0;
    int frameY = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    m_pBarcode->GetFrame(frameX, frameY, frameWidth, frameHeight);
    if (frameHeight <= 0)
        return;
    const float d = m_fHeight / static_cast<float>(frameHeight);
    CTransMatrix placement = m_Transform;
    placement.Scale(d, d);
    CPointF corner(static_cast<float>(frameX), static_cast<float>(frameY));
    placement.Transform(corner);
    CPointF position = m_Position;
    m_Transform.Transform(position);
    placement.TranslateBy(position - corner);
    m_pBarcode->SetMatrix(placement);
    m_EndPoint.Set(m_Position.x + static_cast<float>(frameWidth) * d, m_Position.y);
}
