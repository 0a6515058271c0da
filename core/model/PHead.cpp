/*
 * Holds the settings of a marking head, exchanges them as text attributes and computes the marking
 * field from a lens and a scanner found by name in the database. Lengths are kept in mm, except
 * for the user rectangle, and the geometry getters convert to 1/10000 mm. SetLens and
 * SetScannerName refresh the stored field, whereas SetAttribute only writes values, so a caller
 * that changes names or lengths that way has to trigger the computation itself. Assign, CopyFrom
 * and Clone all end in CopyValues.
 */
#include "core/model/PHead.h"

#include "core/model/CLens.h"
#include "core/model/CScanner.h"
#include "core/model/internal/ModelText.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

#include <cmath>
#include <cstdio>
#include <typeinfo>

using namespace qx::product;

namespace {

// Units per mm for the integer rectangle and the geometry getters: 2.5 mm is 25000.
constexpr double kUnitsPerMm = 10000.0;
constexpr double kPi = 3.14159265358979323846;

const char* const kRectNames[] = {"x1", "x2", "y1", "y2"};
// The order must match m_markingField and the output of ComputeField, because names and values are
// paired by index.
const char* const kFieldNames[] = {"e", "f", "x", "y"};

std::string FormatNamed(const char* const* names, const double* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += names[i];
        text += '=';
        text += FormatFixed(values[i]);
    }
    return text;
}

// The field in mm from lens, scanner and working distance: an f-theta lens maps the
// scanner's deflection half-angle a to f * a; the field grows with the distance
// beyond the nominal one (tube length, focal difference).
void ComputeField(const CLens& lens, const CScanner& scanner, double focalDifference, double tubeLength,
                  double out[4])
{
    double focal = lens.GetFocalLength();
    double nominal = lens.GetMountingDistance();
    double actual = nominal + tubeLength + focalDifference;
    // The field scales with the actual distance relative to the nominal one. If either is not
    // positive, k is 1, which avoids a division by zero and a negative factor.
    double k = nominal > 0 && actual > 0 ? actual / nominal : 1.0;
    // With focal length 160, half-angle 20 and no extension, e is 160 * 20 * pi / 180, about 55.85
    // mm. A nominal distance of 200 and a tube of 10 make k 1.05 and e about 58.64 mm.
    double e = std::fabs(focal * scanner.GetScanAngleX() * kPi / 180.0 * k);
    double f = std::fabs(focal * scanner.GetScanAngleY() * kPi / 180.0 * k);
    double side = std::fabs(lens.GetFieldSize());
    out[0] = e;
    out[1] = f;
    // The lens gives a full side length, hence the half. Without one, the rectangle with
    // half-sizes e / sqrt(2) and f / sqrt(2) is used, whose corners lie exactly on the ellipse.
    out[2] = side > 0 ? side / 2.0 * k : e / std::sqrt(2.0);
    out[3] = side > 0 ? side / 2.0 * k : f / std::sqrt(2.0);
}

}  // namespace

PHead::PHead(CPerDatabase* database) : CSubject(database) {}

PHead::~PHead() = default;

FieldTable<6> PHead::Fields() const
{
    // One table of field addresses serves reading, writing and copying, so constness is cast away
    // here. Const callers must only read through it.
    auto* self = const_cast<PHead*>(this);
    return {{
        {"HeadName", FieldKind::Text, &self->m_strScannerName},
        {"LensName", FieldKind::Text, &self->m_strLensName},
        {"UseEllipticMarkingField", FieldKind::TrueFalse, &self->m_bElliptic},
        {"Rotation", FieldKind::Double2, &self->m_dRotation},
        {"FocalDifference", FieldKind::Float6, &self->m_fFocalDifference},
        {"TubeLength", FieldKind::Float6, &self->m_fTubeLength},
    }};
}

std::vector<const char*> PHead::GetStoredNames() const
{
    // Six of these names come from the Fields table; the others have their own branches in
    // GetAttribute. A new name needs an entry here as well as a way to read and set it, or it does
    // not get into the record.
    return {"UUID",        "HeadName",        "LensName",         "UserMarkingRect", "UseEllipticMarkingField",
            "Rotation",    "Translation",     "Scale",            "PilotTranslation", "PilotScale",
            "FocalDifference", "TubeLength",  "MarkingField"};
}

