/*
 * Gathers the texts of the fields in m_Dynamics into the data of a matrix code and positions the
 * record that draws it. SetPaths binds the code from record 0 and passes the later records to the
 * linked path, if there is one. Update picks by mode whether Rebuild runs, and the linked path is
 * updated after it because its width limit comes from the end point Rebuild sets. Update does
 * nothing until there are both a record and a code.
 */
#include "core/barcode/matrix/CIDMatrixPath.h"

#include "core/barcode/matrix/CIDMatrix.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/fields/FieldList.h"

namespace {
// Value of an upper-case hexadecimal digit; anything else counts as 0.
int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}
}  // namespace

CIDMatrixPath::CIDMatrixPath() = default;

CIDMatrixPath::CIDMatrixPath(float height, const CTransMatrix& transform, CPointF position, float scaleX,
                             CIDMatrix* code, std::unique_ptr<PDrawingPath> linkedPath)
    : PDrawingPath(height, 0.0f, 0, transform),
      m_Position(position),
      m_fScaleX(scaleX),
      m_pCode(code),
      m_pLinkedPath(std::move(linkedPath))
{
}

// The linked path stays null here, since a unique_ptr cannot be copied; Clone fills it in. The
// code pointer is shared with the source.
CIDMatrixPath::CIDMatrixPath(const CIDMatrixPath& source)
    : PDrawingPath(source),
      m_bChanged(source.m_bChanged),
      m_Position(source.m_Position),
      m_fScaleX(source.m_fScaleX),
      m_pCode(source.m_pCode),
      m_Dynamics(source.m_Dynamics)
{
}

CIDMatrixPath::~CIDMatrixPath() = default;

std::unique_ptr<PDrawingPath> CIDMatrixPath::Clone() const
{
    std::unique_ptr<CIDMatrixPath> clone(new CIDMatrixPath(*this));
    // Must come before SetPaths, which hands the records after the first only to a linked path
    // that already exists.
    if (m_pLinkedPath)
        clone->m_pLinkedPath = m_pLinkedPath->Clone();
    if (const STLpIntVector* records = GetPaths())
        clone->SetPaths(std::make_unique<STLpIntVector>(*records));
    return clone;
}

std::unique_ptr<PDrawingPath> CIDMatrixPath::CopyByKind() const
{
    auto copy = std::make_unique<CIDMatrixPath>();
    copy->Copy(*this);
    return copy;
}

void CIDMatrixPath::Copy(const CIDMatrixPath& source)
{
    // Copying onto itself would destroy the linked path before it could be copied.
    if (&source == this)
        return;
    Assign(source);
    m_bChanged = source.m_bChanged;
    m_Position = source.m_Position;
    m_fScaleX = source.m_fScaleX;
    // The old text path goes first, so that the new records are not handed to it.
    m_pLinkedPath.reset();
    // SetPaths also rebinds m_pCode when the first copied record holds a CIDMatrix. m_Dynamics is
    // left as it was.
    if (const STLpIntVector* records = source.GetPaths())
        SetPaths(MakeOwnedCopies(*records));
    if (source.m_pLinkedPath)
        m_pLinkedPath = source.m_pLinkedPath->CopyByKind();
}

void CIDMatrixPath::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    PDrawingPath::SetPaths(std::move(list));
    const STLpIntVector* records = GetPaths();
    if (records == nullptr || records->Count() == 0)
        return;
    if (const PPath* first = records->GetPtrAt<PPath>(0)) {
        // An item of another type, or none, leaves the earlier m_pCode in place.
        if (auto* code = dynamic_cast<CIDMatrix*>(first->GetItem()))
            m_pCode = code;
    }
    if (m_pLinkedPath) {
        auto text = std::make_unique<STLpIntVector>(records->Count());
        // Starts at 1 because record 0 draws the code: of three records, the linked path gets the
        // last two.
        for (int i = 1; i < records->Count(); ++i)
            text->Add(*records->GetAt(i));
        m_pLinkedPath->SetPaths(std::move(text));
    }
}

void CIDMatrixPath::AddPath(PPath* record)
{
    // Read before the base call, which may set up the list. A record that arrives while there is
    // no list is the code's own and is not passed to the linked path.
    const bool hadList = GetPaths() != nullptr;
    PDrawingPath::AddPath(record);
    if (hadList && m_pLinkedPath)
        m_pLinkedPath->AddPath(record);
}

bool CIDMatrixPath::IsValid() const
{
    // No field is read here, so texts changed since the last Rebuild do not count yet.
    return m_pCode == nullptr || m_pCode->Encode(1) != 0;
}

PDynamic* CIDMatrixPath::GetDynamic(int i) const
{
    return qx::FieldAt(m_Dynamics, i);
}

void CIDMatrixPath::AddDynamic(PDynamic* field)
{
    qx::AddField(m_Dynamics, field);
}

