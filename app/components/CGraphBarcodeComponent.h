#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/components/CComponentClass.h"
#include "app/editorbase/CGraphParseObjectLists.h"
#include "app/editorbase/CGraphTemplateComponent.h"

class CDynamicFieldRef;
class CGraphBarcodeProperties;
class PDynamic;

namespace qx::platform {
class ClassFactory;
}

// A barcode or 2-D code on the layout. Its symbology settings are the property 65584,
// its text settings 0x10000. The corner points are written by the template reader and
// the code tools through ResetPoints and AddPointUnits.
class CGraphBarcodeComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kSymbologyProperty = 65584;
    static constexpr std::uint32_t kTextProperty = 0x10000;
    static constexpr std::uint16_t kSchema = 1;

    CGraphBarcodeComponent();
    CGraphBarcodeComponent(const CGraphBarcodeComponent& source);
    ~CGraphBarcodeComponent() override;

    static const CComponentClass& GetThisClass();
    virtual const CComponentClass& GetRuntimeClass() const { return GetThisClass(); }

    std::string_view GetArchiveClassName() const override { return "CGraphBarcodeComponent"; }
    // The schema number first, then the component base's record.
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const override;

    // Points, properties and transform of the source's kit part; this component.
    CGraphBarcodeComponent& CopyPointComponent(const qx::diagram::PointNode& source);
    // count fresh points; the next AddPointUnits writes the first.
    void ResetPoints(std::size_t count);
    // Stores the point (1/10000 mm, before the transform) at the write index and
    // advances it; a point beyond the count of the last ResetPoints is not taken.
    void AddPointUnits(qx::diagram::IntPoint point);

    CGraphBarcodeProperties* GetSymbology() const;

    // The code's content: constant texts and dynamic fields, one run each.
    std::vector<std::unique_ptr<CDynamicFieldRef>>& GetDynamicElements() { return m_Elements; }
    const std::vector<std::unique_ptr<CDynamicFieldRef>>& GetDynamicElements() const { return m_Elements; }
    // The runs as a view (they stay the component's).
    void CopyDynamicElements(std::vector<CDynamicFieldRef*>& target) const;
    // Replaces the content by copies of the runs (new field ids with newUuid), each
    // first given the text set's font, height and alignment (the given runs take them
    // too); with rebuild the result of UpdateTemplateText, else true.
    bool SetBarcodeText(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items, bool rebuild, bool newUuid);
    bool HasLineBreak() const;
    // False only for a 2-D code (code type 20).
    bool IsNotIDMatrix() const;
    // Writes the statement ("BC(" or "IDMatrix(" with the content) and rebuilds the
    // template when the text changed; false when the new text does not build (the
    // text stays stored, the template-valid flag is cleared).
    bool UpdateTemplateText();
    bool UpdateTemplate() override { return UpdateTemplateText(); }
    // Named dates, times, serials and prompts of the content take the definition of the
    // same name from elements. A field of the same name but another kind clears valid;
    // a replacement the symbology refuses is rolled back (valid cleared, false at once,
    // nothing rebuilt). Whether any field was replaced.
    bool ReplaceDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements, bool& valid);
    // The insert command's reconciliation: as ReplaceDynamicFields; the list is freed.
    bool AdoptDynamicFields(std::vector<std::unique_ptr<CDynamicFieldRef>>& fields) override;
    // As ReplaceDynamicFields; a conflict or a refused replacement clears ok.
    bool ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& ok) override;
    // A live template is rebuilt before it is painted; 380 = 0 and hidden layers paint
    // nothing (the base's rules).
    void Draw(qx::ui::DeviceContext& dc) override;
    // 65584 and 0x10000 rewrite the statement.
    void OnPropertyChanged(std::uint32_t id) override;

    // ---- sizing (CGraphBarcodeSizing.cpp)
    // A 2-D code's outline follows its symbol (else the template's extent grown by half
    // the line width); a linear code's region is measured. Then the region is updated.
    void UpdateDynamicPaths();
    // A linear module narrower than the laser line becomes the line width (rebuilt;
    // false); else true.
    bool CheckLineWidth();
    // DotCode: the room the gaps between the dots take across and down (units).
    void GetDotCodeGaps(float& width, float& height) const;
    // Data Matrix (ECC 200) size checks; other 2-D types always fit.
    bool FitsMatrixSize(int rows, int columns) const;
    bool CheckFixedSize(int& rows, int& columns, std::u16string_view text) const;
    void AutoSizeContent(int& rows, int& columns) const;
    // The smallest square size the text encodes in (0 x 0 beyond 144 x 144).
    static void AutoSize(int& rows, int& columns, std::u16string_view text);
    // 1 the text encodes at that size, 0 it does not fit, -1 another failure. The
    // characters are narrowed to their low 8 bits, as the encoder takes bytes; a text
    // longer than the encoder's input answers 0.
    static int FitTest(int rows, int columns, std::u16string_view text);
    // The digits an ECC 200 size holds; 0 for a size that does not exist.
    static int NumericCapacity(int rows, int columns);
    // The value an element shows now (a shift: the current shift's code).
    static std::u16string GetDynamicSampleText(const CDynamicFieldRef& element);
    std::u16string GetContentSampleText() const;

    // ---- scaling (CGraphBarcodeScaling.cpp)
    // The anchors of an interactive resize from the grabbed kit handle.
    void SetAnchorsFromHandle(int handle);
    void ScaleAtHandle(double sx, double sy, int handle);
    void RequestStop() { m_bStop = 1; }
    void BeginDirectScale() { m_bDirectScale = 1; }
    void BeginScale() override { BeginDirectScale(); }
    // Codes are never stretched: a 2-D code scales evenly in whole line widths, a
    // linear one changes its module width and height and is only mirrored.
    void ScaleAbout(double sx, double sy, qx::diagram::PointF about) override;
    void UpdateRegion() override;
    // Takes the set's values by mask into the symbology, rewrites, and keeps the
    // anchored side in place for a module width (2) or height (4) change.
    void ChangeSymbology(const CGraphBarcodeProperties& values, std::uint32_t mask);
    void SetStepFlag(bool on) { m_bStep = on ? 1 : 0; }

    int GetHorizontalAnchor() const { return m_iAnchorX; }
    int GetVerticalAnchor() const { return m_iAnchorY; }
    bool IsClamped() const { return m_bClamp != 0; }

    // Whether the set's symbology can represent the content (UTF-16): 0 accepted, else
    // refused with the text id of the message in messageId (0 or an id on entry). Linear
    // codes check a second line (after the first line break) as the code's second part;
    // an empty 2-D content passes only with allowEmpty. Never throws, changes nothing.
    static int CheckContent(const CGraphBarcodeProperties& set, std::u16string_view content, int& messageId,
                            bool secondLine, bool allowEmpty);
    // The content the dynamic elements show now, checked as one: 0 accepted, -1 refused;
    // `refused` (when given) gets RefusedCharacter of that content.
    static int CheckElements(const CGraphBarcodeProperties& set, std::span<PDynamic* const> elements, int& messageId,
                             std::u16string* refused = nullptr);
    // The first character of a content that the symbology's character set does not take,
    // named with its place and what the code takes ("Zeichen 1 „A“ (U+0041): …"), for the
    // message of a refused content; empty where no single character is refused (a length,
    // a trial encoding, or a content taken).
    static std::u16string RefusedCharacter(const CGraphBarcodeProperties& set, std::u16string_view content,
                                           bool secondLine);
    // The message of a refused content: the text of messageId, and the character refused
    // where one is.
    static std::u16string RefusalText(int messageId, const CGraphBarcodeProperties& set, std::u16string_view content,
                                      bool secondLine);
    CGraphParseObjectLists& GetParseObjectLists() { return m_ParseLists; }

