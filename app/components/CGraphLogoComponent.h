#pragma once
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>

#include "app/editor/base/CGraphTemplateComponent.h"

// A logo of the database placed on the layout: its name (property 65559) and its
// outline as four bound values in millimetres (left, bottom, right, top; FLT_MIN
// means "not set"). Its statement writer comes with the logo tool; until then it
// writes no text.
class CGraphLogoComponent : public CGraphTemplateComponent {
public:
    static constexpr std::uint32_t kLogoNameProperty = 65559;
    static constexpr float kNotSet = FLT_MIN;

    CGraphLogoComponent();
    std::string_view GetArchiveClassName() const override { return "CGraphLogoComponent"; }
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    bool IsProvisional() const override { return true; }

    // Forgets the logo and makes room for `count` fresh points.
    void ClearLogo(std::size_t count);
    std::string GetLogoName() const;
    void SetLogoName(const std::string& name);

    float m_fLeft = kNotSet;
    float m_fBottom = kNotSet;
    float m_fRight = kNotSet;
    float m_fTop = kNotSet;

private:
    CGraphLogoComponent(const CGraphLogoComponent& source) = default;
};
