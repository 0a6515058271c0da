#pragma once
#include "app/editcmds/CGraphComponentPage.h"

// The property page of the polygon and line component (template 17114): the common
// controls plus the open/closed choice ("Close Polygon", 65537). A flat line keeps the
// factor 1 on its flat side when it is resized.
class CGraphLinePP : public CGraphComponentPage {
public:
    static constexpr int kTemplateId = 17114;
    enum : int {
        IDC_X = 14314, IDC_Y = 14316, IDC_WIDTH = 14317, IDC_HEIGHT = 14318, IDC_ROTATION = 14227,
        IDC_SPIN_X = 14358, IDC_SPIN_Y = 14359, IDC_SPIN_WIDTH = 14360, IDC_SPIN_HEIGHT = 14361,
        IDC_SPIN_ROTATION = 14362, IDC_TURN_PLUS = 15077, IDC_TURN_MINUS = 14320, IDC_MIRROR_V = 14356,
        IDC_MIRROR_H = 14357, IDC_OPEN = 14111, IDC_CLOSED = 14112, IDC_INDEX = 14815, IDC_LAYER = 15140,
        IDC_FILL = 14856, IDC_KEEP = 14998, IDC_KEEP_IMAGE = 15102, IDC_HIDDEN = 14177,
    };

    explicit CGraphLinePP(QWidget* parent = nullptr);

    // A click on the open (0) or closed (1) picture.
    void OnClosed(int closed);
    int GetClosed() const { return m_bClosed; }

protected:
    bool Accepts(const Node& component) const override;
    void LoadProperties(Node& component) override;
    void SaveProperties(Node& component) override;

private:
    void ShowClosedImages();
    int m_bClosed = 0;
};
