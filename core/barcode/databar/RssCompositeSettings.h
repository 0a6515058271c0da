#pragma once
#include "core/barcode/databar/CRSSBase.h"

#include <optional>
#include <string>

namespace qx::rss {

// What the DataBar symbols that carry a composite component keep for it (RSS-14
// stacked and Limited): the switch, the composite text, separator and composite
// heights (µm, set in modules of the current module width), the composite
// module factor and whether the linear part is hidden. Base is CRSSBase or a
// class derived from it.
template <class Base>
class CompositeSettings : public Base {
public:
    using Base::Base;

    // Keeps a copy of the text (any length), then computes the frame.
    void SetCompositeData(const char* text) override
    {
        m_Composite.emplace(text != nullptr ? text : "");
        this->ComputeFrame();
    }

    bool TakesComposite() const override { return true; }
    void SetComposite(bool on) { m_bComposite = on; }
    bool GetComposite() const { return m_bComposite; }
    void SetCompositeSeparatorHeight(float modules) { m_fCompositeSeparator = modules * this->m_fModuleWidth; }
    float GetCompositeSeparatorHeight() const { return m_fCompositeSeparator; }
    void SetCompositeHeight(float modules) { m_fCompositeHeight = modules * this->m_fModuleWidth; }
    float GetCompositeHeight() const { return m_fCompositeHeight; }
    void SetCompositeModuleFactor(float factor) { m_fCompositeModuleFactor = factor; }
    float GetCompositeModuleFactor() const { return m_fCompositeModuleFactor; }
    void SetLinearHidden(bool hidden) { m_bLinearHidden = hidden; }
    bool GetLinearHidden() const { return m_bLinearHidden; }
    const char* GetCompositeText() const { return m_Composite ? m_Composite->c_str() : nullptr; }

protected:
    // The statement's composite elements, each up to the layer reference: the
    // switch and, when on, separator height, composite height (modules), the
    // composite module factor and the switch that hides the linear part.
    void ReadComposite(IBarcodeArgs& in, BarcodeOptions& options) const
    {
        if (!in.CommaBeforeLayer())
            return;
        in.OnOff(options.compositeEnabled);
        if (!options.compositeEnabled)
            return;
        // A value left out is the statement's default, also where the reader started from
        // other defaults (the data tree's element): the code is drawn as the text says.
        const BarcodeOptions statement;
        options.separationHeightCC = statement.separationHeightCC;
        options.heightCC = statement.heightCC;
        options.quietZoneCC = statement.quietZoneCC;
        options.linearPart = statement.linearPart;
        for (float* target : {&options.separationHeightCC, &options.heightCC, &options.quietZoneCC}) {
            if (!in.CommaBeforeLayer())
                return;
            in.Number(*target);
        }
        if (in.CommaBeforeLayer())
            in.OnOff(options.linearPart);
    }
    bool WriteComposite(IBarcodeTextSink& out) const
    {
        if (out.Text("CCEnabled") == "false") {
            out.Append(",off");
            return true;
        }
        std::string separator, height, factor;
        if (!out.NumberText("SeparationHeightCC", separator) || !out.NumberText("CCHeight", height) ||
            !out.NumberText("QuietZoneCC", factor))
            return false;
        out.Append(",on," + separator + "," + height + "," + factor + ",");
        out.Append(out.Text("LinearPartEnabled") == "true" ? "off" : "on");
        return true;
    }
    // After the module width: the heights are kept in µm.
    void ApplyComposite(const BarcodeOptions& options)
    {
        SetComposite(options.compositeEnabled);
        if (!options.compositeEnabled)
            return;
        // Module counts; the code keeps them times the module width.
        SetCompositeSeparatorHeight(options.separationHeightCC);
        SetCompositeHeight(options.heightCC);
        SetLinearHidden(options.linearPart);
        // The composite's quiet zone: one composite module each side.
        SetCompositeModuleFactor(options.quietZoneCC);
    }

    float HeightAboveBars() const override
    {
        return m_bComposite ? m_fCompositeSeparator + (m_Composite ? m_fCompositeHeight : 0.0f) : 0.0f;
    }
    // `height` with the separator and the composite above it added (in that
    // order), as far as they are there.
    float WithComposite(float height) const
    {
        if (m_bComposite) {
            height += m_fCompositeSeparator;
            if (m_Composite)
                height += m_fCompositeHeight;
        }
        return height;
    }
    void AssignComposite(const CompositeSettings& other)
    {
        m_bComposite = other.m_bComposite;
        m_Composite = other.m_Composite;
        m_fCompositeSeparator = other.m_fCompositeSeparator;
        m_fCompositeHeight = other.m_fCompositeHeight;
        m_fCompositeModuleFactor = other.m_fCompositeModuleFactor;
        m_bLinearHidden = other.m_bLinearHidden;
    }
    // The shown data: the linear text, then (with a composite) `between` and the
    // composite text; null when the base's data is meant.
    const char* DataWithComposite(const std::string& between) const
    {
        if (!m_bComposite || !m_Composite || this->GetDataText() == nullptr)
            return nullptr;
        m_Display = this->GetDataText();
        m_Display += between;
        m_Display += *m_Composite;
        return m_Display.c_str();
    }

    bool m_bComposite = false;
    std::optional<std::string> m_Composite;
    float m_fCompositeSeparator = 1.0f;
    float m_fCompositeHeight = 2.0f;
    float m_fCompositeModuleFactor = 1.0f;
    bool m_bLinearHidden = false;

private:
    mutable std::string m_Display;
};

}  // namespace qx::rss