bool PHead::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
        return true;
    }
    if (name == "UserMarkingRect") {
        double mm[4] = {m_userRect.x1 / kUnitsPerMm, m_userRect.x2 / kUnitsPerMm, m_userRect.y1 / kUnitsPerMm,
                        m_userRect.y2 / kUnitsPerMm};
        value = FormatNamed(kRectNames, mm, 4);
        return true;
    }
    if (name == "MarkingField") {
        value = FormatNamed(kFieldNames, m_markingField, 4);
        return true;
    }
    const double* pair = name == "Translation"        ? m_translation
                         : name == "Scale"            ? m_scale
                         : name == "PilotTranslation" ? m_pilotTranslation
                         : name == "PilotScale"       ? m_pilotScale
                                                      : nullptr;
    if (pair) {
        value = FormatPair(pair[0], pair[1]);
        return true;
    }
    return GetTableAttribute(Fields(), name, value);
}

bool PHead::SetAttribute(std::string_view name, const char* text)
{
    if (name == "UserMarkingRect") {
        // Parsed into locals first, so a text that fails leaves the present rectangle as it was.
        double mm[4];
        if (!text || !ParseNamedNumbers(text, kRectNames, mm, 4))
            return false;
        int32_t units[4];
        for (int i = 0; i < 4; ++i) {
            // Rounds because mm values such as 0.1 have no exact binary form and a plain cast
            // could lose one unit.
            double v = std::round(mm[i] * kUnitsPerMm);
            // Written as a negated range so that NaN is refused too; casting such a value to
            // int32_t would be undefined. The upper limit is 214748.3647 mm.
            if (!(v >= INT32_MIN && v <= INT32_MAX))
                return false;
            units[i] = static_cast<int32_t>(v);
        }
        m_userRect = {units[0], units[1], units[2], units[3]};
        return true;
    }
    if (name == "MarkingField") {
        double mm[4];
        if (!text || !ParseNamedNumbers(text, kFieldNames, mm, 4))
            return false;
        for (int i = 0; i < 4; ++i)
            m_markingField[i] = mm[i];
        return true;
    }
    double* pair = name == "Translation"        ? m_translation
                   : name == "Scale"            ? m_scale
                   : name == "PilotTranslation" ? m_pilotTranslation
                   : name == "PilotScale"       ? m_pilotScale
                                                : nullptr;
    if (pair)
        return text && ParsePair(text, pair[0], pair[1]);
    // A negative result means that the table does not know the name, which then goes to CSubject.
    // For a known name only 1 counts as success.
    int result = SetTableAttribute(Fields(), name, text);
    return result < 0 ? CSubject::SetAttribute(name, text) : result == 1;
}

void PHead::Store(COStream& os)
{
    std::vector<const char*> names = GetStoredNames();
    StoreAttributeRecord(*this, os, CollectAttributes(*this, names.data(), names.size()));
}

void PHead::Restore(CIStream& is)
{
    RestoreAttributeRecord(*this, is);
}

void PHead::CopyValues(const PHead& other)
{
    // The UUID is copied too, so a copy, also one made by Clone, carries the identity of its
    // source.
    SetUuid(other.GetUuid());
    CopyTable(other.Fields(), Fields());
    m_userRect = other.m_userRect;
    for (int i = 0; i < 2; ++i) {
        m_translation[i] = other.m_translation[i];
        m_scale[i] = other.m_scale[i];
        m_pilotTranslation[i] = other.m_pilotTranslation[i];
        m_pilotScale[i] = other.m_pilotScale[i];
    }
    for (int i = 0; i < 4; ++i)
        m_markingField[i] = other.m_markingField[i];
    // Goes along with the copied field: a copy of a validated head does not compute it again in
    // Validate.
    m_bValidated = other.m_bValidated;
    // CopyOwnValues expects a head of exactly this class. Between different head classes only the
    // values held here are copied.
    if (typeid(*this) == typeid(other))
        CopyOwnValues(other);
}

void PHead::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    CSubject::Assign(other);
    if (auto* head = dynamic_cast<const PHead*>(&other))
        CopyValues(*head);
}

void PHead::CopyFrom(const PHead& other)
{
    if (&other == this)
        return;
    // Calls PPersistent directly and passes over CSubject::Assign, which would also take over the
    // observers.
    PPersistent::Assign(other);
    CopyValues(other);
}

std::unique_ptr<PHead> PHead::Clone() const
{
    std::unique_ptr<PHead> copy = MakeEmpty();
    copy->CopyFrom(*this);
    return copy;
}

void PHead::Validate()
{
    if (m_bValidated)
        return;
    UpdateDerived();
    // Set even if lens or scanner was missing, so a later Validate does not try again; Recalculate
    // or UpdateDerived does.
    m_bValidated = true;
}

void PHead::Recalculate()
{
    // Validate does nothing on a head already validated, so the second call is what renews the
    // field there.
    Validate();
    UpdateDerived();
}

