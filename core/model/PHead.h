#pragma once
#include "core/model/internal/ProductRecord.h"
#include "core/model/internal/FieldTable.h"
#include "core/persist/CSubject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLens;
class CScanner;

// Placement of jobs drawn for a head: scale first, then rotation, then translation
// (p' = R(rotation) * S(sx, sy) * p + (tx, ty)). Degrees and 1/10000 mm.
struct HeadTransform {
    float rotation = 0.0f;
    float tx = 0.0f;
    float ty = 0.0f;
    float sx = 1.0f;
    float sy = 1.0f;
    friend bool operator==(const HeadTransform&, const HeadTransform&) = default;
};

// A rectangle of the marking field in 1/10000 mm.
struct MarkingRect {
    int32_t x1 = 0;
    int32_t x2 = 0;
    int32_t y1 = 0;
    int32_t y2 = 0;
    friend bool operator==(const MarkingRect&, const MarkingRect&) = default;
};

// Where a head can mark, in 1/10000 mm: the half-axes e (X) and f (Y) of the
// elliptic field and the half-sizes x, y of the rectangular field.
struct MarkingField {
    float e = 0.0f;
    float f = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const MarkingField&, const MarkingField&) = default;
};

// A marking head: its scan head type ("HeadName", an entry of "Scanner"), its lens
// ("LensName", an entry of "Lenses"), its placement, the pilot laser's placement,
// tube length and focal difference, and the usable marking field. Lens and scanner
// are looked up by name whenever they are needed, so a replaced entry is never
// reached through a stale pointer.
//
// Attributes (texts as the head page writes them; lengths in mm):
// "UserMarkingRect" "x1=%f,x2=%f,y1=%f,y2=%f", "Rotation" "%.2f", "PilotScale",
// "PilotTranslation", "Translation", "Scale" "x=%f,y=%f", "UseEllipticMarkingField"
// "true"/"false", "FocalDifference", "TubeLength" "%f", "HeadName", "LensName",
// "MarkingField" "e=%f,f=%f,x=%f,y=%f" (the field last computed, see UpdateDerived).
class PHead : public CSubject {
public:
    ~PHead() override;

    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    // Persistent slots, observers and every value of another head.
    void Assign(const PPersistent& other) override;
    // Values, UUID, name and time stamp of another head; observers stay.
    void CopyFrom(const PHead& other);
    // A copy of the same class attached to the same database, without observers.
    std::unique_ptr<PHead> Clone() const;

    // Computes the head data once (the marking field from lens and scanner).
    virtual void Validate();
    // Validates and recomputes the lens and scanner data.
    virtual void Recalculate();
    // Computes the stored marking field from lens, scanner and the own tube length;
    // without lens or scanner it stays as it is.
    void UpdateDerived();
    // Notification passed on by the orders; no effect for these head classes.
    virtual void NotifyHead() {}

    // "FocalDifference" plus the lens's focal length; 0 without lens.
    float GetFocusDistance() const;
    // The lens's FOCAL_LENGTH; 0 without lens.
    float GetLensFocalValue() const;
    // The marking field from lens, scanner and tube length in 1/10000 mm (the tube in mm; -1
    // takes "EEPROM" / "TUBE_LENGTH", or the head's own tube length when that entry is missing).
    // The outputs stay unchanged without lens or scanner.
    void GetMarkingField(float& e, float& f, float& x, float& y, float tubeLength) const;
    float GetRotation() const { return static_cast<float>(m_dRotation); }
    HeadTransform GetTransform() const;

    // Selects the lens of that name from "Lenses"; a missing one writes "Linse <name>
    // nicht in der Datenbank gefunden" and keeps the selection. Empty clears.
    bool SetLens(const char* name);
    // Selects the scan head type of that name from "Scanner" and recomputes the head's
    // data; false (selection kept) when it is missing. Empty clears.
    bool SetScannerName(const char* name);
    void ReleaseScanner() { m_strScannerName.clear(); }
    void ReleaseLens() { m_strLensName.clear(); }
    // True when the product number is one of the scanner's ALLOWED_OBJECTIVES.
    bool IsObjectiveAllowed(std::string_view productNumber) const;

    // The selected entries, or null when missing.
    CLens* GetLens() const;
    CScanner* GetScanner() const;
    const std::string& GetLensName() const { return m_strLensName; }
    const std::string& GetScannerName() const { return m_strScannerName; }

    float GetFocalDifference() const { return m_fFocalDifference; }
    void SetFocalDifference(float value) { m_fFocalDifference = value; }
    float GetTubeLength() const { return m_fTubeLength; }
    bool IsEllipticMarkingField() const { return m_bElliptic; }
    const MarkingRect& GetUserMarkingRect() const { return m_userRect; }
    // The field last computed by UpdateDerived (or stored as "MarkingField").
    MarkingField GetStoredMarkingField() const;

protected:
    explicit PHead(CPerDatabase* database);

    // A new head of the same class on the same database.
    virtual std::unique_ptr<PHead> MakeEmpty() const = 0;
    // The attribute names a record holds, in order; subclasses append theirs.
    virtual std::vector<const char*> GetStoredNames() const;
    // Copies the subclass's own values (called with a head of the same class).
    virtual void CopyOwnValues(const PHead& other) {}

private:
    qx::product::FieldTable<6> Fields() const;
    void CopyValues(const PHead& other);

    std::string m_strScannerName;
    std::string m_strLensName;
    MarkingRect m_userRect;
    bool m_bElliptic = true;
    double m_dRotation = 0.0;
    double m_translation[2] = {0.0, 0.0};
    double m_scale[2] = {1.0, 1.0};
    double m_pilotTranslation[2] = {0.0, 0.0};
    double m_pilotScale[2] = {1.0, 1.0};
    float m_fFocalDifference = 0.0f;
    float m_fTubeLength = 0.0f;
    double m_markingField[4] = {0.0, 0.0, 0.0, 0.0};  // e, f, x, y in mm
    bool m_bValidated = false;
};
