#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDbMap;
class CIStream;
class COStream;
class CSysFontPool;
class CVarList;
class PDC;
class PPersistent;

namespace qx {
enum class OwnFileKind;
}

// The object database: categories, each a CDbMap from name to persistent object,
// under a root map. The database owns every object it holds; GetEntry lends.
// Names are compared byte by byte (case-sensitive). Stream layout, change counts
// and reference texts: docs/formats.md.
//
// Not thread-safe: callers that share a database serialise their calls.
class CPerDatabase {
public:
    static constexpr int kFileVersion = 33;  // written, and the highest one read

    CPerDatabase();
    CPerDatabase(const CPerDatabase&) = delete;
    CPerDatabase& operator=(const CPerDatabase&) = delete;
    virtual ~CPerDatabase();

    // --- entries -----------------------------------------------------------
    // With a name the object under (category, name); without one the category's
    // own slot (normally its CDbMap). Null when missing.
    PPersistent* GetEntry(const char* category, const char* name = nullptr) const;
    // The category's map, null when missing or not a map.
    CDbMap* GetCategory(std::string_view category) const;
    // Name of the category's first entry in key order; null when missing or empty.
    const char* GetFirstEntryName(const char* category) const;
    // Category and name of a held object; outputs untouched on false. For a
    // category slot itself the name is empty.
    bool FindEntryName(const PPersistent* object, std::string& category, std::string& name) const;

    // Puts the object under (category, name), creating the category. An object
    // already there is replaced and deleted, its observers moving to the new one;
    // the object already stored there changes nothing. A null or empty name puts
    // the object in the category's own slot. An object held elsewhere in this
    // database moves. Touch stamps it with now and the next change count.
    // Takes ownership when it returns true; false (caller keeps the object) for
    // null arguments or when the object's IsValid refuses the place.
    bool InsertEntry(PPersistent* object, const char* category, const char* name, bool touch = false);

    // Deletes the entry (or without a name the whole category). 0 only when an
    // observer still watches it (a line on stderr, entry kept); 1 otherwise, also
    // when nothing was there. With stamp the database's change time becomes now.
    int EraseEntry(const char* category, const char* name, bool stamp = false);
    // Moves the entry to the new name, into the target category when given.
    // 1 on success; 0 when it is missing, observed, the target name is taken or
    // the object refuses the place.
    int RenameEntry(const char* category, const char* oldName, const char* newName,
                    const char* targetCategory = nullptr);
    // Renames the "Order" and the "Template" entry of a job and tells the order
    // its new template name (attribute "Template"). False when the order is
    // missing or observed; false with the order moved back when the template
    // cannot follow.
    bool RenameJob(const char* oldName, const char* newName);

    // A new empty object of a registered class bound to this database, or null.
    std::unique_ptr<PPersistent> CreateObject(std::string_view className);
    // A new object of the same class assigned from the given one; null for null.
    std::unique_ptr<PPersistent> CloneEntry(const PPersistent* object);

    // Empties every category; with deleteRoot the root map goes too.
    virtual void Clear(bool deleteRoot = false);

    // --- stream ------------------------------------------------------------
    // Writes the database stream; flag is recorded in the "Database:" line.
    // With fontsAndLogosApart the "Font" and "Logo" entries are written without
    // bodies (their own files hold them). True when the stream is still good; a
    // record writer's exception also gives false.
    bool Store(COStream& os, bool flag = true);
    bool Store(COStream& os, bool flag, bool fontsAndLogosApart);
    // Reads a database stream, replacing the content. 1 on success; 0 for a
    // refused header (file version above 33) or a malformed stream, with the old
    // content kept (GetRestoreError tells why). ownFiles: bodies of a split
    // stream come from own files in GetFolder(); trailers: trailer-in-stream for
    // every object made. A record reader's exception (not 2323) passes on, the old
    // content kept.
    int Restore(CIStream& is, bool ownFiles = true, bool trailers = true);
    const std::string& GetRestoreError() const { return m_restoreError; }
    int GetFileVersion() const { return m_iFileVersion; }

