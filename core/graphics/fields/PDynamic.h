#pragma once
#include "core/graphics/fields/FieldText.h"
#include "core/persist/CompactUid.h"
#include "core/persist/STLpIntVector.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCFont;
class CSysFontPool;
class PDrawingPath;
class PPath;
class PPolygroup;
struct CTimeRecord;

// A dynamic field: template content whose text is decided at marking time
// (dates, serial numbers, prompts, shift codes, logos chosen at run time, and
// the constant text pieces of codes). The field holds a value and a default
// text and one glyph record per character position, which it points at the
// glyphs of its current text. In a marking job the value also lives in a slot
// of the controller's variable block and every change is written through.
//
// Ownership: the field owns its texts and its list object. Glyph records
// belong to the template, except the deep copies a job copy (operator=) or a
// class's CloneWithPaths made: those the field keeps in its own container and
// frees with ReleasePaths or when it goes. The slot belongs to the variable
// block, except a private slot buffer (MakeOwnedSlot).
class PDynamic {
public:
    PDynamic(const PDynamic&) = delete;

    // The virtual operations, in their fixed order.
    virtual ~PDynamic();
    // Brings the field up to date. Modes: 0 first layout, 1 before a marking,
    // 2 after a marking, 3 refresh. The base has nothing to update.
    virtual bool Update(int mode);
    // Writes the value into the slot at `slot` (which becomes the field's) and
    // returns where the next slot begins; null, with a message on stdout, for
    // a field without any text. Never writes past the slot: a longer value is
    // cut at a character boundary (the field keeps all of it).
    virtual char* StoreValue(char* slot);
    // Reads the value back from a slot (at most the slot's bytes, and no more
    // than GetLength(), which the caller sets to the stored size first), sets
    // it through SetValue and returns where the next slot begins.
    virtual char* RestoreValue(char* slot);
    // The first text a field gets becomes its default. A field leaves default
    // mode only through a text that differs from the default, and then keeps
    // showing a value even when set to the default text. Returns 1, or 0 when
    // the text is refused. A field on a drawing path tells the path.
    virtual int SetValue(const char* text);
    // A text prepared for storing; the base returns a copy (none for null).
    virtual std::optional<std::string> FormatValue(const char* text) const;
    // Lets the drawing path lay out again; whether the path's content is valid.
    virtual bool Relayout();
    virtual const char* GetDefault() const;
    // The default text while it is in force, else the value; null when none.
    virtual const char* GetDisplayText() const;
    // Length of the current text in bytes.
    virtual int GetLength() const;
    virtual bool UsesDefault() const;
    // A new field of the same class and settings; the UUID is new when asked
    // (or when this field has none), else a copy. Null from the base.
    virtual std::unique_ptr<PDynamic> Clone(bool newUuid) const;
    // The wide forms convert with Utf8ToWide / WideToUtf8; the integer
    // arguments are not used. A text that cannot be converted changes nothing
    // and gives 0 (setters) or none (getters).
    virtual int SetValueW(const char16_t* text, int unused);
    virtual std::optional<std::u16string> GetValueW(int unused) const;
    virtual int GetDisplayLengthW() const;
    virtual int GetTrimmedLengthW() const;
    virtual std::optional<std::u16string> GetDefaultW(int unused) const;
    virtual std::optional<std::u16string> GetDisplayTextW(int unused) const;
    virtual std::optional<std::u16string> GetTrimmedTextW(int unused) const;
    // Sets the default and the length to its byte length.
    virtual void SetDefaultW(const char16_t* text, int unused);
    // Characters the field can show.
    virtual int GetMaxLength() const;
    // Clone; classes that copy their glyph records too override it.
    virtual std::unique_ptr<PDynamic> CloneWithPaths(bool newUuid) const;
    // Bytes the field takes in the variable block; the base rule is the
    // maximum length (BaseStoreSize).
    virtual int GetStoreSize() const;
    // Repeat value and count of a serial number; the base has none.
    virtual int GetRepeat() const;
    virtual void SetRepeat(int repeat);
    virtual int GetRepeatCount() const;
    virtual bool SetRepeatCount(int count);
    // A field with a name is a variable of the job.
    virtual bool IsVariable() const;
    // Kept for the layout of the operation table; they return their argument.
    virtual int ReservedA(int value);
    virtual int ReservedB(int value);
    virtual int ReservedSize() const;
    // The time a date or shift field shows; false in the base.
    virtual bool GetTimeRecord(CTimeRecord& record) const;
    // Date and shift fields use this time instead of the clock.
    virtual void SetFixedTime(const CTimeRecord& time);
    // The shown text without what the class trims off (a serial number's
    // leading spaces).
    virtual const char* GetTrimmedText() const;

    // What makes two fields the same variable, so that a value of one may go on in the
    // other when a job is built again from a changed template: the kind, the name and the
    // size of the slot; a class adds the settings its values depend on (a serial number
    // its counter). Fields with equal keys take each other's values.
    virtual std::string GetVariableKey() const;

