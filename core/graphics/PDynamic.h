#pragma once
#include <optional>
#include <string>

class CCFont;
class PDrawingPath;
class STLpIntVector;

// A dynamic field: template content whose text is decided at marking time
// (dates, serial numbers, prompts, shift codes, logos chosen at run time, and
// the constant text pieces of codes). This declares what the drawing paths use;
// the field classes extend it.
class PDynamic {
public:
    PDynamic() = default;
    PDynamic(const PDynamic&) = delete;
    PDynamic& operator=(const PDynamic&) = delete;
    virtual ~PDynamic() = default;

    // Brings the field up to date. Modes: 0 first layout, 1 before a marking,
    // 2 after a marking, 3 refresh. The base has nothing to update.
    virtual bool Update(int /*mode*/) { return true; }

    // Texts. The first text a field gets becomes its default; a field leaves
    // default mode only through a text that differs from the default, and then
    // keeps showing a value. Returns 1, or 0 when the class refuses the text.
    // A field on a drawing path tells the path that its content changed.
    virtual int SetValue(const char* text);
    // The default text (null when none); a new one puts the field back into
    // default mode and drops the value.
    void SetDefault(const char* text);
    virtual const char* GetDefault() const { return m_Default ? m_Default->c_str() : nullptr; }
    // The value, or the default text while that is in force or no value is set.
    const char* GetValue() const;
    // The text the field shows: the default text while it is in force, else
    // the value; null when there is none.
    virtual const char* GetDisplayText() const;
    // The shown text without what the class trims off (a serial number's
    // leading spaces).
    virtual const char* GetTrimmedText() const { return GetDisplayText(); }
    bool UsesDefault() const { return m_bUsesDefault; }

    // Length of the current text in bytes. SetValue keeps it; for a field in
    // default mode the reader sets it.
    virtual int GetLength() const { return m_iLength; }
    void SetLength(int length) { m_iLength = length; }
    // Characters the field can show.
    int GetMaxLength() const { return m_iMaxLength; }
    void SetMaxLength(int length) { m_iMaxLength = length; }
    // Bytes the field takes in the controller's variable block; 0 for fields
    // that are not stored. The base rule: the maximum length.
    virtual int GetStoreSize() const { return m_iMaxLength; }

    // True for a prompt whose value is hexadecimal byte pairs.
    virtual bool IsBinaryPrompt() const { return false; }

    // Kind letter: 'D' date, 'T' time, 'C' constant text or shift, 'S' serial,
    // 'P' prompt, 'L' logo, 'E' line end.
    char GetType() const { return m_cType; }
    void SetType(char type) { m_cType = type; }

    // Position of the field in the field list of its code's drawing path.
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int index) { m_iIndex = index; }
    // The composite option: in a barcode read in two parts, the field's text
    // belongs to the second (composite) data.
    bool GetOption() const { return m_bComposite; }
    void SetOption(bool composite) { m_bComposite = composite; }

    // The path these glyph records belong to; not owned.
    PDrawingPath* GetDrawingPath() const { return m_pDrawingPath; }
    void SetDrawingPath(PDrawingPath* path) { m_pDrawingPath = path; }
    // The font the field's glyphs come from; not owned.
    CCFont* GetFont() const { return m_pFont; }
    void SetFont(CCFont* font) { m_pFont = font; }

    // Puts the glyph of each character of the UTF-8 text, taken from this
    // field's font, into the next record of `records` (PPath::SetItem). A tab
    // fills five records with the space glyph; the direction marks U+202A to
    // U+202E take no record; positions past the text get the glyph of
    // character 0. Stops after `limit` positions or when the records run out.
    // The aspect changes of the records are added to `widthChange`; returns
    // whether any record changed. Virtual so that code paths can be followed
    // without fonts; the bidirectional reordering is not done here.
    virtual bool LayoutGlyphs(STLpIntVector* records, const char* text, int limit, int direction,
                              float* widthChange);

private:
    std::optional<std::string> m_Default;
    std::optional<std::string> m_Value;
    bool m_bUsesDefault = true;
    int m_iLength = 0;
    int m_iMaxLength = 0;
    char m_cType = 0;
    int m_iIndex = 0;
    bool m_bComposite = false;
    PDrawingPath* m_pDrawingPath = nullptr;
    CCFont* m_pFont = nullptr;
};
