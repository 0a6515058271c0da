#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/components/CComponentClass.h"
#include "app/editor/base/CGraphParseObjectLists.h"
#include "app/editor/base/CGraphTemplateComponent.h"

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
    // Replaces the content by copies of the runs (new field ids with newUuid); with
    // rebuild the template is rebuilt.
    void SetBarcodeText(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items, bool rebuild, bool newUuid);
    // A 2-D code (code type 20) takes its four corner points from its content's
    // paths; until the code's writer exists the points stay as the reader put them.
    void UpdateDynamicPaths();
    // The statement writer of codes is still to come: nothing is written.
    bool IsProvisional() const override { return true; }
    // Whether the set's symbology can represent the content (UTF-16): 0 accepted, else
    // refused with the text id of the message in messageId (0 or an id on entry). Linear
    // codes check a second line (after the first line break) as the code's second part;
    // an empty 2-D content passes only with allowEmpty. Never throws, changes nothing.
    static int CheckContent(const CGraphBarcodeProperties& set, std::u16string_view content, int& messageId,
                            bool secondLine, bool allowEmpty);
    // The content the dynamic elements show now, checked as one: 0 accepted, -1 refused.
    static int CheckElements(const CGraphBarcodeProperties& set, std::span<PDynamic* const> elements, int& messageId);
    CGraphParseObjectLists& GetParseObjectLists() { return m_ParseLists; }

protected:
    // Held back while a group scales its members one by one.
    bool NotifiesParent() const override { return GetNotifyParent(); }
    // A 2-D code never scales freely, a linear one not inside a group; else its angles.
    int FreeScaleAnswer(bool strict) const override;

private:
    static void RegisterPropertyItems();

    std::size_t m_uPointIndex = 0;
    std::vector<std::unique_ptr<CDynamicFieldRef>> m_Elements;
    CGraphParseObjectLists m_ParseLists;
};

namespace qx::components {

// The component classes archives may create.
void RegisterComponentClasses(qx::platform::ClassFactory& factory);

}  // namespace qx::components
