#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/editorbase/CGraphParseObjectLists.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "core/persist/CAlignment.h"

class CGraphFillProperties;
class CGraphTextProperties;
class CParseContext;

// A block of text lines on the layout: constant texts and dynamic fields (date, time,
// serial, shift, prompt) written as one BEG_TEXTCOMP block, in a field of measured or
// fixed width or as ring text. The text is rewritten whenever a property or the runs
// change. It is never distorted: scaling goes through the character heights, the
// field width and the ring radius, and the text is then moved so that the side
// nearest the anchor stays where it was.
class CGraphTextFieldComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kTextProperty = 0x10000;
    static constexpr std::uint16_t kSchema = 1;
    static constexpr float kMinHeight = 0.01f;
    static constexpr float kMaxHeight = 99.9f;

    CGraphTextFieldComponent();
    ~CGraphTextFieldComponent() override;

    std::string_view GetArchiveClassName() const override { return "CGraphTextFieldComponent"; }
    // The base record, then schema, fixed-width flag, field width, ring centre and
    // alignment pair; loading re-reads the runs from the text (IComponentTextReader)
    // and throws the reader's CParser::Exception when it cannot.
    void Serialize(qx::platform::BinArchive& archive) override;
    // The kit's copy: points, transform and properties; no runs, uid or text.
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    void OnPropertyChanged(std::uint32_t id) override;
    void ScaleAbout(double sx, double sy, qx::diagram::PointF about) override;
    // The four corners of the text extent (widened by half the line width when the
    // editor bounds at the line's outer edge).
    void UpdateRegion() override;
    std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const override;
    bool AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields) override;
    // Fields of the same name and kind replace the runs' fields; a field of the same
    // name but another kind clears noConflict. Whether any was taken.
    bool AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& noConflict);
    // The same with the list left to the caller; a field of the same name but another
    // kind clears ok.
    bool ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& ok) override;
    void BeginScale() override { m_bBeginScale = 1; }
    // Ring text keeps its proportions (it scales through its radius).
    bool IsOrthogonal() const override { return !IsRing(); }
    bool UpdateTemplate() override;
    bool SetCharacterData(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items, bool rebuild,
                          bool newUuid) override;

    void SetFixedWidth(int fixed) { m_iFixedWidth = fixed; }
    bool IsFixedWidth() const { return m_iFixedWidth != 0; }
    // Millimetres, scaled by the own transform's x factor.
    float GetFieldWidth() const;
    void SetFieldWidth(float width, bool normalise);
    // The field width (mm, unscaled) the text was read with: a FIELD, or the width its
    // lines shared with the lines read with it. A measured field is written at least that
    // wide, so that its runs stay aligned where they were read.
    // squeezes: the width is a FIELD read, into which the reader squeezes a longer
    // left-aligned line; else a longer line widens the field (a text typed in).
    void SetLeastWidth(float width, bool squeezes = false)
    {
        m_fLeastWidth = width > 0.0f ? width : 0.0f;
        m_bSqueezes = squeezes;
    }
    float GetLeastWidth() const { return m_fLeastWidth; }
    bool SqueezesIntoLeastWidth() const { return m_bSqueezes; }
    // The width written (mm, unscaled): measured, at least the least width, or fixed.
    float GetWrittenWidth() const { return m_fFieldWidth; }
    // Whether every run is left-aligned (a run without an alignment keeps the one before).
    bool IsLeftAligned() const;
    // Ring centre in millimetres; relative: given in model coordinates.
    void SetOffset(float x, float y, bool relative);
    float GetOffsetX() const;
    float GetOffsetY() const;
    const CAlignment& GetAlignment() const { return m_Alignment; }
    void SetAlignment(int horizontal, int vertical) { m_Alignment.Set(horizontal, vertical); }

    // Plain text lines ("\r\n" between them) at the given height; the result of the rebuild.
    bool SetText(const std::u16string& text, float height);
    // Position, rotation and text settings of a reader's context, and copies of the runs.
    void InitFromContext(const CParseContext& context, const std::vector<std::unique_ptr<CDynamicFieldRef>>& items);
    // Every run's height times factor, kept within 0.01..99.9 mm; rebuilds.
    void ScaleHeights(float factor);
    // Limits factor so that no run's height leaves 0.01..99.9 mm.
    bool ClampScale(float& factor) const;
    // Clamps sy, then scales about the handle point of the bounds.
    void ScaleClamped(float sx, float& sy, int anchorHandle);
    // The drawn text's extent in model coordinates; false without text settings.
    bool GetTextExtent(qx::diagram::IntRect& extent) const;

    const std::vector<std::unique_ptr<CDynamicFieldRef>>& GetItems() const { return m_Items; }
    // The edited element list of the in-place editor: clones of the elements (new field
    // identifiers with newUuid); with rewrite the template is built again and its result
    // returned (0 failure), else 1.
    int SetElements(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements, bool rewrite, bool newUuid);
    std::vector<std::unique_ptr<CDynamicFieldRef>>* GetElements() { return &m_Items; }
    CGraphTextProperties* GetTextProperties() const;
    CGraphFillProperties* GetFill() const;
    // What the re-read of a loaded text leaves (the reader hands it over).
    CGraphParseObjectLists& GetParseObjectLists() { return m_ParseLists; }
    float GetRingScaleMemory() const { return m_fRingScale; }
    bool IsBeginScale() const { return m_bBeginScale != 0; }
    float GetRingCentreX() const { return m_fRingX; }
    float GetRingCentreY() const { return m_fRingY; }

protected:
    // A group scaling its members switches the notice off and places them itself.
    bool NotifiesParent() const override { return GetNotifyParent(); }
    // Text on a ring never scales freely; else its angles decide.
    int FreeScaleAnswer(bool) const override { return IsRing() ? 0 : -1; }
    // Reading makes the runs and the text again: only that text is built.
    bool BuildsStoredText() const override { return false; }

private:
    struct NoProperties {};
    explicit CGraphTextFieldComponent(NoProperties);
    static void RegisterPropertyItems();
    bool IsRing() const;
    // The statement of the text: the plain pass writes the uid only and the given
    // field; the measured pass the uid with the name.
    std::string ComposeText(bool withName, bool ring, float width, bool fixed) const;
    bool TakeText(const std::string& text);
    // A plain field's text: measured, then written with its width.
    bool TakeMeasuredText();
    // The move that brings the side of now nearest the anchor back onto the side of
    // before; mirrored: the opposite side of now.
    static double SideShift(int side, std::int32_t lowBefore, std::int32_t highBefore, std::int32_t lowNow,
                            std::int32_t highNow, bool mirrored);

    std::vector<std::unique_ptr<CDynamicFieldRef>> m_Items;
    float m_fRingScale = 0.0f;
    unsigned char m_bBeginScale = 0;
    int m_iFixedWidth = 0;
    float m_fFieldWidth = 0.0f;
    float m_fLeastWidth = 0.0f;
    bool m_bSqueezes = false;
    float m_fRingX = 0.0f;
    float m_fRingY = 0.0f;
    qx::diagram::IntRect m_ReferenceExtent{};
    CGraphParseObjectLists m_ParseLists;
    CAlignment m_Alignment;
    bool m_bInRegion = false;
};
