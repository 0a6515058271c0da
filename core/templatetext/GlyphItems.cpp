// The open drawing path of the reader: joining items to it, closing it, text
// blocks (BEG_TEXTCOMP) and glyph items of the current font.
#include "core/templatetext/CParser.h"

#include "core/barcode/CBarcode.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CCirclePath.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/Bidi.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <new>

namespace {

// A line's fields list their records a second time, each a run of the line's
// records: after the line is closed every such list becomes a view of the
// line's block (a large template has a line for every line of text). The
// line's fields are the last ones its layer collected, in the line's order.
void ShareFieldLists(PDrawingPath& line, qx::OwnedList<PDynamic>& fields)
{
    STLpIntVector* records = line.GetPaths();
    if (records == nullptr || records->Count() == 0)
        return;
    int end = records->Count();  // where the run of the field after this one starts
    for (auto it = fields.rbegin(); it != fields.rend() && (*it)->GetDrawingPath() == &line; ++it) {
        STLpIntVector* own = (*it)->GetPaths();
        if (own == nullptr || own->Count() == 0 || own->Count() > end)
            continue;
        int offset = end - own->Count();
        if (!own->ShareFrom(*records, offset)) {
            // Records between the runs: the run starts at the field's first record.
            offset = 0;
            while (offset <= end - own->Count() && records->GetPtrAt<PPath>(offset) != own->GetPtrAt<PPath>(0))
                ++offset;
            if (offset > end - own->Count() || !own->ShareFrom(*records, offset))
                continue;
        }
        end = offset;
    }
}

}  // namespace

void CParser::JoinDrawingPath(PPath& record)
{
    CParseContext& ctx = *m_pContext;
    PDrawingPath* path = ctx.m_DrawingPath.Get();
    if (path == nullptr) {
        std::unique_ptr<PDrawingPath> made;
        if (ctx.m_iDrawingPathKind == CParseContext::kCirclePath) {
            made = std::make_unique<CCirclePath>(ctx.m_fRingStartAngle, ctx.m_fRingEndAngle, ctx.m_fHeight,
                                                 ctx.m_fSpacing, ctx.m_RingCentre, ctx.m_fRingRadius,
                                                 ctx.m_iRingSide, ctx.m_iAlignment, ctx.m_Transform);
        } else {
            ctx.m_iDrawingPathKind = CParseContext::kLinePath;
            const CDrawOptions* fill = ctx.m_FillRecord.Get();
            auto line = std::make_unique<CLinePath>(
                ctx.m_fFieldWidth, ctx.m_bFixedWidth != 0, ctx.m_fHeight, ctx.m_fSpacing,
                CPointF(ctx.m_fCurrentX, ctx.m_fCurrentY), ctx.m_iAlignment, ctx.m_Anchor, ctx.m_Transform,
                fill != nullptr ? fill->m_fOutlineDist : 0.0f, ctx.m_pFirstLinePath);
            if (ctx.m_pLastLinePath != nullptr)
                ctx.m_pLastLinePath->SetNext(line.get());
            ctx.m_pLastLinePath = line.get();
            if (ctx.m_pFirstLinePath == nullptr) {
                ctx.m_pFirstLinePath = line.get();
                line->BeginReading();
            }
            made = std::move(line);
        }
        path = made.get();
        const int mseq = ctx.m_pLayerRecord != nullptr ? ctx.m_pLayerRecord->m_iMSeq : 1;
        m_LayerDrawingPaths[mseq].push_back(std::move(made));
        ctx.m_DrawingPath.Refer(path);
    }
    if (ctx.m_iDrawingPathKind == CParseContext::kCirclePath || ctx.m_iDrawingPathKind == CParseContext::kLinePath)
        path->AddPathWithHeight(&record, ctx.m_fHeight);
    else
        path->AddPath(&record);
}

CPointF CParser::PenAfter(const PDrawingPath& path) const
{
    const CPointF& end = path.GetEndPoint();
    if (const auto* ring = dynamic_cast<const CCirclePath*>(&path)) {
        // The ring hands back its end mirrored at the centre line; the pen
        // takes the point where the next glyph of the ring would stand.
        return CPointF(end.x, 2.0f * ring->GetCentre().y - end.y);
    }
    return end;
}

