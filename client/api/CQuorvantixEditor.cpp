/*
 * Edits and measures the current selection through single server commands, and also creates layers
 * and fetches marking times and template graphics. Numbers are turned into text on the way out and
 * parsed from the reply fields on the way back, so a reply has to be read before another command
 * replaces it. SetRotationAF is built from the other geometry calls: it reads the geometry,
 * computes a new corner, then sets position and angle.
 */
#include <cmath>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/api/internal/ValueTexts.h"
#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"

namespace qx::client {

int32_t CQuorvantix::GroupSelectedObjects() { return Command("GroupSelectedComps", {}); }

int32_t CQuorvantix::GroupAllObjects() { return Command("GroupAllComps", {}); }

int32_t CQuorvantix::UngroupSelectedObjects() { return Command("UnGroupComps", {}); }

int32_t CQuorvantix::SetPosition(double dblX, double dblY) {
    std::string x = LengthText(dblX, "CQuorvantix.SetPosition"), y = LengthText(dblY, "CQuorvantix.SetPosition");
    return Command("SetCompPosition", {std::move(x), std::move(y)});
}

int32_t CQuorvantix::SetRotation(double dblAngle) {
    return Command("SetCompRotation", {RotationText(dblAngle, "CQuorvantix.SetRotation")});
}

int32_t CQuorvantix::SetSize(double dblWidth, double dblHeight) {
    std::string w = LengthText(dblWidth, "CQuorvantix.SetSize"), h = LengthText(dblHeight, "CQuorvantix.SetSize");
    return Command("SetCompSize", {std::move(w), std::move(h)});
}

int32_t CQuorvantix::GetGeometry(double& dblX, double& dblY, double& dblWidth, double& dblHeight, double& dblAngle) {
    const int32_t result = Command("GetCompProps", {});
    double* outputs[] = {&dblX, &dblY, &dblWidth, &dblHeight, &dblAngle};
    // The outputs are filled only when the command succeeded and the reply carries the expected
    // keyword; otherwise all five become zero. The returned code is the command's own and does not
    // tell whether the keyword matched.
    const bool read = result == qxcOK && m_engine->GetResponseArg(0) == "CompProps";
    // Reply fields 1 to 5 hold ten-thousandths, the angle included: 125000 is read as 12.5.
    for (int16_t i = 0; i < 5; ++i)
        *outputs[i] = read ? LeadingNumber(m_engine->GetResponseArg(static_cast<int16_t>(i + 1))) / 10000.0 : 0.0;
    return result;
}

// Turns the selection about (dblRotX, dblRotY): its centre moves on the circle, its angle grows.
// Three requests; a failing one ends the call and nothing is undone.
int32_t CQuorvantix::SetRotationAF(double dblRotX, double dblRotY, double dblRotAngle) {
    double x = 0, y = 0, w = 0, h = 0, a0 = 0;
    const int32_t read = GetGeometry(x, y, w, h, a0);
    if (read != qxcOK) return read;
    // The position is a corner of the box, while the turn applies to its centre, so half the size
    // is added here and taken off again below.
    const double cx = x + w / 2, cy = y + h / 2;
    const double t = dblRotAngle * 0.01745329252;
    // Example: a 4 by 2 box at (10, 0) has its centre at (12, 1). Turned by 90 degrees about (0,
    // 0), the centre goes to (-1, 12) and the new corner is (-3, 11).
    const double x1 = dblRotX + std::cos(t) * (cx - dblRotX) - std::sin(t) * (cy - dblRotY) - w / 2;
    const double y1 = dblRotY + std::sin(t) * (cx - dblRotX) + std::cos(t) * (cy - dblRotY) - h / 2;
    const int32_t moved = SetPosition(x1, y1);
    if (moved != qxcOK) return moved;
    return SetRotation(a0 + dblRotAngle);
}

// A new layer, last in both sequences; the cached template reads its layers again.
int32_t CQuorvantix::CreateLayer(const std::string& strTemplateName, const std::string& strLayerName) {
    const int32_t result = Command("CreateLayer", {strTemplateName, strLayerName});
    return result == qxcOK ? RefreshCachedLayers(strTemplateName) : result;
}

namespace {

// A marking time that is no number raises a type mismatch, one beyond 32 bits an overflow; the
// output is -1 either way.
int32_t MarkingTime(const std::string& field, int32_t& output, const char* source) {
    // Set before parsing, so the caller's variable already holds -1 if either exception leaves
    // this function.
    output = -1;
    const std::optional<double> number = ParseReplyNumber(field);
    if (!number) throw AutomationError(13, source, "Type mismatch");
    output = ToInt32(*number, source);
    return output;
}

}  // namespace

int32_t CQuorvantix::GetMarkingTimeLaser(int32_t& lMarkingTime) {
    const int32_t result = Command("GetMarkingTimeLaser", {});
    lMarkingTime = -1;
    // The keyword decides whether there is a time to read, not the result code. With another
    // keyword the output stays -1 and the caller has just the code.
    if (m_engine->GetResponseArg(0) == "SendMarkingTimeLaser")
        MarkingTime(m_engine->GetResponseArg(1), lMarkingTime, "CQuorvantix.GetMarkingTimeLaser");
    return result;
}

int32_t CQuorvantix::GetMarkingTimeCalc(int32_t& lMarkingTime) {
    const int32_t result = Command("GetMarkingTimeCalc", {});
    lMarkingTime = -1;
    if (m_engine->GetResponseArg(0) == "SendMarkingTimeCalc")
        MarkingTime(m_engine->GetResponseArg(1), lMarkingTime, "CQuorvantix.GetMarkingTimeCalc");
    return result;
}

int32_t CQuorvantix::GetTemplateGraphics(int16_t iOnOffline, std::string& strTemplateName, std::string& strSVG,
                                         int32_t lLLx, int32_t lLLy, int32_t lRUx, int32_t lRUy,
                                         const std::string& sMarkableCells) {
    const std::string database = ConnectionTypeName(iOnOffline);
    if (database.empty()) return qxcDatabaseNotFound;
    // Four zero corners mean no box, and the short form of the request is sent, without
    // sMarkableCells. One non-zero corner is enough for the long form, as in (0, 0, 100, 50).
    const bool box = lLLx != 0 || lLLy != 0 || lRUx != 0 || lRUy != 0;
    const int32_t result = box ? Command("GetGraphics", {database, strTemplateName, IntegerText(lLLx), IntegerText(lLLy),
                                                         IntegerText(lRUx), IntegerText(lRUy), sMarkableCells})
                               : Command("GetGraphics", {database, strTemplateName});
    // A failed command empties strSVG, whereas an unknown selector returned earlier and left it
    // untouched.
    strSVG = result == qxcOK ? m_engine->GetResponseArg(1) : std::string();
    return result;
}

int32_t CQuorvantix::SetMarkableMatrixCells(int16_t iOnOffline, const std::string& strTemplateName,
                                            const std::string& strOrder) {
    return Command("SetMarkableMatrixCells", {ConnectionTypeName(iOnOffline), strTemplateName, strOrder});
}

}  // namespace qx::client
