// Statements that place, group and repeat what follows, choose laser parameters,
// the z offset and the template's properties. They draw nothing themselves.
#include "core/templatetext/CParser.h"

#include "core/geometry/CEllipsoid.h"
#include "core/geometry/CPlane.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/model/CNdYAGParameter.h"
#include "core/templatetext/internal/NumberRead.h"

#include <algorithm>
#include <cmath>

namespace {

using qx::kTextDegree;

// The transform with its linear part divided by 10000.
CTransMatrix Unscaled(const CTransMatrix& m)
{
    // Both matrices of a product carry the factor 10000, which would give 100000000 when
    // multiplied. Taking it out of one side leaves it in the result once. The translation is kept
    // as it is.
    CTransMatrix u = m;
    u.a11 /= 10000.0f;
    u.a12 /= 10000.0f;
    u.a21 /= 10000.0f;
    u.a22 /= 10000.0f;
    return u;
}

}  // namespace

// Without parentheses the position goes back to 0, 0.
void CParser::ParseAbs()
{
    float x = 0.0f, y = 0.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumberPair(x, y))
            Error(kErrArgument);
        RequireClose();
    }
    SetPosition(x, y);
}

// The offset counts from the start position, not from the current pen: with a start of 10, 5 the
// offsets 2, 3 lead to 12, 8. Unlike ABS, the numbers are required.
void CParser::ParseRel()
{
    float dx = 0.0f, dy = 0.0f;
    if (!ReadParenthesis(0) || !ReadNumberPair(dx, dy))
        Error(kErrArgument);
    RequireClose();
    const CParseContext& ctx = *m_pContext;
    SetPosition(ctx.m_fStartX + dx, ctx.m_fStartY + dy);
}

// Replaces the earlier translation instead of adding to it, and without arguments sets it to zero.
// The values are stored times 10000, so 2.5 becomes 25000. The pen's coordinates are left alone
// and therefore move with the frame.
void CParser::ParseTranslate()
{
    float x = 0.0f, y = 0.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumberPair(x, y))
            Error(kErrArgument);
        RequireClose();
    }
    m_pContext->m_fTranslationX = 10000.0f * x;
    m_pContext->m_fTranslationY = 10000.0f * y;
    RebuildTransform();
    CloseDrawingPath();
}

// Sets the scale anew, with 1, 1 when no arguments are given, and converts the pen and start
// positions so that the new scale does not shift them.
void CParser::ParseScale()
{
    CParseContext& ctx = *m_pContext;
    const float oldX = ctx.m_fScaleX;
    const float oldY = ctx.m_fScaleY;
    float sx = 1.0f, sy = 1.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumberPair(sx, sy))
            Error(kErrArgument);
        // The stored scales are divisors below, so values near zero are refused. The test is on
        // the absolute value: a negative scale, which mirrors, passes.
        if (std::min(std::fabs(sx), std::fabs(sy)) < 0.00001f)
            Error(kErrBelowMinimum);
        RequireClose();
    }
    ctx.m_fScaleX = 10000.0f * sx;
    ctx.m_fScaleY = 10000.0f * sy;
    // Going from scale 1 to 2 gives 10000 / 20000 = 0.5, so a pen at 8 becomes 4 and still marks
    // the same place.
    const float fx = oldX / ctx.m_fScaleX;
    const float fy = oldY / ctx.m_fScaleY;
    ctx.m_fCurrentX *= fx;
    ctx.m_fStartX *= fx;
    ctx.m_fCurrentY *= fy;
    ctx.m_fStartY *= fy;
    RebuildTransform();
    CloseDrawingPath();
}

// The angle is absolute, and 0 without arguments. As with SCALE, the positions are converted to
// the new frame before the transform is rebuilt.
void CParser::ParseRotate()
{
    CParseContext& ctx = *m_pContext;
    const float oldAngle = ctx.m_fAngle;
    float degrees = 0.0f;
    if (ReadParenthesis(0)) {
        if (!ReadNumber(degrees))
            Error(kErrArgument);
        if (degrees > 360.0f || degrees < -360.0f)
            Error(kErrAngle);
        RequireClose();
    }
    ctx.m_fAngle = degrees * kTextDegree;
    CTransMatrix turn;
    // Turning by old minus new cancels the change of frame: from 0 to 90 degrees the coordinates
    // are turned by -90.
    turn.Rotate(oldAngle - ctx.m_fAngle);
    turn.TransformXY(ctx.m_fCurrentX, ctx.m_fCurrentY);
    turn.TransformXY(ctx.m_fStartX, ctx.m_fStartY);
    RebuildTransform();
    CloseDrawingPath();
}

