#pragma once
#include "app/shell/AppServices.h"
#include "app/config/pages/CConfigurationPage.h"
#include "app/config/pages/SystemRules.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/HostedControls.h"
#include "app/shell/ShellPanels.h"

#include <functional>
#include <memory>
#include <string>

class CDbMap;
class COperationBaseDialog;

// "System": the marking system's own properties — its name and addresses, the
// controller's clock, time zone and language, the pilot laser, the power-change and
// stand-by delays, the aging factor of YAG lasers, the laser used for offline work and
// the operating-hours counters. Every value is a text entry of the selected database
// ("EEPROM", "Config", "Laser"), read from the local copy and written to it and to the
// controller's database; clock, zone and counters go to the controller as commands.
class CConfigurationPropertiesDialog : public CConfigurationPage {
public:
    static constexpr int kTemplateId = 13601;
    static constexpr int IDC_NAME = 13117;
    static constexpr int IDC_IP = 13111, IDC_MASK = 13113, IDC_IOEB_IP = 13126, IDC_IOEB_MASK = 13127;
    static constexpr int IDC_TIME = 13118, IDC_DATE = 13119, IDC_PC_TIME = 13224;
    static constexpr int IDC_TIME_ZONE = 13114, IDC_DAYLIGHT = 13243;
    static constexpr int IDC_LANGUAGE = 13121;
    static constexpr int IDC_LASERS = 13238, IDC_LASER_NAME = 13123, IDC_LASER_TYPE = 13209;
    static constexpr int IDC_PILOT = 13219;
    static constexpr int IDC_POWER_CHANGE = 13139, IDC_STANDBY = 13140, IDC_INTERLOCK = 13213;
    static constexpr int IDC_AGING_SLIDER = 13137, IDC_AGING = 13190, IDC_RF_CURVE = 13225;
    static constexpr int IDC_LASER_HOURS = 13236, IDC_PUMP_HOURS = 13233, IDC_RESET_COUNTER = 13230;
    static constexpr int IDC_APPLY = 13124, IDC_RESET = 13125;

    struct Values {
        std::string name;
        qx::config::Address ip{}, mask{}, ioebIp{}, ioebMask{};
        double aging = 0.0;
        bool pilot = false;
        std::string interlock;
        int timeZone = 0;
        int language = 0;
        double powerChangeDelay = 10.0, defaultPowerChangeDelay = 10.0;
        long long standbyDelay = 600, defaultStandbyDelay = 600;
        std::string laserName, laserType;
    };

    explicit CConfigurationPropertiesDialog(const qx::shell::AppServices& services);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~CConfigurationPropertiesDialog() override;

    // The folder whose "comps" holds the "*.las" files: the connections' working folder;
    // until set, the working folder at construction.
    void SetProgramFolder(std::string folder) { m_strProgramFolder = std::move(folder); }
    // The operator page whose production panel switches the pilot laser off, as the
    // configuration panel hands it over; unset (a page on its own): none is switched off.
    void SetOperatorPage(std::function<COperationBaseDialog*()> page) { m_OperatorPage = std::move(page); }

    // Enables the access-controlled controls for the current level.
    void ApplyAccessRights();
    // Before the program closes: true when it may (nothing changed, the user declined, or
    // the changes were saved); false keeps it open (the controller's key switch is closed).
    bool QueryApplyChanges();
    bool CanLeave() override { return QueryApplyChanges(); }
    bool HasChanges() const override { return m_bChanged || m_bTimeChanged || m_bZoneChanged; }

    // Reads every value from the database and the controller and shows it.
    void Load();
    // "Übernehmen".
    void Apply();
    // Writes the values (the caller has checked the key switch).
    void Save();
    // The controller's clock into the pickers and the daylight-saving text.
    void ReadClock();
    // Both operating-hours counters.
    void ReadCounters();
    // Fills the offline laser list from the "*.las" files.
    void FillLaserList();
    // Chooses a laser of the offline list (its text).
    void ChooseLaser(const std::string& name);

    const Values& GetValues() const { return m_Values; }
    bool IsLaserChosen() const { return m_bLaserChosen; }
    CDirtyFlags& GetFlags() { return m_Flags; }

protected:
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    bool IsOnline() const;
    std::string ReadEntry(const char* category, const char* name) const;
    void WriteEntry(const char* category, const char* name, const std::string& text);
    void SendCommand(const std::string& command);
    void ShowFields();
    // Reads the fields into the values; false (a message shown, the focus in the field)
    // when a delay is out of range.
    bool ReadFields();
    bool ValidateDelay(int id, bool message);
    void OnDelayTyped(int id);
    void OnAgingSlider(int position);
    void OnAgingTyped();
    void OnTimeChanged();
    void OnPcTime();
    void OnResetCounter();
    void OnReset();
    void OnNameLeft();
    void OnAddressLeft(int id);
    void UpdateVisibility();
    void PlaceAddressFields();
    void UpdateDelayEditsEnabled();
    void MarkChanged();
    void SetChangeButtons(bool enabled);
    bool IsYag() const { return m_Values.laserType == "YAG"; }
    bool IsIoebShown() const;
    bool InsertLaserObject();

    Values m_Values;
    std::string m_strReadIp, m_strReadMask;
    std::string m_strProgramFolder;
    bool m_bChanged = false;
    bool m_bTimeChanged = false, m_bDateChanged = false, m_bZoneChanged = false;
    bool m_bLaserChosen = false;
    bool m_bFilling = false;
    bool m_bHasDatabase = false;
    bool m_bLaserListFilled = false;
    qx::shell::CActiveDbObject m_Laser;
    std::unique_ptr<CDbMap> m_pLaserMap;
    CDirtyFlags m_Flags;
    std::function<COperationBaseDialog*()> m_OperatorPage;
};
