#pragma once
#include "app/editcmds/CGraphComponentPage.h"

// The general property page (template 17109), shown for every component without a page
// of its own, groups above all: position, size, rotation and keep proportions of the
// whole, and the parameter-set index, layer and fill of the template components inside,
// shown when they all agree and changed for all of them in one undo step.
class CGraphTextOutlinePP : public CGraphComponentPage {
public:
    static constexpr int kTemplateId = 17109;
    enum : int {
        IDC_X = 14873, IDC_Y = 14475, IDC_WIDTH = 14339, IDC_HEIGHT = 14398, IDC_ROTATION = 14425,
        IDC_SPIN_X = 14874, IDC_SPIN_Y = 14875, IDC_SPIN_WIDTH = 14878, IDC_SPIN_HEIGHT = 14879,
        IDC_SPIN_ROTATION = 14880, IDC_KEEP = 14998, IDC_KEEP_IMAGE = 15102, IDC_FILL = 14923,
        IDC_INDEX = 14882, IDC_LAYER = 15144, IDC_HIDE = 14177,
    };

    explicit CGraphTextOutlinePP(QWidget* parent = nullptr);

    void OnIndexChanged() override;
    int OnSpinDelta(int spinId, int delta) override;
    void OnSpinReleased(int spinId, int code) override;
    // The fill dialog over the common fill settings and index pair of the content.
    void OnFillParameters();
    void OnKeepRatioClicked(bool checked);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    bool Accepts(const Node& component) const override { (void)component; return true; }
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
};
