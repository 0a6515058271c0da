#pragma once
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>

#include "app/editorbase/CGraphTemplateComponent.h"

class CGraphFillProperties;

// A logo of the database placed on the layout, written as one "Logo(" statement that
// names it (property 65559), with a fill. The statement's optional values o1..o4 are
// the four bounds (left, bottom, right, top in millimetres); FLT_MIN means "not
// given". The outline is what the template draws, at least 1 mm each way.
class CGraphLogoComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kLogoNameProperty = 65559;
    static constexpr float kNotSet = FLT_MIN;
    static constexpr std::uint16_t kSchema = 1;
    // The least width and height of the outline (1 mm).
    static constexpr std::int32_t kMinimumSize = 10000;

    CGraphLogoComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphLogoComponent"; }
    // The base's record; a load sets the loaded flag and re-checks a prompt.
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    std::unique_ptr<CGraphTemplateComponent> Duplicate(bool newUid) const override;
    void OnPropertyChanged(std::uint32_t id) override;
    bool SetVertex(std::size_t index, qx::diagram::IntPoint model) override;
    // Writes the statement and sets the outline from the template; false when a new
    // text does not build (the outline then stays).
    bool UpdateTemplateText();
    bool UpdateTemplate() override { return UpdateTemplateText(); }
    // The outline from the template's extent (local), then the region.
    void SetOutlineFromTemplate();
    // The measured outline: the drawn extent, at least 1 mm each way.
    void UpdateRegion() override;

    // Forgets the logo and makes room for `count` fresh points.
    void ClearLogo(std::size_t count);
    std::string GetLogoName() const;
    void SetLogoName(const std::string& name);
    CGraphFillProperties* GetFill() const;
    bool IsLoaded() const { return m_bLoaded != 0; }

    // The dynamic field that chooses the logo by its name when marking (empty: none).
    std::string m_strDynamicName;
    float m_fLeft = kNotSet;
    float m_fBottom = kNotSet;
    float m_fRight = kNotSet;
    float m_fTop = kNotSet;

private:
    CGraphLogoComponent(const CGraphLogoComponent& source) = default;

    unsigned char m_bLoaded = 0;
    bool m_bInRegion = false;
};