void CParser::CloseDrawingPath()
{
    const bool laidOut = m_pLaidOutLine != nullptr && m_pLaidOutLine == m_pContext->m_DrawingPath.Get();
    m_pLaidOutLine = nullptr;
    UpdatePendingLine();
    CParseContext& ctx = *m_pContext;
    PDrawingPath* path = ctx.m_DrawingPath.Get();
    if (path == nullptr)
        return;
    auto* line = path->GetPathKind() == qx::PathKind::Line ? static_cast<CLinePath*>(path) : nullptr;

    // A line after EOL in a larger height than the EOL's moves down by the
    // difference times the feed.
    bool moved = false;
    if (line != nullptr && m_fLastLineHeight != 0.0f) {
        ctx.m_fStartY -= (line->GetMaxHeight() - m_fLastLineHeight) * ctx.m_fLineFeed;
        line->SetStart(CPointF(ctx.m_fStartX, ctx.m_fStartY));
        m_fLastLineHeight = 0.0f;
        moved = true;
    }
    // The line was laid out by the statement that closes it (the end of its block): unless
    // its start moved since, a layout once more would place every glyph where it stands.
    if (!laidOut || moved)
        path->Update(1, 0.0f, nullptr);
    const CPointF pen = PenAfter(*path);
    ctx.m_fCurrentX = pen.x;
    ctx.m_fCurrentY = pen.y;

    if (line != nullptr) {
        if (m_bFirstItem) {
            m_bFirstItem = 0;
            m_fExtentTop = line->GetTop() + ctx.m_fStartY;
        }
        m_fExtentBottom = line->GetBottom() + ctx.m_fCurrentY;
        if (m_fExtentBottom == m_fExtentTop)
            m_fExtentTop = ctx.m_fStartY + ctx.m_fHeight;
        const float width = line->GetWidth();
        if (m_fExtentLeft > ctx.m_fStartX)
            m_fExtentLeft = ctx.m_fStartX;
        if (m_fExtentRight - m_fExtentLeft < width)
            m_fExtentRight = m_fExtentLeft + width;
    } else if (auto* codePath = dynamic_cast<CBarcodePath*>(path)) {
        if (CBarcode* barcode = codePath->GetBarcode()) {
            barcode->SetStatementComplete(true);
            if (CountDrawingPaths() > 1 && !barcode->CheckData(true)) {
                ctx.m_DrawingPath.Refer(nullptr);
                Error(kErrCodeContent);
            }
        }
        // The barcode's records (bars, then printed text) go into the record
        // collection, which owns them from here on; their items stay the
        // barcode's (DetachItems before the lists go). All that can fail comes
        // before the hand-over, so a failure leaves them with the code's path.
        CBarcode* barcode = codePath->GetBarcode();
        const STLpIntVector* records = barcode != nullptr ? barcode->GetPaths() : nullptr;
        qx::OwnedList<PPath>* collection = nullptr;
        if (records != nullptr) {
            if (ctx.m_pLayerRecord == nullptr)
                NewLayerRecord();
            collection = &m_LayerPaths[ctx.m_pLayerRecord->m_iMSeq];
            const std::size_t needed = collection->size() + static_cast<std::size_t>(records->Count());
            if (collection->capacity() < needed)
                collection->reserve(std::max(needed, 2 * collection->capacity()));
            for (int i = 0; i < records->Count(); ++i) {
                PPath* record = records->GetPtrAt<PPath>(i);
                if (record == nullptr)
                    continue;
                record->SetCellIndex(ctx.m_iCellIndex);
                record->SetCellCounter(ctx.m_iCellCounter);
                record->SetComponentName(GetComponentName());
            }
        }
        codePath->CopyBarcodePaths();
        for (int i = 0; collection != nullptr && i < records->Count(); ++i) {
            if (PPath* record = records->GetPtrAt<PPath>(i))
                collection->emplace_back(record);  // reserved above: cannot fail
        }
    } else if (auto* matrixPath = dynamic_cast<CIDMatrixPath*>(path)) {
        if (CIDMatrix* code = matrixPath->GetCode()) {
            if (CountDrawingPaths() > 1 && !code->Encode(1) && !code->RanOutOfMemory()) {
                ctx.m_DrawingPath.Refer(nullptr);
                Error(kErrCodeContent);
            }
            // The code swallows a failed allocation as a failed encoding: here
            // it is the reader's error like every other.
            if (code->RanOutOfMemory()) {
                ctx.m_DrawingPath.Refer(nullptr);
                Error(kErrOutOfMemory);
            }
        }
    }
    // Closed: no record joins the path from here on.
    path->TrimToSize();
    if (line != nullptr && ctx.m_pLayerRecord != nullptr) {
        auto fields = m_LayerDynamics.find(ctx.m_pLayerRecord->m_iMSeq);
        if (fields != m_LayerDynamics.end())
            ShareFieldLists(*line, fields->second);
    }
    ctx.m_DrawingPath.Refer(nullptr);
}