void PHead::UpdateDerived()
{
    const CLens* lens = GetLens();
    const CScanner* scanner = GetScanner();
    // Takes the head's own tube length and not the "EEPROM" entry, so the stored field can differ
    // from what GetMarkingField gives for -1.
    if (lens && scanner)
        ComputeField(*lens, *scanner, m_fFocalDifference, m_fTubeLength, m_markingField);
}

MarkingField PHead::GetStoredMarkingField() const
{
    return {static_cast<float>(m_markingField[0] * kUnitsPerMm), static_cast<float>(m_markingField[1] * kUnitsPerMm),
            static_cast<float>(m_markingField[2] * kUnitsPerMm), static_cast<float>(m_markingField[3] * kUnitsPerMm)};
}

CLens* PHead::GetLens() const
{
    if (!m_pDatabase || m_strLensName.empty())
        return nullptr;
    // The entry stays with the database; the result is null also when the entry has another class.
    return dynamic_cast<CLens*>(m_pDatabase->GetEntry("Lenses", m_strLensName.c_str()));
}

CScanner* PHead::GetScanner() const
{
    if (!m_pDatabase || m_strScannerName.empty())
        return nullptr;
    return dynamic_cast<CScanner*>(m_pDatabase->GetEntry("Scanner", m_strScannerName.c_str()));
}

float PHead::GetLensFocalValue() const
{
    const CLens* lens = GetLens();
    return lens ? static_cast<float>(lens->GetFocalLength()) : 0.0f;
}

float PHead::GetFocusDistance() const
{
    const CLens* lens = GetLens();
    return lens ? m_fFocalDifference + static_cast<float>(lens->GetFocalLength()) : 0.0f;
}

void PHead::GetMarkingField(float& e, float& f, float& x, float& y, float tubeLength) const
{
    const CLens* lens = GetLens();
    const CScanner* scanner = GetScanner();
    if (!lens || !scanner)
        return;
    double tube = tubeLength;
    // -1 is a marker compared exactly. The own length is set first and replaced only if the entry
    // exists and its text parses as a number.
    if (tubeLength == -1.0f) {
        tube = m_fTubeLength;
        auto* entry = m_pDatabase ? dynamic_cast<CTextString*>(m_pDatabase->GetEntry("EEPROM", "TUBE_LENGTH")) : nullptr;
        double stored = 0;
        if (entry && ParseDouble(entry->GetText(), stored))
            tube = stored;
    }
    double mm[4];
    // Works on a local array, so asking for another tube length does not touch the stored field.
    ComputeField(*lens, *scanner, m_fFocalDifference, tube, mm);
    e = static_cast<float>(mm[0] * kUnitsPerMm);
    f = static_cast<float>(mm[1] * kUnitsPerMm);
    x = static_cast<float>(mm[2] * kUnitsPerMm);
    y = static_cast<float>(mm[3] * kUnitsPerMm);
}

HeadTransform PHead::GetTransform() const
{
    return {static_cast<float>(m_dRotation), static_cast<float>(m_translation[0] * kUnitsPerMm),
            static_cast<float>(m_translation[1] * kUnitsPerMm), static_cast<float>(m_scale[0]),
            static_cast<float>(m_scale[1])};
}

bool PHead::SetLens(const char* name)
{
    // Clearing the name leaves the stored marking field at its last computed value.
    if (!name || !*name) {
        m_strLensName.clear();
        return true;
    }
    if (!m_pDatabase || !dynamic_cast<CLens*>(m_pDatabase->GetEntry("Lenses", name))) {
        std::printf("Linse %s nicht in der Datenbank gefunden\n", name);
        std::fflush(stdout);
        return false;
    }
    m_strLensName = name;
    UpdateDerived();
    return true;
}

bool PHead::SetScannerName(const char* name)
{
    if (!name || !*name) {
        m_strScannerName.clear();
        return true;
    }
    // Fails without output, unlike SetLens; the old name and field stay.
    if (!m_pDatabase || !dynamic_cast<CScanner*>(m_pDatabase->GetEntry("Scanner", name)))
        return false;
    m_strScannerName = name;
    UpdateDerived();
    return true;
}

bool PHead::IsObjectiveAllowed(std::string_view productNumber) const
{
    const CScanner* scanner = GetScanner();
    productNumber = Trim(productNumber);
    // An empty number is refused here because it would otherwise match an empty item, as in
    // "100;;200".
    if (!scanner || productNumber.empty())
        return false;
    // The list is kept in a local because rest points into it during the loop.
    std::string list = scanner->GetAllowedObjectives();
    std::string_view rest = list;
    while (!rest.empty()) {
        std::size_t end = rest.find(';');
        // Whole items are compared after trimming: "200" matches in "100; 200", but "20" does not.
        // For the last item end is npos and substr takes all that remains.
        if (Trim(rest.substr(0, end)) == productNumber)
            return true;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return false;
}