    // Hooks of the code paths.
    // True for a prompt whose value is hexadecimal byte pairs.
    virtual bool IsBinaryPrompt() const { return false; }
    // RenderText with this field's font: what barcode paths use for their text.
    virtual bool LayoutGlyphs(STLpIntVector* records, const char* text, int limit, int direction,
                              float* widthChange);

    // Puts the glyph of each character of `text`, from `field`'s font, into
    // the next record (PPath::SetItem): the text is shaped (Arabic) and
    // reordered for display with `direction`; a tab takes five records of the
    // space glyph; U+202A to U+202E take none; positions past the text get the
    // glyph of code 0. At most `count` positions. A code the font lacks is
    // loaded through the field's system font pool when that holds the font.
    // Aspect changes are added to `aspectChange`; returns whether any record
    // changed (false for a null or undecodable text).
    static bool RenderText(STLpIntVector* records, const char* text, int count, int direction,
                           PDynamic* field, float* aspectChange);

    // The value when one is shown, else the default text.
    const char* GetValue() const;
    // A null text, or the default itself, changes nothing; otherwise the
    // default is replaced, a value is dropped (changed set) and the field is
    // back in default mode.
    void SetDefault(const char* text);
    // The base rule of GetStoreSize, for callers that must not dispatch.
    int BaseStoreSize() const { return m_iMaxLength > 0 ? m_iMaxLength : 0; }

    void SetLength(int length) { m_iLength = length; }
    void SetMaxLength(int length) { m_iMaxLength = length; }

    // Glyph records. SetPlacement and SetPaths take the items of the list
    // given (none for null), never its records; the list object is the
    // field's own, so GetPaths() gives the same one until there is none.
    // ReleasePaths frees the records the field owns and the list.
    void SetPlacement(std::unique_ptr<STLpIntVector> records, CCFont* font, float x, float y);
    void SetPaths(std::unique_ptr<STLpIntVector> records);
    STLpIntVector* GetPaths() const { return m_Paths.GetCapacity() > 0 ? &m_Paths : nullptr; }
    void ReleasePaths();
    // The field takes these records and a new list of them.
    void SetOwnedPaths(std::vector<std::unique_ptr<PPath>> records);
    float GetPlacementX() const { return m_fPlacementX; }
    float GetPlacementY() const { return m_pExtra != nullptr ? m_pExtra->placementY : 0.0f; }

    const char* GetName() const { return m_pExtra != nullptr && m_pExtra->name ? m_pExtra->name.c_str() : nullptr; }
    void SetName(const char* name);
    const char* GetFontName() const
    {
        return m_pExtra != nullptr && m_pExtra->fontName ? m_pExtra->fontName.c_str() : nullptr;
    }
    void SetFontName(const char* name);
    // Kind letter: 'D' date, 'T' time, 'P' prompt, 'S' serial, 'C' shift or a
    // code's constant text, 'L' logo, 'E' a code's line end.
    char GetType() const { return m_cType; }
    void SetType(char type) { m_cType = type; }
    // The path these glyph records belong to; not owned.
    PDrawingPath* GetDrawingPath() const { return m_pDrawingPath; }
    void SetDrawingPath(PDrawingPath* path) { m_pDrawingPath = path; }
    // Position of the field in the field list of its code's drawing path.
    int GetIndex() const { return m_pExtra != nullptr ? m_pExtra->index : 0; }
    void SetIndex(int index);
    // In a barcode read in two parts: the text is data of the second part.
    bool GetOption() const { return m_bSecondPart; }
    void SetOption(bool secondPart) { m_bSecondPart = secondPart; }
    // The font the glyphs come from; not owned.
    CCFont* GetFont() const { return m_pFont; }
    void SetFont(CCFont* font) { m_pFont = font; }
    CSysFontPool* GetFontPool() const { return m_pFontPool; }
    void SetFontPool(CSysFontPool* pool) { m_pFontPool = pool; }
    // The font is the system font of the font name, fetched from the pool.
    bool IsSystemFont() const { return m_bSystemFont; }
    void SetSystemFont(bool on) { m_bSystemFont = on; }
    // A serial number passed its end with stop-on-end on; the job clears it.
    bool IsEndReached() const { return m_bEndReached; }
    void SetEndReached(bool reached) { m_bEndReached = reached; }
    // No value was entered since the last marking (prompts).
    bool IsStale() const { return m_bStale; }
    void SetStale(bool stale) { m_bStale = stale; }
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool changed) { m_bChanged = changed; }
    int GetTextDirection() const { return m_pExtra != nullptr ? m_pExtra->textDirection : -1; }
    void SetTextDirection(int direction);
    const char* GetUuid() const
    {
        const qx::CompactUid* uid = HeldUid();
        return uid != nullptr && *uid ? uid->c_str() : nullptr;
    }
    // A copy of `uuid`, or a new one for null.
    void SetUuid(const char* uuid = nullptr);
    // SetUuid(field.GetUuid()) without printing the uid.
    void SetUuidOf(const PDynamic& field);
    // A job copy (it owns the records it copied).
    bool IsCopy() const { return m_bCopy; }
    bool OwnsRecords() const { return m_pExtra != nullptr && !m_pExtra->ownedRecords.empty(); }
    // The slot in the variable block; null when the field has none.
    char* GetSlot() const { return m_pExtra != nullptr ? m_pExtra->slot : nullptr; }

