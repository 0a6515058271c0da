#pragma once
#include "app/editcmds/CGraphComponentPage.h"

// The property page of the ellipse and arc component (template 17100): the common
// geometry and index/layer/fill controls plus the arc type (closed ellipse, open arc,
// closed through the centre) and the start and end angles in whole degrees.
class CGraphEllipsePP : public CGraphComponentPage {
public:
    static constexpr int kTemplateId = 17100;
    enum : int {
        IDC_X = 14284, IDC_Y = 14285, IDC_WIDTH = 14287, IDC_HEIGHT = 14288, IDC_ROTATION = 14299,
        IDC_SPIN_X = 14300, IDC_SPIN_Y = 14290, IDC_SPIN_WIDTH = 14283, IDC_SPIN_HEIGHT = 14289,
        IDC_SPIN_ROTATION = 14302, IDC_START = 14291, IDC_END = 14292, IDC_SPIN_START = 14294,
        IDC_SPIN_END = 14293, IDC_ARC0 = 14365, IDC_ARC1 = 14366, IDC_ARC2 = 14367, IDC_TURN_PLUS = 15075,
        IDC_TURN_MINUS = 15076, IDC_MIRROR_V = 14363, IDC_MIRROR_H = 14364, IDC_KEEP = 14998,
        IDC_KEEP_IMAGE = 15102, IDC_INDEX = 14296, IDC_LAYER = 15139, IDC_FILL = 14859, IDC_HIDDEN = 14867,
    };
    // Arc-type pictures, normal and chosen, for the types 0, 1, 2.
    static constexpr int kArcNormal[3] = {17468, 17306, 17307};
    static constexpr int kArcChosen[3] = {17310, 17309, 17308};

    explicit CGraphEllipsePP(QWidget* parent = nullptr);

    // A click on one of the three arc-type pictures.
    void OnArcType(int type);
    // The text check of the angle fields: anything but digits is put back at once.
    void OnAngleText(int id);
    int GetArcType() const { return m_nArcType; }
    int GetStartAngle() const { return m_nStartAngle; }
    int GetEndAngle() const { return m_nEndAngle; }

protected:
    bool OnInitDialog() override;
    bool Accepts(const Node& component) const override;
    void ExchangeFirst(qx::ui::FieldExchange& dx) override;
    void LoadProperties(Node& component) override;
    void SaveProperties(Node& component) override;
    void OnSpinReleased(int spinId, int code) override;

private:
    void ShowArcImages();

    int m_nStartAngle = 0;
    int m_nEndAngle = 300;
    int m_nArcType = 0;
};
