// LOGO and LOGOMCL: a logo of the database as a character of the current line,
// alone at the pen with a size or between two corners, optionally chosen at run
// time by a dynamic field; LOGOMCL lays a logo in MCL units out on a line of
// its own.
#include "core/templatetext/CParser.h"

#include "core/graphics/fields/CDynamicLogo.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <cstring>

namespace {

// Characters and store size of a dynamic logo field.
constexpr int kDynamicLogoLength = 113;

// The new block flag set and the text block ended: the next line starts a block.
void StartNewBlock(std::uint8_t& firstItem, CParseContext& ctx)
{
    firstItem = 1;
    ctx.EndLineChain();
}

void AddReferenced(std::vector<CSubject*>* list, CSubject* logo)
{
    // A logo used several times is listed once, in the order of first use; a null list means
    // nothing is collected.
    if (list != nullptr && logo != nullptr && std::find(list->begin(), list->end(), logo) == list->end())
        list->push_back(logo);
}

}  // namespace

// The numbers behind the name decide the placing. Without them the logo joins the current drawing
// path like a character; with one, two or four it gets its own matrix at the pen. A string before
// the numbers makes it a dynamic field.
void CParser::ParseLogo()
{
    CParseContext& ctx = *m_pContext;
    StartNewBlock(m_bFirstItem, ctx);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    (void)ReadUid(true);
    (void)ReadName();

    if (!ReadString())
        Error(kErrString);
    // Copied out at once, since the field name read below goes through the same m_StringBuffer.
    const std::string logoName = m_StringBuffer.substr(0, m_uTokenLength);
    PPersistent* entry = ctx.m_pDatabase ? ctx.m_pDatabase->GetEntry(CDynamicLogo::kCategory, logoName.c_str())
                                         : nullptr;
    PPolygroup* item = CDynamicLogo::FindLogoItem(ctx.m_pDatabase, logoName.c_str());
    if (item == nullptr)
        Error(kErrLogo);
    // Null when the entry is missing or is no CSubject; AddReferenced then leaves it out.
    CSubject* logo = dynamic_cast<CSubject*>(entry);

    std::optional<std::string> dynamicName;
    int numberCount = 0;
    float numbers[4] = {};
    if (ReadComma()) {
        bool numbersFollow = true;
        if (ReadString()) {
            dynamicName = m_StringBuffer.substr(0, m_uTokenLength);
            // The field name may stand alone; numbers are expected behind it only if another comma
            // follows.
            numbersFollow = ReadComma() != 0;
        }
        if (numbersFollow) {
            if (!ReadNumber(numbers[0]))
                Error(kErrArgument);
            numberCount = 1;
            if (ReadComma()) {
                if (!ReadNumber(numbers[1]))
                    Error(kErrSecondNumber);
                numberCount = 2;
                // A third number commits the statement to a fourth, so numberCount ends as 0, 1, 2
                // or 4.
                if (ReadComma()) {
                    if (!ReadNumber(numbers[2]))
                        Error(kErrArgument);
                    if (!ReadComma())
                        Error(kErrComma);
                    if (!ReadNumber(numbers[3]))
                        Error(kErrSecondNumber);
                    numberCount = 4;
                }
            }
        }
    }

    PPath* record = nullptr;
    if (numberCount > 0) {
        const float advance = static_cast<float>(item->GetWidth());
        const float emHeight = static_cast<float>(item->GetHeight());
        // A logo without a width or height cannot be sized.
        if (advance == 0.0f || emHeight == 0.0f)
            Error(kErrLogo);
        float sx = 0.0f, sy = 0.0f, width = numbers[0];
        if (numberCount == 1) {
            // One number is the width, and the height follows in proportion: 50 for a logo 200
            // wide gives 0.25 on both axes.
            sx = sy = numbers[0] / advance;
        } else if (numberCount == 2) {
            sx = numbers[0] / advance;
            sy = numbers[1] / emHeight;
        } else {
            // The first corner becomes the pen position, which is read below. Corners 10, 20 and
            // 40, 35 give a width of 30 and a height of 15.
            SetPosition(numbers[0], numbers[1]);
            width = numbers[2] - numbers[0];
            sx = width / advance;
            sy = (numbers[3] - numbers[1]) / emHeight;
            (void)ReadLayerReference(true, false);
        }
        CTransMatrix placed = ctx.m_Transform;
        placed.Scale(sx, sy);
        // The logo's reference point has to land on the pen. Both points are transformed, and the
        // matrix is shifted by their difference: a reference point at 30, 40 and a pen at 100, 100
        // give a shift of 70, 60.
        float rx = item->GetRefX(), ry = item->GetRefY();
        placed.TransformXY(rx, ry);
        float px = ctx.m_fCurrentX, py = ctx.m_fCurrentY;
        ctx.m_Transform.TransformXY(px, py);
        placed.Translate(px - rx, py - ry);
        record = EmitItem(item, placed, true, false);
        // The pen moves on by the width in template units, not by the transformed one; its y
        // stays.
        ctx.m_fCurrentX += width;
    } else {
        (void)ReadLayerReference(true, false);
        // A logo cannot continue a barcode or an IDMatrix, so such a path is finished first; a
        // path of another kind stays open and takes the logo in.
        if (ctx.m_DrawingPath && (ctx.m_iDrawingPathKind == CParseContext::kBarcodePath ||
                                  ctx.m_iDrawingPathKind == CParseContext::kIDMatrixPath))
            CloseDrawingPath();
        record = EmitItem(item, CTransMatrix(), true, true);
        if (PDrawingPath* path = ctx.m_DrawingPath.Get()) {
            // The path is laid out again before PenAfter reads the new pen from it.
            path->Update(1, 0.0f, nullptr);
            const CPointF pen = PenAfter(*path);
            ctx.m_fCurrentX = pen.x;
            ctx.m_fCurrentY = pen.y;
        }
    }
    AddReferenced(m_pReferencedList.get(), logo);

    if (dynamicName) {
        // The field is tied to the record just emitted and starts with the logo's name as its
        // value, so the record has to exist first.
        auto records = std::make_unique<STLpIntVector>();
        records->Add(record);
        auto field = std::make_unique<CDynamicLogo>(ctx.m_pDatabase);
        field->SetPlacement(std::move(records), nullptr, 0.0f, 0.0f);
        field->SetMaxLength(kDynamicLogoLength);
        field->SetValue(logoName.c_str());
        field->SetLength(static_cast<int>(logoName.size()));
        field->SetName(dynamicName->c_str());
        field->SetType('L');
        // release() gives up ownership here; the field is not touched afterwards.
        RegisterDynamic(field.release());
    }
    RequireClose();
}

