#pragma once
#include "app/shell/AppServices.h"
#include "app/config/pages/CConfigurationPage.h"
#include "app/config/pages/MarkingFieldMath.h"
#include "app/shell/CDirtyFlags.h"
#include "app/ui/dbclient/ServerDrivers.h"

#include <memory>
#include <string>
#include <vector>

class CKeyValueFile;
class CLens;
class CScanner;
class PHead;
class QPainter;

// "Markierkopf": the system's one marking head (the "Heads" entry of the default head
// name): head type and lens from the component catalogues ("*.hd", "*.obj" of the
// "comps" folder), placement, pilot laser, tube length and focal difference, and the
// usable marking field, drawn beside them. Values are held in mm and shown in the
// profile's unit; the head's texts go to the entry and to the "EEPROM" texts.
class CConfigurationMarkingHeadDialog : public CConfigurationPage {
public:
    static constexpr int kTemplateId = 5600;
    static constexpr int IDC_HEAD_TYPES = 5102;
    static constexpr int IDC_HEAD_TYPE_TEXT = 5103;
    static constexpr int IDC_LENSES = 5105;
    static constexpr int IDC_FOCAL = 5176;
    static constexpr int IDC_NOMINAL = 5175;
    static constexpr int IDC_TUBE = 5107;
    static constexpr int IDC_DIFFERENCE = 5181;
    static constexpr int IDC_ACTUAL = 5182;
    static constexpr int IDC_TRANSLATION_X = 5161, IDC_TRANSLATION_Y = 5162;
    static constexpr int IDC_SCALE_X = 5167, IDC_SCALE_Y = 5168;
    static constexpr int IDC_PILOT_X = 5121, IDC_PILOT_Y = 5123;
    static constexpr int IDC_PILOT_SCALE_X = 5125, IDC_PILOT_SCALE_Y = 5124;
    static constexpr int IDC_ROTATION = 5156, IDC_ROTATION_SPIN = 5158;
    static constexpr int IDC_MAXIMAL_FIELD = 5197;
    static constexpr int IDC_RECT_X1 = 5136, IDC_RECT_X2 = 5137, IDC_RECT_Y1 = 5138, IDC_RECT_Y2 = 5139;
    static constexpr int IDC_FIELD = 5174;
    static constexpr int IDC_APPLY = 5109;
    static constexpr int IDC_RESET = 5110;

    // The page's values, in mm and degrees.
    struct Values {
        double translationX = 0, translationY = 0;
        double scaleX = 1, scaleY = 1;
        double pilotX = 0, pilotY = 0;  // shown pilot offsets
        double pilotScaleX = 1, pilotScaleY = 1;
        double rotation = 0;
        double tube = 0, difference = 0;
        double focal = 0, nominal = 0, actual = 0;
        qx::config::FieldExtents field;
        qx::config::FieldRect rect, savedRect;
        bool rectSaved = false;
        bool maximalField = true;
    };

    explicit CConfigurationMarkingHeadDialog(const qx::shell::AppServices& services);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~CConfigurationMarkingHeadDialog() override;

    bool HasChanges() const override { return m_bChanged; }
    // Applies when "Übernehmen" is enabled; always true.
    bool ApplyIfEnabled();
    // The access level enables the placement edits.
    void ApplyAccessRights();
    // Rereads the head, the catalogues and the lens (with force, whatever the change flags).
    void Reload(bool force);
    // "Übernehmen": stores the head unless the controller's laser is operable.
    void Apply();
    // Writes the head to its entry, its "EEPROM" texts and the local copy.
    void StoreHead();

    // The folder whose "comps" holds the component files: the folder the connections
    // take as their "WorkingDirectory" (the program's start folder); until set, the
    // working folder at construction.
    void SetCatalogueFolder(std::string folder) { m_strCatalogueFolder = std::move(folder); }
    const std::string& GetCatalogueFolder() const { return m_strCatalogueFolder; }

    // The catalogues.
    void FillHeadTypes();
    void FillLenses();
    bool CreateScanner(const std::string& name, const std::string& path);
    bool CreateLens(int index);
    bool SelectHeadType(const std::string& name);
    bool SelectLens(const std::string& name);

    // The field.
    void ComputeMarkingField();
    void DrawMarkingField(QPainter& painter, int width, int height) const;

    const Values& GetValues() const { return m_Values; }
    bool HasNoData() const { return m_bNoData; }
    CDirtyFlags& GetFlags() { return m_Flags; }
    void OnEditCommand(int id) { CConfigurationPage::OnEditCommand(id); }

protected:
    bool OnCommand(int id) override;
    void OnReselected() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    void SetDefaults();
    void LoadHead();
    void FillLensesLocal();
    void AcceptLens(std::unique_ptr<CKeyValueFile> file);
    void OnHeadTypeChosen();
    void OnLensChosen();
    int FindLens(const std::string& name) const;
    void Exchange(bool save);
    void MarkChanged();
    void OnPlacementEdit(int id, bool leaving);
    void OnDistanceEdit(int id, bool leaving);
    void OnRectLeft();
    void OnRotationStep(int step);
    void OnRotationText();
    void OnMaximalField();
    void OnReset();
    void UpdatePilotControls();
    void UpdateMountingPicture();
    void SetUnitLabels();
    void ComputeActual();
    void SetPilotFromStored();
    void StorePilotFromShown();
    std::string HeadName() const;
    double Factor() const { return m_bInch ? 25.4 : 1.0; }
    void Redraw();

    Values m_Values;
    double m_pilotStored[2] = {0, 0};
    std::unique_ptr<PHead> m_pHead;
    std::string m_strHeadType, m_strHeadTypePath;
    std::string m_strLens, m_strLensPath;
    std::string m_strPreviousHeadType;
    std::vector<std::unique_ptr<CKeyValueFile>> m_Lenses;  // slots; empty ones were not accepted
    std::string m_strCatalogueFolder;
    bool m_bLensChanged = false;
    bool m_bScannerChanged = false;
    bool m_bChanged = false;
    bool m_bInitialized = false;
    bool m_bNoData = false;
    bool m_bInch = false;
    bool m_bQuiet = false;
    qx::dbclient::DbObjectDriver m_Object;
    CDirtyFlags m_Flags;
};
