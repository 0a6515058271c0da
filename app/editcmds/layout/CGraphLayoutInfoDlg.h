#pragma once
#include <array>
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

namespace qx::editcmds {
class ILayoutEditor;
}

// The layout information: what marking the edited template costs, from a dry run with
// the actual job's parameter set: the marking time and its parts (marking, jumps and
// the three delays) with their shares in a pie chart, the polygons and way points, the
// marked and jumped distances and the bounding rectangle. Everything happens while the
// dialog opens; it has one button, OK.
class CGraphLayoutInfoDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17135;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_GEOMETRY = 14889;
    static constexpr int IDC_TIMING = 15477;
    static constexpr int IDC_BOX_GROUP = 15478;
    static constexpr int IDC_CHART = 15455;
    static constexpr int IDC_BOX = 15479;
    // Per part (marking, jump, jump delays, stroke delays, mark delays, total): label,
    // value, share, legend square.
    static constexpr std::array<int, 6> kLabels{14950, 15457, 15458, 15459, 15460, 15461};
    static constexpr std::array<int, 6> kValues{14951, 15462, 15463, 15464, 15465, 15466};
    static constexpr std::array<int, 6> kShares{15456, 15467, 15468, 15469, 15470, 15471};
    static constexpr std::array<int, 5> kLegends{15472, 15473, 15474, 15475, 15476};
    static constexpr std::array<unsigned, 5> kLegendColours{0x55D092, 0xF0B000, 0xA03070, 0x00FFFF, 0x0000FF};
    static constexpr int IDC_POLYGONS = 14953, IDC_WAYPOINTS = 14955, IDC_MARKED = 14957, IDC_JUMPED = 14959;

    explicit CGraphLayoutInfoDlg(QWidget* parent = nullptr);
    ~CGraphLayoutInfoDlg() override;

    void SetEditor(qx::editcmds::ILayoutEditor* editor) { m_pEditor = editor; }

protected:
    bool OnInitDialog() override;

private:
    qx::editcmds::ILayoutEditor* m_pEditor = nullptr;
};