void CParser::ParseTransMatrix()
{
    CParseContext& ctx = *m_pContext;
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    // Empty parentheses reset the frame: no rotation or shift, the pen at the origin and a height
    // of 10. With m_pLastMatrix gone, a GROUP that follows has nothing to push. The ')' is already
    // read, so there is no RequireClose.
    if (ReadParenthesis(1)) {
        CloseDrawingPath();
        ctx.m_Transform = CTransMatrix(10000.0f, 0.0f, 0.0f, 10000.0f, 0.0f, 0.0f);
        ctx.m_fCurrentX = ctx.m_fCurrentY = ctx.m_fStartX = ctx.m_fStartY = 0.0f;
        ctx.m_fHeight = 10.0f;
        m_pLastMatrix.reset();
        return;
    }
    // All six numbers and the ')' are read before the context changes.
    float a11 = 0, a12 = 0, a21 = 0, a22 = 0, tx = 0, ty = 0;
    if (!ReadNumberPair(a11, a12))
        Error(kErrArgument);
    if (!ReadComma())
        Error(kErrComma);
    if (!ReadNumberPair(a21, a22))
        Error(kErrArgument);
    if (!ReadComma())
        Error(kErrComma);
    if (!ReadNumberPair(tx, ty))
        Error(kErrArgument);
    RequireClose();
    // A code still open is finished first (before the positions move into the new frame),
    // as at IDMATRIX: dropped unclosed it was never checked, its human-readable text never
    // marked, and a job's copies freed those records twice.
    if (const PDrawingPath* open = ctx.m_DrawingPath.Get();
        open != nullptr &&
        (open->GetPathKind() == qx::PathKind::Barcode || open->GetPathKind() == qx::PathKind::IDMatrix))
        CloseDrawingPath();

    // The translation is still zero while the positions are transformed, so only the linear part
    // acts on them; tx and ty are filled in afterwards.
    CTransMatrix running(a11 * 10000.0f, a12 * 10000.0f, a21 * 10000.0f, a22 * 10000.0f, 0.0f, 0.0f);
    running.TransformXY(ctx.m_fStartX, ctx.m_fStartY);
    running.TransformXY(ctx.m_fCurrentX, ctx.m_fCurrentY);
    running.tx = tx;  // units of 0.0001 mm as written
    running.ty = ty;
    ctx.m_DrawingPath.Refer(nullptr);  // a text line is dropped, not closed: the next item starts a new path
    // Kept before the group and component matrices are multiplied in, because GROUP pushes this
    // matrix and must not pick up the enclosing ones as well.
    m_pLastMatrix = std::make_unique<CTransMatrix>(running);
    // The group is applied first and the component base around it. Matrix products depend on their
    // order, so these two steps cannot be swapped.
    if (ctx.m_pGroupTransform)
        running = Unscaled(*ctx.m_pGroupTransform).Multiply(running);
    if (ctx.m_pComponentBase)
        running = Unscaled(*ctx.m_pComponentBase).Multiply(running);
    ctx.m_Transform = running;
}