protected:
    // Held back while a group scales its members one by one.
    bool NotifiesParent() const override { return GetNotifyParent(); }
    // A 2-D code never scales freely, a linear one not inside a group; else its angles.
    int FreeScaleAnswer(bool strict) const override;

private:
    static void RegisterPropertyItems();
    std::string LinearStatement() const;
    std::string MatrixStatement();
    std::string ContentStatements() const;
    bool CommitText(const std::string& text);
    // The region of a linear code from what its template draws.
    bool MeasureLinearOutline(std::vector<qx::diagram::IntPoint>& outline) const;
    void ScaleMatrix(double sx, double sy, qx::diagram::PointF about);
    void ScaleLinear(double sx, double sy, qx::diagram::PointF about);
    void ChangeHeight(float s, float& recorded);
    void ChangeModuleWidth(float s, float& recorded, bool measureWidth, bool upright);
    void KeepAnchoredSide();
    double CurrentLineWidth() const;

    std::size_t m_uPointIndex = 0;
    unsigned char m_bDirectScale = 0;
    int m_iAnchorX = 0;
    int m_iAnchorY = 0;
    float m_fScaleX = 0.0f;
    float m_fScaleY = 0.0f;
    qx::diagram::IntRect m_rcAnchor{};
    float m_fTargetWidth = 0.0f;
    float m_fTargetHeight = 0.0f;
    unsigned char m_bClamp = 0;
    unsigned char m_bStop = 0;
    unsigned char m_bStep = 0;
    bool m_bInRegion = false;
    // The last measured outline of a linear code and the text it was measured for: a
    // move or a repaint does not draw the template again.
    mutable std::string m_strMeasuredText;
    mutable std::vector<qx::diagram::IntPoint> m_MeasuredOutline;
    mutable bool m_bMeasured = false;
    std::vector<std::unique_ptr<CDynamicFieldRef>> m_Elements;
    CGraphParseObjectLists m_ParseLists;
};

namespace qx::components {

// The component classes archives may create.
void RegisterComponentClasses(qx::platform::ClassFactory& factory);

}  // namespace qx::components