void CParser::AddReferencedFont()
{
    CCFont* font = m_pContext->m_pFont;
    if (font == nullptr || !m_pReferencedList)
        return;
    auto& referenced = *m_pReferencedList;
    if (std::find(referenced.begin(), referenced.end(), static_cast<CSubject*>(font)) != referenced.end())
        return;
    referenced.push_back(font);
    try {
        font->ReloadElements();
    } catch (const PPersistent::Exception&) {
        // An unreadable font file leaves the font without glyphs: the
        // fallback glyphs are drawn instead.
    }
}

PPath* CParser::MakeGlyphItem(char c)
{
    if (m_pContext->m_pFont == nullptr)
        Error(kErrFont);
    AddReferencedFont();
    const int code = static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
    return EmitItem(GetGlyph(code), CTransMatrix(), true, true);
}

std::unique_ptr<STLpIntVector> CParser::MakeGlyphItems(const char16_t* text, int count)
{
    if (text == nullptr || count <= 0)
        return nullptr;
    // Room for one item a position, taken at once: a large template has a list
    // like this for every line, and growing it by doubling leaves up to half unused.
    std::unique_ptr<STLpIntVector> list(new (std::nothrow) STLpIntVector(count));
    if (!list)
        return nullptr;
    std::u16string buffer(text);
    if (buffer.size() > static_cast<std::size_t>(count))
        buffer.resize(static_cast<std::size_t>(count));
    // Shaping works on logical order, so it comes before the reordering.
    ShapeArabic(buffer);
    BidiReorder(buffer, -1);
    const int n = static_cast<int>(buffer.size());
    for (int i = 0; i < count; ++i) {
        const char16_t a = i < n ? buffer[static_cast<std::size_t>(i)] : u'\0';
        if (a >= 0x202A && a <= 0x202E)
            continue;  // directional formatting: no item
        const int shown = a == u'\t' ? u' ' : a;
        if (a != 0 && GetGlyph(shown) == nullptr)
            return nullptr;
        if (a == u'\t') {
            for (int k = 0; k < 5; ++k)
                list->Add(MakeGlyphItem(' '));
        } else {
            list->Add(EmitGlyph(a));
        }
    }
    return list;
}

void CParser::ParseBegTextComp()
{
    CParseContext& ctx = *m_pContext;
    m_fLastLineHeight = 0.0f;
    m_fExtentLeft = 9.9e9f;
    m_fExtentRight = -9.9e9f;
    m_fExtentTop = -9.9e9f;
    m_fExtentBottom = 9.9e9f;
    m_bTextBlock = 1;
    m_bFirstItem = 1;
    ctx.m_Anchor.Clear();
    // The block's lines hang on its own anchor: a line before it, ended or still
    // open, starts no chain the block's lines would join (a line whose first line
    // lies outside the block is never laid out).
    ctx.EndLineChain();

    const bool open = ReadParenthesis(0) != 0;
    ctx.m_SecondText.reset();
    ReadUid(true);
    (void)ReadName();
    ctx.m_SecondText = std::move(ctx.m_Uid);
    ctx.m_Uid.reset();
    ReadAlignment();
    ReadLayerReference(false, false);
    if (open)
        RequireClose();
    if (ctx.m_SecondText)
        m_ComponentName = *ctx.m_SecondText;
}
