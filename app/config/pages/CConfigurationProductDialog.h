#pragma once
#include "app/shell/AppServices.h"
#include "app/config/pages/CConfigurationPage.h"
#include "app/config/pages/ProductRules.h"
#include "app/shell/CDirtyFlags.h"
#include "app/ui/dbclient/ServerDrivers.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CImageList;
class CProductConf;
class CUnicodeComboboxEx;

// "Produkterfassung": one product configuration at a time, read from the selected
// database through a database object and written back to it, to the local copy and to
// the database. Lengths are held in mm and shown in the profile's unit.
class CConfigurationProductDialog : public CConfigurationPage {
public:
    static constexpr int kTemplateId = 6600;
    static constexpr int IDC_NAMES = 6191;
    static constexpr int IDC_NEW = 6127;
    static constexpr int IDC_START_TRIGGER = 6186;
    static constexpr int IDC_FOLLOW_TRIGGER = 6187;
    static constexpr int IDC_STOP_TRIGGER = 6188;
    static constexpr int IDC_START = 6140;
    static constexpr int IDC_LOCK = 6141;
    static constexpr int IDC_STOP = 6142;
    static constexpr int IDC_MOVEMENT = 6192;
    static constexpr int IDC_SPEED = 6144;
    static constexpr int IDC_DIST_U = 6152;
    static constexpr int IDC_MARKS_U = 6154;
    static constexpr int IDC_ANGLE = 6139;
    static constexpr int IDC_ROTATION_NONE = 6150;
    static constexpr int IDC_ROTATION_1 = 6149;
    static constexpr int IDC_ROTATION_2 = 6148;
    static constexpr int IDC_NO_MOVEMENT = 6179;
    static constexpr int IDC_APPLY = 6129;
    static constexpr int IDC_RESET = 6145;
    // The controller board whose trigger inputs 2 and 3 the lists offer.
    static const char* ExtendedBoard();

    explicit CConfigurationProductDialog(const qx::shell::AppServices& services);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~CConfigurationProductDialog() override;

    // Chooses the configuration in the name list and loads it; false when the list has no
    // such name.
    bool SelectProduct(const std::string& name);
    // Stores the page's configuration; false without a local database or when the
    // controls hold a value out of range (the page is reloaded then).
    bool StoreProduct();
    // Reloads the page from the database object.
    void LoadProduct();
    // A change of a list, a radio button or the movement, a replaced trigger, or a number
    // field reading as another number than the one loaded.
    bool HasChanges() const override;
    // The check of a remote command before it changes an attribute (see
    // qx::config::CheckProductAttributeValue); needs no page.
    static int CheckProductAttribute(const CQxConfig& config, std::string_view name, const std::string& value,
                                     const CProductConf* conf);

    const qx::config::ProductValues& GetValues() const { return m_Values; }
    const std::string& GetEditedName() const { return m_strName; }
    bool IsConnected() const { return m_bConnected; }
    int GetMovementEntry() const { return m_nMovement; }
    CDirtyFlags& GetFlags() { return m_Flags; }

protected:
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    void Connect();
    void Disconnect();
    void FillTriggerList(int id, qx::config::TriggerList list);
    void FillNames();
    void OnNameChosen();
    // Shows stored trigger texts; true when they had to be replaced.
    bool ShowTrigger(int id, const qx::config::TriggerTexts& texts);
    std::optional<qx::config::TriggerEntry> ChosenTrigger(int id) const;
    void OnFieldChanged(int id);
    // A focused number field whose text is no number gets its value back.
    void CheckFocusedEdit(int id);
    void OnFollowTriggerChosen(bool markChanged);
    void OnStopTriggerChosen(bool markChanged);
    void OnMovementChosen();
    void ShowMovementControls(int entry);
    void SetMovementLabels();
    void SetUnitLabels();
    // Working copy and controls: save reads and checks (a failure is reported when
    // report is set), else the controls show the values.
    bool Exchange(bool save, bool report);
    // The working copy's value as the number field shows it.
    std::string ShownText(int id) const;
    void WriteEdit(int id);
    void EnableButtons(bool enable);
    void OnApply();
    void OnReset();
    void OnNew();
    bool ApplyWarningAllows();
    int ChosenRotation() const;
    void SetRotationRadios(int rotation);
    double Factor() const { return m_bInch ? 25.4 : 1.0; }

    qx::config::ProductValues m_Values;
    std::string m_strName;
    bool m_bChanged = false;  // a change beside the number fields' texts
    bool m_bMovement = false;
    bool m_bFollow = true;
    bool m_bStop = true;
    int m_nMovement = 0;
    bool m_bApplied = false;
    bool m_bConnected = false;
    bool m_bInch = false;
    bool m_bInputs2And3 = false;
    bool m_bQuiet = false;  // controls set by the page, not the user
    qx::dbclient::ListDriver m_List;
    qx::dbclient::DbObjectDriver m_Object;
    CDirtyFlags m_Flags;
    std::unique_ptr<CImageList> m_pImages;
};
