#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

class COrder;
class CPerDatabase;
class CSysFontPool;
class PDynamic;
class POrder;
struct CTimeRecord;

// Access to the variables of the marking jobs: the named dynamic fields of
// every COrder of the database category "Order". Reads and sets them by job
// and variable name, gives the list texts of the controller protocol
// ("VList:", "VNameList:", "VNameListT:") and writes and reads the variable
// block, one memory area (the controller's battery-backed SRAM or its image)
// that holds every variable's value so that values survive a restart.
//
// Block: "V3:", then per COrder in name order "<job>:<field count>:" and per
// named field "<store size>:" followed, for a size above 0, by its slot of
// exactly that many bytes and ':'; then "END_OF_VARIABLE_BLOCK" and, as room
// remains, a zero byte and ':'. After Store every field keeps its slot, so a
// later value change is written through to the block: the block must stay
// alive (and in place) while the jobs are used, or be stored again.
//
// The block holds values only: which field a slot is for follows from the
// job's field order. A list remembers what its last Store wrote into which
// block, so that Restore into that same block gives each slot back to the
// field that is the same variable (PDynamic::GetVariableKey) after a job was
// built again from a changed template: a field the new text defines otherwise
// starts from its template value, and one that moved finds its slot. A block
// the list did not write (a restart, the controller's) is read by field order.
//
// Every reading of the block is bounded by its size: names, counts and sizes
// come from a file or the controller.
class CVarList {
public:
    static constexpr const char* kVersion = "V3";
    static constexpr const char* kEndMarker = "END_OF_VARIABLE_BLOCK";
    static constexpr const char* kIncompatibleMessage =
        "Incompatible version of variables in SRAM, all values are set to default";
    static constexpr const char* kNoFitMessage =
        "___________________Variables do not fit into SRAM__________________";

    // A field found by UUID with its job locked; the lock goes with the guard.
    class FieldLock {
    public:
        FieldLock() = default;
        FieldLock(COrder* job, PDynamic* field) : m_pJob(job), m_pField(field) {}
        FieldLock(FieldLock&& other) noexcept : m_pJob(other.m_pJob), m_pField(other.m_pField)
        {
            other.m_pJob = nullptr;
            other.m_pField = nullptr;
        }
        FieldLock& operator=(FieldLock&& other) noexcept;
        FieldLock(const FieldLock&) = delete;
        FieldLock& operator=(const FieldLock&) = delete;
        ~FieldLock() { Release(); }

        PDynamic* GetField() const { return m_pField; }
        COrder* GetJob() const { return m_pJob; }
        explicit operator bool() const { return m_pField != nullptr; }
        // Unlocks the job now.
        void Release();

    private:
        COrder* m_pJob = nullptr;
        PDynamic* m_pField = nullptr;
    };

    CVarList() = default;
    CVarList(const CVarList&) = delete;
    CVarList& operator=(const CVarList&) = delete;
    virtual ~CVarList();

    // --- virtual operations, in slot order -------------------------------------------
    // Gives the fields their stored values. False for another version (with
    // the message on standard output, nothing read), a job that no longer
    // exists, a job whose field count differs (its fields untouched, reading
    // stops there), a block cut short, or a field that does not lay out.
    virtual bool Restore();
    // Writes the block (see the class comment). Writing stops at the first
    // part that does not fit: nothing is written beyond the block, the message
    // goes to standard output and the result is false.
    virtual bool Store(CSysFontPool* pool = nullptr);
    virtual void SetDatabase(CPerDatabase* database) { m_pDatabase = database; }

    CPerDatabase* GetDatabase() const { return m_pDatabase; }
    void SetBlock(char* start, int size);
    void GetBlock(char*& start, int& size) const
    {
        start = m_pBlock;
        size = m_iBlockSize;
    }
    bool IsChanged() const { return m_bChanged; }
    void SetAutoStore(bool on) { m_bAutoStore = on; }
    bool IsAutoStore() const { return m_bAutoStore; }
    void SetUseValueLength(bool on) { m_bUseValueLength = on; }
    bool IsUseValueLength() const { return m_bUseValueLength; }

    // Bytes Store writes up to the end marker (24 without jobs); prepares the jobs.
    int ComputeBlockSize(CSysFontPool* pool = nullptr);

    // --- variable access ------------------------------------------------------------------
    // A sequence sets each of its jobs (true when any succeeded); a COrder is
    // prepared, kept prepared and locked. A value too long for the field, one
    // the field refuses, or one its barcode or 2-D code cannot encode is
    // refused and the old value stays. With a time record the fields take it.
    bool SetVariable(const char* job, const char* name, const char* value, const CTimeRecord* time = nullptr);
    // SetVariable on every entry of "Order"; true when any succeeded.
    bool SetVariableAll(const char* name, const char* value);
    // The index-th named field of a COrder, counted from 1.
    bool SetVariableAt(const char* job, int index, const char* value);
    bool SetRepeatCount(const char* job, const char* name, int count);
    bool ResetToDefault(const char* job, const char* name);

    // --- texts: none when the job or the variable is not found ----------------------------------
    // "<store size>:<value>:<kind>:"
    std::optional<std::string> GetVariableText(const char* job, const char* name);
    // "<store size>:<value>:"
    std::optional<std::string> GetVariableRaw(const char* job, const char* name);
    std::optional<std::string> GetVariableAt(const char* job, int index);
    // "VList:<count>:" then per named field with a slot "<name length>:<name><size>:<value><kind>:"
    // (the value padded with spaces to exactly size characters).
    std::optional<std::string> GetListText(const char* job);
    // "VNameList:" as the list, one entry per distinct name.
    std::optional<std::string> GetNameListText(const char* job);
    // "VNameListT:" as the name list, each entry followed by its time record.
    std::optional<std::string> GetNameListTimeText(const char* job);
    // One line "<kind>:<name>:<value>\n" per field with a slot.
    std::optional<std::string> GetLineList(const char* job);
    // Display texts of the fields with a slot, each followed by ','; not preparing.
    std::u16string GetValuesW(const char* job);
    // Fields with a slot that are variables; not preparing.
    int CountVariables(const char* job);
    // The first field of any job whose UUID equals `uuid`, its job locked
    // until the guard goes; an empty guard (no job locked) when none matches.
    FieldLock FindFieldByUuid(const char* uuid);

protected:
    POrder* FindJob(const char* job) const;
    // The size a field takes in the block: its store size, 0 without a base size.
    static int StoredSize(const PDynamic& field);
    // After a change: auto-store when a field switched between default and
    // value, and the changed flag.
    void AfterChange(bool switched);
    std::optional<std::string> NameList(const char* job, const char* head, bool withTimes);
    std::optional<std::string> VariableText(const char* job, const char* name, bool withKind);

    // What Store wrote for one job: its field count and, per named field in
    // order, the field's variable key and the bytes of its slot.
    struct WrittenJob {
        long long count = 0;
        std::vector<std::pair<std::string, int>> slots;
    };
    bool m_bAutoStore = true;
    bool m_bUseValueLength = false;
    CPerDatabase* m_pDatabase = nullptr;
    char* m_pBlock = nullptr;
    int m_iBlockSize = 0;
    bool m_bChanged = false;
    // The block the last complete Store wrote (start and size), and what it wrote there.
    const char* m_pWrittenBlock = nullptr;
    int m_iWrittenSize = 0;
    std::map<std::string, WrittenJob> m_Written;
};