// The earlier projection is dropped first, so the bare statement switches projection off. PLANE
// takes a position and three angles; SPHERE takes a centre, three radii and three angles.
void CParser::ParseProject()
{
    CParseContext& ctx = *m_pContext;
    ctx.m_Projection.Reset();
    if (!ReadParenthesis(0))
        return;
    bool plane = false;
    // If neither word matches, a further read tells the two errors apart: some other word is a
    // wrong keyword, no word at all a missing argument.
    if (ReadIdentifier("PLANE"))
        plane = true;
    else if (!ReadIdentifier("SPHERE"))
        Error(ReadIdentifier() ? kErrKeyword : kErrArgument);
    auto comma = [this] {
        if (!ReadComma())
            Error(kErrArgument);
    };
    auto pair = [this](float& a, float& b) {
        if (!ReadNumberPair(a, b))
            Error(kErrArgument);
    };
    // The limit is in degrees, so it is checked before the conversion; exactly 360 and -360 are
    // allowed.
    auto angle = [this](float& a) {
        if (a > 360.0f || a < -360.0f)
            Error(kErrAngle);
        a *= kTextDegree;
    };
    std::unique_ptr<PProjection> projection;
    if (plane) {
        float px, py, pz, ax, ay, az;
        comma();
        pair(px, py);
        comma();
        // The pairs only follow the commas, not the meaning: this one holds the position's z and
        // the first angle.
        pair(pz, ax);
        comma();
        pair(ay, az);
        angle(ax);
        angle(ay);
        angle(az);
        // There is no z scale, so z takes the x scale, and its sign is turned: z = 2 at scale
        // 10000 becomes -20000.
        const CPoint3F position{px * ctx.m_fScaleX, py * ctx.m_fScaleY, -pz * ctx.m_fScaleX};
        auto p = std::make_unique<CPlane>();
        p->Set(position, CPoint3F{ax, ay, az});
        projection = std::move(p);
    } else {
        float cx, cy, cz, rx, ry, rz, ax, ay, az;
        comma();
        pair(cx, cy);
        comma();
        pair(cz, rx);
        comma();
        pair(ry, rz);
        comma();
        pair(ax, ay);
        comma();
        if (!ReadNumber(az))
            Error(kErrArgument);
        angle(ax);
        angle(ay);
        angle(az);
        const CPoint3F centre{cx * ctx.m_fScaleX, cy * ctx.m_fScaleY, -cz * ctx.m_fScaleX};
        // Radii are lengths, so their z part keeps its sign, unlike the centre's.
        const CPoint3F radii{rx * ctx.m_fScaleX, ry * ctx.m_fScaleY, rz * ctx.m_fScaleX};
        auto e = std::make_unique<CEllipsoid>();
        e->Set(centre, radii, CPoint3F{ax, ay, az});
        projection = std::move(e);
    }
    ctx.m_Projection.Own(std::move(projection));
    RequireClose();
    CloseDrawingPath();
}

void CParser::ParseZOffset()
{
    CParseContext& ctx = *m_pContext;
    if (!ReadParenthesis(0)) {
        ctx.m_iZOffset = 0;
        return;
    }
    float z = 0.0f;
    if (!ReadNumber(z))
        Error(kErrArgument);
    ctx.m_iZOffset = qx::SaturateToInt(z);
    // Tested after the conversion, so a number that becomes 0 does not count as use. The flag is
    // not cleared here when a later statement sets the offset back to 0.
    if (ctx.m_iZOffset != 0)
        m_bZOffsetUsed = 1;
    RequireClose();
}

void CParser::ParseParameter()
{
    CParseContext& ctx = *m_pContext;
    // Reads one index, checks its range and raises the parser's running maximum, so both
    // parameters of the statement count towards it.
    auto readIndex = [this]() {
        float n = 0.0f;
        if (!ReadNumber(n))
            Error(kErrArgument);
        if (n < 1.0f)
            Error(kErrBelowMinimum);
        if (n > static_cast<float>(ParamRef::kMaxParameterIndex))
            Error(kErrAboveMaximum);
        // The range was checked on the float, so the cast cannot overflow; a fraction is cut off
        // and 3.7 selects 3.
        const int index = static_cast<int>(n);
        m_iMaxParameterIndex = std::max(m_iMaxParameterIndex, index);
        return index;
    };
    if (!ReadParenthesis(0))
        Error(kErrArgument);
    ctx.SetParameter(ParamRef::Index(readIndex()));
    if (ReadComma())
        ctx.SetSecondParameter(ParamRef::Index(readIndex()));
    else
        ctx.SetSecondParameter(ParamRef());
    RequireClose();
}

namespace {

// A single-value laser parameter object for a YAG statement; it goes into the
// list and becomes the context's parameter (an earlier one stays listed).
void AddYagParameter(float value, int kind, CParseContext& ctx, std::unique_ptr<qx::OwnedList<PParameter>>& list)
{
    auto parameter = std::make_unique<CNdYAGParameter>(ctx.m_pDatabase);
    if (kind == CNdYAGParameter::kKindFrequency)
        parameter->SetPulseFrequency(value);
    else if (kind == CNdYAGParameter::kKindIntensity)
        parameter->SetMarkingIntensity(value);
    else
        parameter->SetMarkSpeed(static_cast<double>(value));
    parameter->SetValueKind(kind);
    // Made at the first YAG statement; until then the pointer is null. The reserve is no limit,
    // and further statements let the list grow.
    if (!list) {
        list = std::make_unique<qx::OwnedList<PParameter>>();
        list->reserve(5);
    }
    // The context gets a plain pointer while the list owns the object. It has to be taken before
    // the move below, which leaves the local pointer null.
    ctx.SetParameter(ParamRef::Object(parameter.get()));
    list->push_back(std::move(parameter));
}

}  // namespace

