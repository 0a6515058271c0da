#pragma once
#include <cstdint>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphModel;
namespace qx::diagram {
class Node;
}

// "Logo Eigenschaften": how a bitmap logo is shown (points or raster, inverted) and
// whether it scales independently of the line width (shown, not changeable). OK sends one
// undoable change of the component's fill settings when anything changed.
class CGraphLogoMoreDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17132;
    static constexpr int IDC_POINTS = 14651, IDC_RASTER = 14646, IDC_INVERTED = 14642, IDC_SCALABLE = 14645;
    static constexpr int IDC_DISPLAY_GROUP = 14643, IDC_FILL_GROUP = 14644;
    static constexpr int IDC_OK = 49080, IDC_CANCEL = 49001;

    explicit CGraphLogoMoreDlg(QWidget* parent = nullptr);
    ~CGraphLogoMoreDlg() override;

    void SetTarget(qx::diagram::Node* component, CGraphModel* model, CGraphController* controller);

    // The change hint for the values against the component's: 11 for inverted, or 10 for
    // the display mode, or 12 for scalable, or-ed together; 0 for no change.
    static std::uint32_t ChangeHint(int modeBefore, bool invertedBefore, bool scalableBefore, int mode, bool inverted,
                                    bool scalable);

    int m_nDisplayMode = 1;
    bool m_bInverted = false;
    bool m_bScalable = true;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    void OnApply();

    qx::diagram::Node* m_pComponent = nullptr;
    CGraphModel* m_pModel = nullptr;
    CGraphController* m_pController = nullptr;
};