protected:
    PDynamic();

    // Appends a key part: the separator, then `value` in the C locale's digits.
    static void AppendKeyNumber(std::string& key, int value);

    // The job copy: records deep-copied and owned, texts copied, no drawing
    // path. Each class's operator= starts with it.
    PDynamic& operator=(const PDynamic& source);

    // Takes `slot` of `size` bytes as the field's slot (null: none).
    void SetSlot(char* slot, int size);
    // A slot buffer of `size` zero bytes that the field owns.
    char* MakeOwnedSlot(int size);
    int GetSlotSize() const { return m_pExtra != nullptr ? m_pExtra->slotSize : 0; }
    // Writes `text` into the slot, cut to the slot at a character boundary,
    // followed by a zero byte when there is room; nothing without a slot.
    void WriteSlot(const char* text);
    // StoreValue and RestoreValue for a slot of `size` bytes.
    char* StoreInSlot(char* slot, int size);
    std::string ReadSlot(const char* slot, int size) const;
    // PDynamic::StoreValue for classes that add to the base layout: on
    // failure it says so on stdout ("PDynamic::StoreValue returned 0").
    char* StoreBaseValue(char* slot);

    // A system-font field fetches its font from the pool by the font name.
    void FetchSystemFont();
    // The glyph for a code from the field's font, loaded through the system
    // font pool when `usePool` and the pool holds the font, then the font's
    // replacement rule; null without a font.
    PPolygroup* LookupGlyph(int code, bool usePool);
    // Tells the drawing path (if any) that the content changed by `width`.
    void NotifyPath(float width);
    // Copies the settings Clone passes on to a new field of any class: list of
    // the same records, font, placement, name, font name, kind, drawing path,
    // index, second part, font pool, system font, UUID.
    void CopySettingsTo(PDynamic& target, bool newUuid) const;
    // Where the UUID lies: null while there is none yet. Every text line is a
    // field without a UUID, so the base keeps it in its settings block (made
    // only where set); a class whose fields all get one keeps it in place.
    virtual const qx::CompactUid* HeldUid() const;
    virtual qx::CompactUid& MakeUid();

private:
    // Pointers first, then numbers, then flags: a template holds a field for
    // every text line, date, serial and prompt, and the holes between mixed
    // members cost each of them 40 bytes.
    // What a plain field of a template leaves at its default: what only a
    // field of a job has (its slot, a slot buffer of its own, the records a
    // job copy owns, a value other than the default), a name, a font name
    // (system fonts and codes), an index other than 0 (fields of codes), a
    // turned placement, a text direction, the UUID of a class that keeps
    // none in place. A block made when first needed;
    // without it each reads as its default.
    struct Extra {
        char* slot = nullptr;
        int slotSize = 0;
        int index = 0;
        int textDirection = -1;
        float placementY = 0.0f;
        std::unique_ptr<char[]> ownedSlot;
        std::vector<std::unique_ptr<PPath>> ownedRecords;
        FieldText name;
        FieldText fontName;
        FieldText value;
        std::unique_ptr<qx::CompactUid> uid;
    };
    Extra& MakeExtra();
    // Copies the settings kept in the block, making it only where one differs.
    void CopyExtraSettings(const PDynamic& source);

    // Takes the items of `records` into m_Paths; none for null.
    void TakeList(const STLpIntVector* records);
    // Takes the block of `records` (cut to its items) as m_Paths; none for null.
    void AdoptList(std::unique_ptr<STLpIntVector> records);

    // Held in place: a list object of its own cost every field a block. A
    // list given always gets a block, so one without (capacity 0) is none.
    mutable STLpIntVector m_Paths{0};
    std::unique_ptr<Extra> m_pExtra;
    CCFont* m_pFont = nullptr;
    PDrawingPath* m_pDrawingPath = nullptr;
    CSysFontPool* m_pFontPool = nullptr;
    FieldText m_Default;
    int m_iLength = 0;
    float m_fPlacementX = 0.0f;
    int m_iMaxLength = 0;
    char m_cType = 0;
    // Bits: heap chunks come in steps of 16 bytes, and a field (80 bytes),
    // prompt (104), date (120) and serial (136) each lie just under one, the
    // date and serial with flags of their own in the two bytes left here
    // (StorageSizes pins each).
    bool m_bChanged : 1 = false;
    bool m_bUsesDefault : 1 = true;
    bool m_bSecondPart : 1 = false;
    bool m_bSystemFont : 1 = false;
    bool m_bEndReached : 1 = false;
    bool m_bStale : 1 = true;
    bool m_bCopy : 1 = false;
};
