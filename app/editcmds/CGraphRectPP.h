#pragma once
#include "app/editcmds/CGraphComponentPage.h"

// The property page of the rectangle component (template 17117): the common controls
// plus the edge rounding 0..100 ("Edges", 65554) as a slider, a field and a spin.
class CGraphRectPP : public CGraphComponentPage {
public:
    static constexpr int kTemplateId = 17117;
    enum : int {
        IDC_X = 14114, IDC_Y = 14116, IDC_WIDTH = 14119, IDC_HEIGHT = 14120, IDC_ROTATION = 14124,
        IDC_SPIN_X = 14304, IDC_SPIN_Y = 14307, IDC_SPIN_WIDTH = 14305, IDC_SPIN_HEIGHT = 14308,
        IDC_SPIN_ROTATION = 14306, IDC_TURN_PLUS = 14312, IDC_TURN_MINUS = 14315, IDC_MIRROR_V = 14310,
        IDC_MIRROR_H = 14303, IDC_SLIDER = 14122, IDC_EDGES = 14123, IDC_SPIN_EDGES = 14309,
        IDC_EDGES_IMAGE = 14863, IDC_INDEX = 14817, IDC_LAYER = 15137, IDC_FILL = 14853, IDC_KEEP = 14998,
        IDC_KEEP_IMAGE = 15102, IDC_HIDDEN = 14870,
    };

    explicit CGraphRectPP(QWidget* parent = nullptr);

    // The slider moved to its position.
    void OnSlider(int position);
    // The edge field was left (or its spin released): its number, clamped to 0..100.
    void OnEdgesEdited();
    // The text check of the edge field: anything but digits is put back at once.
    void OnEdgesText();
    int GetEdges() const { return m_nEdges; }

protected:
    bool OnInitDialog() override;
    bool Accepts(const Node& component) const override;
    void LoadProperties(Node& component) override;
    void SaveProperties(Node& component) override;
    void ExchangeLast(qx::ui::FieldExchange& dx) override;
    void OnSpinReleased(int spinId, int code) override;

private:
    int m_nEdges = 0;
    int m_nEdgesSlider = 0;
};