// Takes only a name. A temporary CLinePath is set as the drawing path while the item is emitted,
// lays the record out and is then destroyed.
void CParser::ParseLogoMcl()
{
    CParseContext& ctx = *m_pContext;
    StartNewBlock(m_bFirstItem, ctx);
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    if (!ReadString())
        Error(kErrString);
    const std::string logoName = m_StringBuffer.substr(0, m_uTokenLength);
    PPolygroup* item = CDynamicLogo::FindLogoItem(ctx.m_pDatabase, logoName.c_str());
    if (item == nullptr)
        Error(kErrLogo);
    CSubject* logo = dynamic_cast<CSubject*>(ctx.m_pDatabase->GetEntry(CDynamicLogo::kCategory, logoName.c_str()));

    // MCL units are a hundredth of the template's.
    CTransMatrix placed = ctx.m_Transform;
    placed.Scale(0.01f, 0.01f);
    // The pen is multiplied by the fixed 10000 instead of going through m_Transform: a pen at 2, 3
    // starts the line at 20000, 30000.
    const CPointF start(10000.0f * ctx.m_fCurrentX, 10000.0f * ctx.m_fCurrentY);
    placed.Translate(start.x, start.y);
    const CDrawOptions* fill = ctx.m_FillRecord.Get();
    // The line only lays the record out; the record stays, the line goes.
    auto line = std::make_unique<CLinePath>(0.0f, false, 0.0f, 0.0f, start, 0, ctx.m_Anchor, placed,
                                            fill ? fill->m_fOutlineDist : 0.0f, nullptr);
    // Refer, not Own: the local unique_ptr keeps the line, and the context only points at it.
    ctx.m_DrawingPath.Refer(line.get());
    ctx.m_iDrawingPathKind = CParseContext::kLinePath;
    PPath* record = EmitItem(item, placed, true, false);
    line->AddPathWithHeight(record, ctx.m_fHeight);
    line->Update(1, 0.0f, nullptr);
    // Cleared before the line is destroyed, so the context is not left pointing at a freed path.
    ctx.m_DrawingPath.Refer(nullptr);
    line.reset();

    AddReferenced(m_pReferencedList.get(), logo);
    (void)ReadLayerReference(true, false);
    RequireClose();
}