    // Writes every "Font" entry to "<name>.fn.gz" and every "Logo" entry to
    // "<name>.lgo.gz" in the folder; false when any name is refused or any write
    // fails (the others are still written).
    bool ExportFontsAndLogos(const std::string& folder);
    // Gives the own-file record of every "Font" and "Logo" entry to sink (name,
    // kind, record text), stopping at the first one sink refuses; false then, and
    // for a refused name or a record that cannot be stored (unless sink is
    // given them all anyway: keepGoing).
    using OwnFileSink = std::function<bool(const std::string&, qx::OwnFileKind, std::string_view)>;
    bool StoreFontsAndLogos(const OwnFileSink& sink, bool keepGoing = false);
    // Folder of the own files: where the database file was read or written.
    const std::string& GetFolder() const { return m_folder; }
    void SetFolder(std::string folder) { m_folder = std::move(folder); }

    // --- orders --------------------------------------------------------------
    // Prepares every "Order" entry that can be prepared (qx::IPreparable),
    // ignoring PPersistent::Exception, and sets the two progressive flags.
    void PrepareOrders(PDC* device = nullptr);
    bool UsesProgressiveFilling() const { return m_bProgressiveFilling; }
    bool UsesProgressiveIDMatrix() const { return m_bProgressiveIDMatrix; }

    // --- changes and references -------------------------------------------------
    // One line per entry of every category changed since changeId, or a single
    // line end; then flushes and sets changeId to the current change count.
    void WriteChanges(std::int64_t& changeId, COStream& os) const;
    void WriteEntryRef(COStream& os, const char* category, const char* name) const;
    void WriteSubjectRef(COStream& os, const char* category, const char* name) const;

    std::int64_t GetChangeCount() const { return m_iChangeCount; }
    // Raises the change counter and returns the new value.
    std::int64_t NextChangeCount() { return ++m_iChangeCount; }
    // Gives the category that holds the object (and the root) the object's time
    // stamp and change count; called by PPersistent::Touch.
    void EntryTouched(const PPersistent& object);

    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool changed = true) { m_bChanged = changed; }
    void ClearChanged() { m_bChanged = false; }

    // --- time stamps -------------------------------------------------------------
    // The root map's stamp; false without a root.
    bool GetTimeStamp(struct tm& out) const;
    // The root map's stamp alone; nothing without a root.
    void SetTimeStamp(const struct tm& time);
    // The stamp of the root, every category and every entry.
    void SetTimeStampAll(const struct tm& time);

    // --- other state ---------------------------------------------------------------
    // Null when none was set.
    const char* GetVersionText() const { return m_bHasVersionText ? m_versionText.c_str() : nullptr; }
    void SetVersionText(const char* text);

    // The variable list and the system-font pool of later layers; not owned.
    CVarList* GetVarList() const { return m_pVarList; }
    void RegisterVarList(CVarList* list) { m_pVarList = list; }
    CSysFontPool* GetFontPool() const { return m_pFontPool; }
    void SetFontPool(CSysFontPool* pool) { m_pFontPool = pool; }

    // The root map of categories; null after Clear(true) until something is inserted.
    CDbMap* GetRoot() const { return m_pRoot.get(); }

protected:
    // Back to the state of a new database.
    void ResetAll();

private:
    CDbMap& Root();
    CDbMap& MakeCategory(std::string_view category);
    // A new change count for a category (and the root) after a change of its names.
    void CategoryChanged(CDbMap* category);
    void StampRootNow();
    bool IsObserved(const PPersistent* object) const;
    void SetChangeCountAll(std::int64_t count);
    int MoveEntry(const char* category, const char* oldName, const char* newName,
                  const char* targetCategory, const PPersistent* allowedObserver);
    void WriteRef(COStream& os, const PPersistent* object, std::vector<const PPersistent*>& path,
                  bool observers) const;

    std::unique_ptr<CDbMap> m_pRoot;
    bool m_bChanged = false;
    std::int64_t m_iChangeCount = 0;
    int m_iFileVersion = kFileVersion;
    std::string m_versionText;
    bool m_bHasVersionText = false;
    bool m_bProgressiveFilling = false;
    bool m_bProgressiveIDMatrix = false;
    std::string m_folder;
    std::string m_restoreError;
    CVarList* m_pVarList = nullptr;
    CSysFontPool* m_pFontPool = nullptr;
};
