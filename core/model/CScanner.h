#pragma once
#include "core/model/internal/ComponentKeys.h"
#include "core/persist/PPersistent.h"

#include <cstdint>
#include <optional>
#include <string>

// A scan head type, filled from its description file ("comps/*.hd") by
// CLens::CreateScanner; stored in category "Scanner" under its name.
//
// Its attributes are the file's keys ("NAME", "PRODUCT_NUMBER", "ALLOWED_OBJECTIVES",
// "MAX_JUMP_SPEED", "MAX_MARKING_SPEED", "SCAN_ANGLE_X", "SCAN_ANGLE_Y", ...) with
// their texts; any further key of the file is kept too.
class CScanner : public PPersistent {
public:
    explicit CScanner(CPerDatabase* database = nullptr);
    CScanner& operator=(const CScanner& other);

    const char* GetClassName() const override { return "CScanner"; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    void Assign(const PPersistent& other) override;

    // The NAME of the file (empty when none).
    std::string GetScannerName() const;
    // The ';'-separated product numbers of the lenses the head takes; empty when none.
    std::string GetAllowedObjectives() const;
    // Optical deflection half-angles in degrees (0 when not given).
    double GetScanAngleX() const { return m_keys.GetNumber("SCAN_ANGLE_X"); }
    double GetScanAngleY() const { return m_keys.GetNumber("SCAN_ANGLE_Y"); }
    std::optional<std::string> GetValue(std::string_view key) const;

    qx::product::ComponentKeys& Keys() { return m_keys; }
    const qx::product::ComponentKeys& Keys() const { return m_keys; }

private:
    qx::product::ComponentKeys m_keys;
};
