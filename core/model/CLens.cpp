/*
 * Fills lenses and scanners from component files and passes attribute access, storing and
 * restoring on to shared component functions that work on the object's key table. The path
 * overloads read the file and then call the overload taking a CKeyValueFile, which parses and
 * checks the keys before touching the target. The getters look the texts up in the table on every
 * call.
 */
#include "core/model/CLens.h"

#include "core/model/CKeyValueFile.h"
#include "core/model/CScanner.h"
#include "core/model/internal/ModelText.h"

#include <cstdio>

using namespace qx::product;

namespace {

// False for a missing key as well as for a text that ParseDouble rejects.
bool HasNumber(const ComponentKeys& keys, std::string_view key)
{
    const std::string* text = keys.Find(key);
    double value = 0;
    return text && ParseDouble(*text, value);
}

bool HasName(const ComponentKeys& keys)
{
    const std::string* name = keys.Find("NAME");
    return name && !name->empty();
}

bool ReadComponentFile(const char* path, const char* what, CKeyValueFile& file)
{
    // Checked here because Read returns false for an empty path without printing anything.
    if (!path || !*path) {
        std::printf("CLens::%s failed - no path\n", what);
        std::fflush(stdout);
        return false;
    }
    return file.Read(path);
}

}  // namespace

CLens::CLens(CPerDatabase* database) : PPersistent(database) {}

CLens& CLens::operator=(const CLens& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void CLens::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    // Only another lens has keys to copy; from an object of a different class just the base part
    // is taken.
    if (auto* lens = dynamic_cast<const CLens*>(&other)) {
        SetUuid(lens->GetUuid());
        m_keys = lens->m_keys;
    }
}

bool CLens::GetAttribute(std::string_view name, std::string& value) const
{
    return GetComponentAttribute(*this, m_keys, name, value);
}

bool CLens::SetAttribute(std::string_view name, const char* text)
{
    // Three outcomes: negative means the name is left to the base class, 1 means the value was
    // set, and any other result is a refusal.
    int result = SetComponentAttribute(m_keys, name, text);
    return result < 0 ? PPersistent::SetAttribute(name, text) : result == 1;
}

void CLens::Store(COStream& os)
{
    StoreComponent(*this, m_keys, os);
}

void CLens::Restore(CIStream& is)
{
    RestoreComponent(*this, m_keys, is);
}

std::string CLens::GetLensName() const
{
    const std::string* name = m_keys.Find("NAME");
    return name ? *name : std::string();
}

std::string CLens::GetProductNumber() const
{
    const std::string* number = m_keys.Find("PRODUCT_NUMBER");
    return number ? *number : std::string();
}

std::optional<std::string> CLens::GetValue(std::string_view key) const
{
    const std::string* value = m_keys.Find(key);
    // Unlike the two getters above, this keeps a missing key apart from an empty value.
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool CLens::CreateLens(CLens* lens, const CKeyValueFile& file, bool strict)
{
    // Keys are collected in a local table and moved into the lens only after every check has
    // passed, so a refused file leaves the lens as it was.
    ComponentKeys keys;
    if (!lens || !keys.LoadFrom(file))
        return false;
    if (strict && (!HasName(keys) || !HasNumber(keys, "FOCAL_LENGTH") || !HasNumber(keys, "MOUNTING_DISTANCE")))
        return false;
    lens->m_keys = std::move(keys);
    return true;
}

bool CLens::CreateLens(CLens* lens, const char* path, bool strict)
{
    CKeyValueFile file;
    // The order matters: a null lens stops the chain before a message is printed or a file is
    // opened, and the keys are looked at only after a successful read.
    return lens && ReadComponentFile(path, "CreateLens", file) && CreateLens(lens, file, strict);
}

bool CLens::CreateScanner(CScanner* scanner, const CKeyValueFile& file, bool strict)
{
    ComponentKeys keys;
    if (!scanner || !keys.LoadFrom(file))
        return false;
    // A scanner needs only its name; no numeric keys are demanded as they are for a lens.
    if (strict && !HasName(keys))
        return false;
    scanner->Keys() = std::move(keys);
    return true;
}

bool CLens::CreateScanner(CScanner* scanner, const char* path, bool strict)
{
    CKeyValueFile file;
    return scanner && ReadComponentFile(path, "CreateScanner", file) && CreateScanner(scanner, file, strict);
}
