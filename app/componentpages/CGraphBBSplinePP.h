#pragma once
#include "app/editcmds/CGraphComponentPage.h"

// The spline's property page (template 17101): position in millimetres with two
// decimals, the size shown only, rotation in whole degrees, mirroring, open or closed,
// parameter-set index and fill.
class CGraphBBSplinePP : public CGraphComponentPage {
public:
    static constexpr int kTemplateId = 17101;
    enum : int {
        IDC_X = 14319, IDC_Y = 14321, IDC_WIDTH = 14325, IDC_HEIGHT = 14342, IDC_ROTATION = 14345,
        IDC_SPIN_X = 14346, IDC_SPIN_Y = 14347, IDC_SPIN_WIDTH = 14348, IDC_SPIN_HEIGHT = 14349,
        IDC_SPIN_ROTATION = 14350, IDC_MIRROR_V = 14351, IDC_MIRROR_H = 14352, IDC_CLOSED = 14353,
        IDC_OPEN = 14354, IDC_INDEX = 14781, IDC_LAYER = 15142, IDC_FILL = 14854, IDC_HIDE = 14866,
    };

    explicit CGraphBBSplinePP(QWidget* parent = nullptr);

    void ApplyPosition() override;
    void ApplySize() override;
    void ApplyRotation() override;
    int OnSpinDelta(int spinId, int delta) override;
    void OnSpinReleased(int spinId, int code) override;
    // A click on the closed (shown while closed) or open picture switches the curve.
    void OnClosedClicked();
    void OnOpenClicked();
    double GetX() const { return m_fX; }
    double GetY() const { return m_fY; }
    int GetClosed() const { return m_bClosed; }
    int GetRotationDegrees() const { return m_nDegrees; }

protected:
    bool OnInitDialog() override;
    bool Accepts(const Node& component) const override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;

private:
    void ShowClosedImages();

    double m_fX = 0, m_fY = 0, m_fWidth = 1.0, m_fHeight = 1.0, m_fPrevWidth = 1.0, m_fPrevHeight = 1.0;
    int m_nDegrees = 0;
    int m_bClosed = 0;
};