void CIDMatrixPath::ReplaceDynamic(PDynamic* oldField, PDynamic* newField)
{
    qx::ReplaceField(m_Dynamics, oldField, newField);
}

void CIDMatrixPath::SetLinkedPath(std::unique_ptr<PDrawingPath> path)
{
    // Records already in the list are not handed to the new path; only a later SetPaths does that.
    m_pLinkedPath = std::move(path);
}

void CIDMatrixPath::Update(int mode, float value, PDynamic* field)
{
    // Rebuild uses the code and the record list without testing them, so this guard must stay
    // ahead of it.
    if (GetRecordCount() == 0 || m_pCode == nullptr)
        return;
    if (field != nullptr) {
        // A field whose index is not in the list is appended (and re-indexed),
        // never written over another field's entry.
        const int index = field->GetIndex();
        if (index < 0 || index >= m_Dynamics.Count()) {
            AddDynamic(field);
            m_bChanged = true;
        } else if (GetDynamic(index) != field) {
            *m_Dynamics.GetAt(index) = reinterpret_cast<intptr_t>(field);
            m_bChanged = true;
        }
    }
    // Mode 0 only marks the path changed, 1 always rebuilds, and 2 rebuilds if it is marked. After
    // Update(0), the first Update(2) rebuilds and clears the mark, so a second one does not.
    bool rebuild = false;
    if (mode == 0) {
        m_bChanged = true;
    } else if (mode == 1) {
        m_bChanged = true;
        rebuild = true;
    } else if (mode == 2) {
        rebuild = m_bChanged;
    }
    if (rebuild) {
        Rebuild();
        // The difference is the code's width. It is valid only after Rebuild and must be set
        // before the linked path updates below.
        if (m_pLinkedPath && m_pLinkedPath->GetPathKind() == qx::PathKind::Line)
            m_pLinkedPath->SetWidthLimit(m_EndPoint.x - m_Position.x);
    }
    if (m_pLinkedPath)
        m_pLinkedPath->Update(mode, value, nullptr);
    if (rebuild)
        m_bChanged = false;
}

void CIDMatrixPath::AppendHexText(std::vector<int32_t>& data, const char* text)
{
    if (text == nullptr)
        return;
    for (const char* p = text; *p != '\0'; p += 2) {
        const int32_t high = HexDigit(p[0]);
        const int32_t low = HexDigit(p[1]);  // the terminating zero for an odd last digit
        data.push_back(high * 16 + low);
        // Stepping on by two would jump over the terminator. "1A2" gives 26, then 2 * 16 = 32, and
        // stops here.
        if (p[1] == '\0')
            break;
    }
}

void CIDMatrixPath::AppendText(std::vector<int32_t>& data, const char* text)
{
    if (text == nullptr)
        return;
    // The casts give the same result whether char is signed or not: byte 233 becomes -23.
    for (const char* p = text; *p != '\0'; ++p)
        data.push_back(static_cast<int8_t>(static_cast<unsigned char>(*p)));
}

void CIDMatrixPath::Rebuild()
{
    std::vector<int32_t> data;
    bool binary = false;
    for (int i = 0; i < m_Dynamics.Count(); ++i) {
        PDynamic* field = m_Dynamics.GetPtrAt<PDynamic>(i);
        if (field == nullptr)
            continue;
        field->Update(3);
        const char* text = field->GetTrimmedText();
        if (field->IsBinaryPrompt()) {
            AppendHexText(data, text);
            // One binary field makes the whole code binary, even if other fields add plain text.
            binary = true;
        } else {
            AppendText(data, text);
        }
    }
    m_pCode->SetBinary(binary);
    m_pCode->SetData(std::move(data));

    const STLpIntVector* records = GetPaths();
    PPath* codeRecord = records->GetPtrAt<PPath>(0);
    // Without a linked path nothing here lays out the later records, so their items are cleared.
    if (!m_pLinkedPath) {
        for (int i = 1; i < records->Count(); ++i) {
            if (PPath* record = records->GetPtrAt<PPath>(i))
                record->SetItem(nullptr);
        }
    }

    // Place the code so that its reference point lands on the position: the
    // path transform, moved by its linear part applied to position - reference.
    CTransMatrix placement = m_Transform;
    // Read after SetData, so that the reference point belongs to the new data. With a11 = a22 = 2,
    // no shear, position (10, 5) and reference (4, 5), the shift is (12, 0).
    const float dx = m_Position.x - static_cast<float>(m_pCode->GetRefX());
    const float dy = m_Position.y - static_cast<float>(m_pCode->GetRefY());
    placement.Translate(m_Transform.a11 * dx + m_Transform.a12 * dy, m_Transform.a21 * dx + m_Transform.a22 * dy);
    if (codeRecord != nullptr) {
        codeRecord->SetChanged(true);
        codeRecord->SetMatrix(placement, true);
    }
    m_EndPoint.Set(m_Position.x + static_cast<float>(m_pCode->GetWidth()), m_Position.y);
}
