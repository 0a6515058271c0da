#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphFillProperties;
class CGraphModel;
class CGraphTwoIntProperty;
class IPropertyHost;
namespace qx::diagram {
class Node;
}

// The fill-parameter dialogs ("Auswahl der Füllparameter"): how a fillable component is
// marked, its outline and its hatch fill. The classic dialog offers the curve resolution,
// the outline and fill switches and the basic fill settings; the full one adds the outline
// distance, acceleration compensation, sorting, bidirectional and meander fill and the
// parameter-set indexes of outline and fill. The configuration ("UI/ClassicFillingsDialog")
// chooses between them.
//
// Normal mode: the values come from the component's fill set (66610); OK sends one
// undoable property command with a changed copy (a refused command is deleted and the
// dialog stays open). Caller-owned mode: the dialog changes the caller's fill set (and
// index pair) in place and sends nothing; m_nResult is then -1. Both write the changed
// values to the profile section "Layout\Filling".
class CGraphFillParameterBaseDlg : public CUnicodeDialog {
public:
    static constexpr const char* kProfileSection = "Layout\\Filling";
    static constexpr int kCaptionText = 17152;
    static constexpr int kBothOffText = 16199;
    // The change mark a normal-mode command carries: every sub-value of the set.
    static constexpr int kChangeMark = 0xFFFF;

    // Controls both dialogs have.
    enum : int {
        IDC_CURVE = 14832,
        IDC_OUTLINE = 14833,
        IDC_COVERABLE = 14844,
        IDC_FILL = 14835,
        IDC_FILL_GROUP = 14845,
        IDC_DIRECTION = 14852,
        IDC_BORDER = 14474,
        IDC_LINE_DISTANCE = 14338,
        IDC_MULTIPLE = 14849,
        IDC_PASSES = 14397,
        IDC_ANGLE_CHANGE = 14424,
    };

    CGraphFillParameterBaseDlg(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~CGraphFillParameterBaseDlg() override;

    void SetTarget(qx::diagram::Node* component, CGraphModel* model, CGraphController* controller);

    qx::diagram::Node* m_pComponent = nullptr;
    CGraphModel* m_pModel = nullptr;
    CGraphController* m_pController = nullptr;
    int m_nResult = 0;
    bool m_bFillAllowed = true;
    bool m_bExternalTarget = false;
    CGraphFillProperties* m_pTargetFillProperties = nullptr;
    CGraphTwoIntProperty* m_pTargetIndexProperty = nullptr;
    IPropertyHost* m_pHost = nullptr;
    float m_fLengthScale = 1000.0f;
    bool m_bNoOutlineOffset = false;

    // The values the dialog shows (lengths in micrometres, angles in degrees).
    float m_fCurveResolution = 0, m_fBorderDistance = 0, m_fLineDistance = 0;
    float m_fFillDirection = 0, m_fAngleChange = 0;
    int m_nPasses = 2;
    int m_bMultiple = 0, m_bFill = 0, m_bOutline = 0, m_bCoverable = 0;

    // The handlers (public for the tests): the "Füllung" and "Mehrfachfüllungen" boxes.
    void OnFillClicked();
    void OnMultipleClicked();
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;

    // The fill set the dialog edits: the caller's, else the component's.
    CGraphFillProperties* TargetFill() const;
    // The component's index pair, or the caller's.
    CGraphTwoIntProperty* TargetIndex() const;
    float UnitScale() const;
    // What the full dialog adds to each step.
    virtual void InitExtra() {}
    virtual void LoadExtra(const CGraphFillProperties& fill) { (void)fill; }
    virtual void ExchangeExtra(qx::ui::FieldExchange& dx) { (void)dx; }
    // Compares and copies the added values (profile keys for the changed ones); true when
    // anything changed.
    virtual bool CopyExtra(CGraphFillProperties& fill) { (void)fill; return false; }
    // The changed index pair (null: unchanged).
    virtual std::shared_ptr<CGraphTwoIntProperty> ChangedIndex() { return nullptr; }
    virtual void UpdateEnabledStates();
    virtual void SetUnitTexts(bool inch);
    // A length field (micrometres) in display units with "%.5f", and back.
    void ShowLength(int id, float micrometres);
    bool ReadLength(qx::ui::FieldExchange& dx, int id, float& micrometres);
    void Enable(std::initializer_list<int> ids, bool on);
    void WriteFloatKey(const char* key, float value);

private:
    bool CopyCommon(CGraphFillProperties& fill);
    bool Execute(std::shared_ptr<CGraphFillProperties> fill, std::shared_ptr<CGraphTwoIntProperty> index);
};

// Opens the fill dialog the configuration asks for on the component, modally, in the
// normal mode; true when it ended with OK.
namespace qx::editcmds {
bool RunFillDialog(IPropertyHost* host, qx::diagram::Node& component, CGraphModel* model, CGraphController* controller);
// The classic or full dialog the configuration asks for.
std::unique_ptr<CGraphFillParameterBaseDlg> MakeFillDialog(QWidget* parent = nullptr);
// Replaces the configuration's choice (true: the classic dialog); none: the configuration's.
void SetFillDialogChoice(std::function<bool()> classic);
}  // namespace qx::editcmds