void CParser::ParseYagFrequency()
{
    float value = 0.0f;
    if (!ReadParenthesis(0) || !ReadNumber(value))
        Error(kErrArgument);
    AddYagParameter(value, CNdYAGParameter::kKindFrequency, *m_pContext, m_pLaserParameterList);
    RequireClose();
}

void CParser::ParseYagMarkingIntensity()
{
    float value = 0.0f;
    if (!ReadParenthesis(0) || !ReadNumber(value))
        Error(kErrArgument);
    AddYagParameter(value, CNdYAGParameter::kKindIntensity, *m_pContext, m_pLaserParameterList);
    RequireClose();
}

void CParser::ParseYagSpeed()
{
    float value = 0.0f;
    if (!ReadParenthesis(0) || !ReadNumber(value))
        Error(kErrArgument);
    AddYagParameter(value, CNdYAGParameter::kKindSpeed, *m_pContext, m_pLaserParameterList);
    RequireClose();
}

void CParser::ParseFixedWidth() { m_pContext->m_bFixedWidth = 1; }

// Pushes a copy, so a later TRANSMATRIX that replaces m_pLastMatrix does not change the open
// group.
void CParser::ParseGroup()
{
    if (m_pLastMatrix)
        m_GroupStack.push_back(std::make_unique<CTransMatrix>(*m_pLastMatrix));
    UpdateGroupTransform();
}

// An ENDGROUP with an empty stack is accepted and only refreshes the group transform.
void CParser::ParseEndGroup()
{
    if (!m_GroupStack.empty())
        m_GroupStack.pop_back();
    UpdateGroupTransform();
}

// Has three forms: the bare word clears the matrix values, empty parentheses close the component,
// and a full argument list opens a new one.
void CParser::ParseMatrix()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.EndLineChain();
    if (!ReadParenthesis(0)) {
        RequireClose();
        // Values 20 and 21 use -1 for "not given", the same defaults the full form starts from.
        for (int k = 1; k <= CParseContext::kMatrixValueCount; ++k)
            ctx.SetMatrixValue(k, (k == 20 || k == 21) ? -1.0 : 0.0);
        ResetContext();
        return;
    }
    if (ReadParenthesis(1)) {
        CloseComponent();
        return;
    }
    m_ComponentName = ReadUid(true);
    // The uid just read belongs to the component, so it is moved there and cleared, and the next
    // item does not take it as its own.
    ctx.m_ComponentName = std::move(ctx.m_Uid);
    ctx.m_Uid.reset();
    (void)ReadName();

    double values[CParseContext::kMatrixValueCount] = {};
    // Index 19 holds value 20, as the numbering is 1-based.
    values[19] = -1.0;
    values[20] = -1.0;
    auto comma = [this] {
        if (!ReadComma())
            Error(kErrComma);
    };
    auto pair = [this, &values](int k) {  // values k and k + 1, 1-based
        float a = 0.0f, b = 0.0f;
        if (!ReadNumberPair(a, b))
            Error(kErrArgument);
        values[k - 1] = a;
        values[k] = b;
    };
    // Steps of two read values 1 to 12. Value 13 stands alone, and the next loop reads 14 to 19.
    // These 19 are required; 20 and 21 come only together, and 22 only behind them.
    for (int k = 1; k <= 11; k += 2) {
        if (k > 1)
            comma();
        pair(k);
    }
    comma();
    float v13 = 0.0f;
    if (!ReadNumber(v13))
        Error(kErrArgument);
    values[12] = v13;
    for (int k = 14; k <= 18; k += 2) {
        comma();
        pair(k);
    }
    if (ReadComma()) {
        pair(20);
        if (ReadComma()) {
            int v22 = 0;
            if (!ReadUnsigned(v22))
                Error(kErrArgument);
            values[21] = v22;
        }
    }
    RequireClose();
    for (int k = 1; k <= CParseContext::kMatrixValueCount; ++k)
        ctx.SetMatrixValue(k, values[k - 1]);
    const int rows = qx::SaturateToInt(ctx.GetMatrixValue(1));
    const int columns = qx::SaturateToInt(ctx.GetMatrixValue(2));
    // Multiplied as long long, since 100000 rows by 100000 columns would overflow an int before
    // the limit is compared.
    if (rows > 0 && columns > 0 && static_cast<long long>(rows) * columns > qx::kMaxMatrixCells)
        Error(kErrAboveMaximum);
    ResetContext();
}

