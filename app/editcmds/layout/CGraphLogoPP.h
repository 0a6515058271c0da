#pragma once
#include <initializer_list>
#include <string>

#include "app/editcmds/CGraphBasePP.h"
#include "app/editcmds/IPropertyPage.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphController;
class CGraphLogoComponent;
class CGraphModel;
class CNumEdit;
class PPersistent;

// The logo component's property strip: position, size and rotation, quarter turns and
// mirrors, the proportion lock, the logo by name (a newly chosen logo resizes the box to
// its drawn size), the index level, the layer, and "Füllung", which opens the logo display
// dialog for a bitmap logo or the fill dialog for a vector logo. Each field applies when it
// is left; every change but the geometric ones is one undoable property command.
//
// The page works on the target it is given (SetTarget). As a page of the property container
// it takes the host's component, model and controller at every refresh; the vector logos'
// fill dialog edits through that host.
class CGraphLogoPP : public CUnicodeDialog, public CGraphBasePP, public IPropertyPage {
public:
    static constexpr int kTemplateId = 17131;
    static constexpr int IDC_X = 14464, IDC_X_SPIN = 14630, IDC_X_LABEL = 14628;
    static constexpr int IDC_Y = 14471, IDC_Y_SPIN = 14631, IDC_Y_LABEL = 14629;
    static constexpr int IDC_WIDTH = 14335, IDC_WIDTH_SPIN = 14633, IDC_WIDTH_LABEL = 14632;
    static constexpr int IDC_HEIGHT = 14396, IDC_HEIGHT_SPIN = 14635, IDC_HEIGHT_LABEL = 14634;
    static constexpr int IDC_ROTATION = 14423, IDC_ROTATION_SPIN = 14636;
    static constexpr int IDC_TURN_PLUS = 15084, IDC_TURN_MINUS = 15085, IDC_MIRROR_Y = 15086, IDC_MIRROR_X = 15087;
    static constexpr int IDC_KEEP = 14998, IDC_KEEP_PICTURE = 15102;
    static constexpr int IDC_LOGO = 14638, IDC_LOGO_LABEL = 14637;
    static constexpr int IDC_INDEX = 14823, IDC_INDEX_LABEL = 14639;
    static constexpr int IDC_LAYER = 15141, IDC_LAYER_LABEL = 15306;
    static constexpr int IDC_FILL = 14641;
    static constexpr int IDC_CLOSE = 14869;

    explicit CGraphLogoPP(QWidget* parent = nullptr);
    ~CGraphLogoPP() override;

    void SetTarget(CGraphLogoComponent* logo, CGraphModel* model, CGraphController* controller);
    CGraphLogoComponent* GetComponent() const { return m_pLogo; }
    // The window the close picture hides (the property container).
    void SetHostWindow(QWidget* host) { m_pHostWindow = host; }

    // IPropertyPage: the host's component (when it is a logo), model and controller into
    // the fields.
    void SetHost(IPropertyHost* host) override;
    void RefreshPage() override;
    void UpdateSelection() override;
    bool IsKeepRatio() const override { return m_bKeepProportions; }
    bool IsFreeResize() const override { return m_bFreeResize; }

    // Fields from the component (false) or to it (true, sending the commands).
    void Load();
    void Save();
    const std::string& GetShownLogoName() const { return m_strLogoName; }

    // The view wrote live values into the fields: the next position or size apply only
    // clears the host's flag (true then).
    bool TakeSkipFlag();

    // Handlers.
    void OnNewLogo();
    void OnFill();
    void OnQuarterTurn(bool plus);
    void OnMirror(bool horizontal);
    void OnApplyPosition();
    void OnApplySize();
    void OnApplyRotation();
    void OnLayer();
    void OnKeepProportions();
    // The proportion lock switched on or off for the user (a logo just placed keeps its
    // drawing's proportions): the check box and its picture follow, and the choice holds
    // over later refreshes as the user's own click does.
    void SetProportionLock(bool on);
    // Message 1334: the layers or the component changed outside the page.
    void OnUpdateSelection();
    void FillLogoList();
    // The "Füllung" button follows the kind of the logo object.
    void UpdateFillButton();
    // The database's logo of the page's name; null when none.
    PPersistent* LogoObject() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    bool OnControlNotify(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;

private:
    CNumEdit* Field(int id) const;
    void FillIndexList();
    void FillLayerList();
    void SetPrecision();
    double FieldMillimetres(int id, double fallback) const;
    // False, after the number message, when one of the fields holds no number.
    bool FieldsHoldNumbers(std::initializer_list<int> ids);
    void ShowGeometry();
    // The keep-proportions box and its picture as m_bKeepProportions says.
    void ShowKeepProportions();

    CGraphLogoComponent* m_pLogo = nullptr;
    CGraphModel* m_pModel = nullptr;
    CGraphController* m_pController = nullptr;
    QWidget* m_pHostWindow = nullptr;
    IPropertyHost* m_pHost = nullptr;
    std::string m_strLogoName;
    bool m_bKeepProportions = false;
    // Set by the user (or for the user): a refresh keeps it where free resizing is allowed.
    bool m_bKeepByUser = false;
    bool m_bFreeResize = true;
    bool m_bLoading = false;
};
