#pragma once
#include "core/model/internal/ComponentKeys.h"
#include "core/persist/PPersistent.h"

#include <optional>
#include <string>

class CKeyValueFile;
class CScanner;

// An objective (lens), filled from its description file ("comps/*.obj"); stored in
// category "Lenses" under its name.
//
// Its attributes are the file's keys ("NAME", "COMMENT", "VERSION", "PRODUCT_NUMBER",
// "FOCAL_LENGTH", "MOUNTING_DISTANCE", "FIELD_SIZE", ...) with their texts; any
// further key of the file is kept too. Lengths are millimetres.
class CLens : public PPersistent {
public:
    explicit CLens(CPerDatabase* database = nullptr);
    CLens& operator=(const CLens& other);

    const char* GetClassName() const override { return "CLens"; }
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    void Assign(const PPersistent& other) override;

    // Fill a lens or a scanner from a component file: its keys replace the object's.
    // With strict set the file must give a NAME (a lens also FOCAL_LENGTH and
    // MOUNTING_DISTANCE as numbers); without it any file with a key line will do.
    // False, object unchanged, otherwise, for a null object, or when the file cannot
    // be read ("File not found ..."); an empty path writes
    // "CLens::CreateLens failed - no path" (or "...CreateScanner...").
    static bool CreateLens(CLens* lens, const CKeyValueFile& file, bool strict);
    static bool CreateLens(CLens* lens, const char* path, bool strict);
    static bool CreateScanner(CScanner* scanner, const CKeyValueFile& file, bool strict);
    static bool CreateScanner(CScanner* scanner, const char* path, bool strict);
    bool CreateLens(const char* path, bool strict) { return CreateLens(this, path, strict); }

    std::string GetLensName() const;
    std::string GetProductNumber() const;
    double GetFocalLength() const { return m_keys.GetNumber("FOCAL_LENGTH"); }
    double GetMountingDistance() const { return m_keys.GetNumber("MOUNTING_DISTANCE"); }
    // Side of the square field the lens is rated for; 0 when not given.
    double GetFieldSize() const { return m_keys.GetNumber("FIELD_SIZE"); }
    std::optional<std::string> GetValue(std::string_view key) const;

    qx::product::ComponentKeys& Keys() { return m_keys; }
    const qx::product::ComponentKeys& Keys() const { return m_keys; }

private:
    qx::product::ComponentKeys m_keys;
};