// The flag is 1 unless given. With (0,7) the cell gets flag 0 and index 7; with (0), or with the
// bare word, the index moves on by one; empty parentheses leave it.
void CParser::ParseMatrixCell()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.EndLineChain();
    ctx.m_iCellFlag = 1;
    if (ReadParenthesis(0)) {
        if (!ReadParenthesis(1)) {
            int flag = 0;
            if (!ReadUnsigned(flag))
                Error(kErrArgument);
            ctx.m_iCellFlag = flag;
            if (ReadComma()) {
                int index = 0;
                if (!ReadUnsigned(index))
                    Error(kErrArgument);
                ctx.m_iCellIndex = index;
            } else {
                ++ctx.m_iCellIndex;
            }
            RequireClose();
        }
    } else {
        ++ctx.m_iCellIndex;
    }
    // Stops at the largest int instead of overflowing.
    if (ctx.m_iCellCounter < 2147483647)
        ++ctx.m_iCellCounter;
    if (ctx.m_pCellFlags && !ctx.m_pCellFlags->empty() && ctx.m_iCellCounter >= 0) {
        auto& flags = *ctx.m_pCellFlags;
        // Cells beyond the list share its last entry: with 10 flags a counter of 12 writes to
        // index 9.
        const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(ctx.m_iCellCounter), flags.size() - 1);
        flags[at] = ctx.m_iCellFlag;
    }
}

// Does nothing, as a cell's state is set when it begins.
void CParser::ParseEndMatrixCell() {}

// The values are collected in a local object and stored only once the whole statement has been
// read. The bare form uses a 0, 0, 1, 1 box with both flags on and takes the two extras from the
// last full statement.
void CParser::ParseTemplateParam()
{
    CParseContext& ctx = *m_pContext;
    qx::TemplateParams params;
    if (!ReadParenthesis(0)) {
        params.m_fBox = {0.0f, 0.0f, 1.0f, 1.0f};
        params.m_bFlags = {1, 1};
        params.m_iExtra1 = m_iTemplateParamExtra1;
        params.m_iExtra2 = m_iTemplateParamExtra2;
        ctx.m_TemplateParams = params;
        return;
    }
    for (float& f : params.m_fBox) {
        if (!ReadNumber(f))
            Error(kErrArgument);
        if (!ReadComma())
            Error(kErrComma);
    }
    if (!ReadOnOff(params.m_bFlags[0]))
        Error(kErrArgument);
    if (!ReadComma())
        Error(kErrComma);
    if (!ReadOnOff(params.m_bFlags[1]))
        Error(kErrArgument);
    // Defaults for a list that ends early; they also replace the remembered extras at the end.
    params.m_iExtra1 = 1;
    params.m_iExtra2 = 0;
    // A comma here makes two numbers and an unsigned value required. Up to three more may follow,
    // filled in order, so m_iExtra2 cannot be given without m_iExtra1.
    if (ReadComma()) {
        if (!ReadNumber(params.m_fValues[0]) || !ReadComma())
            Error(kErrComma);
        if (!ReadNumber(params.m_fValues[1]))
            Error(kErrArgument);
        if (!ReadComma())
            Error(kErrComma);
        if (!ReadUnsigned(params.m_iValue))
            Error(kErrArgument);
        std::int32_t* optional[] = {&params.m_iUnit, &params.m_iExtra1, &params.m_iExtra2};
        for (std::int32_t* target : optional) {
            if (!ReadComma())
                break;
            int v = 0;
            if (!ReadUnsigned(v))
                Error(kErrArgument);
            *target = v;
        }
    }
    RequireClose();
    ctx.m_TemplateParams = params;
    // Remembered in the parser for a later bare statement.
    m_iTemplateParamExtra1 = params.m_iExtra1;
    m_iTemplateParamExtra2 = params.m_iExtra2;
}
