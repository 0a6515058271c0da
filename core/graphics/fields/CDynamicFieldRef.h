#pragma once
#include <memory>
#include <string>

class PDynamic;

// One run of an edited text or code content: its font, system-font flag, height (mm),
// alignment word ("Left", "Right", "Center", "Block" or empty) and the dynamic field it
// shows, which the run owns together with the field's own glyph records.
class CDynamicFieldRef {
public:
    CDynamicFieldRef();
    // Releases the field's own glyph records, then deletes the field.
    ~CDynamicFieldRef();
    CDynamicFieldRef(const CDynamicFieldRef&) = delete;
    CDynamicFieldRef& operator=(const CDynamicFieldRef&) = delete;

    // A deep copy; the field is copied with its records (PDynamic::CloneWithPaths), with a
    // new identifier when newUuid is set. A missing field stays missing.
    std::unique_ptr<CDynamicFieldRef> Clone(bool newUuid) const;

    PDynamic* GetField() const { return m_pField.get(); }
    void SetField(std::unique_ptr<PDynamic> field);

    std::string m_strFontName;
    unsigned char m_bSystemFont = 0;
    float m_fHeight = 0.0f;
    std::string m_strAlignment;
    // The laser parameters the run is marked with when they are not its text's (a PARAMETER
    // or YAG statement inside a block, as written before the run); empty: the text's.
    std::string m_strParameters;

private:
    std::unique_ptr<PDynamic> m_pField;
};
