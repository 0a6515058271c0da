#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class PPersistent;

// What an ActiveDbObject holds: one persistent object with the category and name
// it belongs under, whether it is borrowed from a database ("DbPointer": never
// deleted here) and a changed mark ("HasChanged") for the callers.
//
// Objects made here live in the process-wide database (Database::GetDefault)
// until the database control stores them elsewhere. Texts are UTF-8.
class CDbObjectHolder {
public:
    CDbObjectHolder() = default;
    CDbObjectHolder(const CDbObjectHolder&) = delete;
    CDbObjectHolder& operator=(const CDbObjectHolder&) = delete;
    ~CDbObjectHolder() { Release(); }

    // Lets the object go: a borrowed one is forgotten (and the flag turned off),
    // an owned one deleted. Holds nothing afterwards.
    void Release();
    // Holds a new owned object (the held one released first).
    void Hold(std::unique_ptr<PPersistent> object);
    // Holds a database's object, borrowed.
    void Borrow(PPersistent* object);
    PPersistent* GetObject() const { return m_pObject; }

    const std::string& GetCategory() const { return m_sCategory; }
    const std::string& GetName() const { return m_sName; }
    void SetCategory(std::string_view category) { m_sCategory = category; }
    void SetName(std::string_view name) { m_sName = name; }
    bool IsDbPointer() const { return m_bDbPointer; }
    bool HasChanged() const { return m_bHasChanged; }

    // Releases what is held and makes an owned object of the class ("CJob" and
    // the parameter-set aliases included); false for an unknown class.
    bool CreateDbObject(std::string_view className);

    // Properties: "Classname", "Category", "DbName", "ModificationTime",
    // "HasChanged", else the object's attributes.
    bool GetProperty(std::string_view name, std::string& value) const;
    // The same value as a view: a template's text where it is stored (valid while the
    // template keeps it), any other property in `scratch`.
    bool GetPropertyView(std::string_view name, std::string& scratch, std::string_view& value) const;
    // "DbPointer", "HasChanged", "Category", "DbName", else the object's attributes.
    bool SetProperty(std::string_view name, std::string_view value);

    // The object's record: its length, the record into a buffer of exactly
    // that many bytes or more (false when it does not fit), and read back (false
    // for a record that does not read whole).
    std::size_t GetStoreSize() const;
    bool Store(char* buffer, std::size_t length) const;
    bool Restore(const char* buffer, std::size_t length);

    // "Glyph:<code>:<x offset>:<width>:<y offset>" with a graphic object's
    // record: enters the glyph into the held stroke font and dumps the font.
    // Other names set an ordinary property to the buffer's text (up to its first
    // NUL, within length).
    bool SetPropertyFromBuffer(std::string_view name, const char* buffer, std::size_t length);

    // Reads a file of the format into the holder (see DbObjectImport.cpp).
    bool Import(std::string_view format, const std::string& fileName);
    // Writes the held object as an object file; the extension follows its class
    // and category. The old file stays when writing fails.
    bool Export(const std::string& fileName) const;

    // The text after the last '\' or '/' up to its first '.'.
    static std::string FileTitle(std::string_view path);
    // The extension an export of the object gets.
    static std::string ExportExtension(std::string_view className, std::string_view category);
    // Writes "~import" in the temp folder: the held object's class name, ':'
    // and its record. False when it cannot be written.
    bool WriteImportDump() const;

private:
    bool ImportLogoThroughMorcel(const std::string& fileName);
    bool ImportConvertedDrawing(const std::string& fileName);
    bool ImportFont(const std::string& type, const std::string& fileName);

    PPersistent* m_pObject = nullptr;
    std::string m_sCategory;
    std::string m_sName;
    bool m_bDbPointer = false;
    bool m_bHasChanged = false;
};
