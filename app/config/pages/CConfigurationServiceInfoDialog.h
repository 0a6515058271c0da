#pragma once
#include "app/shell/AppServices.h"
#include "app/config/pages/CConfigurationPage.h"

#include <QFont>
#include <array>
#include <map>
#include <string>

class QPrinter;

// "Info": what a service technician asks for on the telephone — the marking system's
// name, laser type, serial numbers and address, the controller's versions, the
// program's own, the operating hours and the service centres. It only displays; every
// show reads everything anew.
class CConfigurationServiceInfoDialog : public CConfigurationPage {
public:
    static constexpr int kTemplateId = 3700;
    static constexpr int IDC_LASER_NAME = 3108;
    static constexpr int IDC_LASER_TYPE = 3078;
    static constexpr int IDC_SERIAL = 3082;
    static constexpr int IDC_IP_ADDRESS = 3098;
    static constexpr int IDC_PUMP_SERIAL = 3084;
    static constexpr int IDC_COOLER = 3086;
    static constexpr int IDC_PRODUCT_LABEL = 3071;
    static constexpr int IDC_PROGRAM_VERSION = 3090;
    static constexpr int IDC_OS = 3092, IDC_SP = 3101, IDC_FPGA = 3103, IDC_FM = 3219, IDC_SW = 3220,
                         IDC_FPGA2 = 3221;
    static constexpr int IDC_LASER_HOURS = 3088;
    static constexpr int IDC_PUMP_HOURS = 3094;
    static constexpr int IDC_CENTRE_INTERNATIONAL = 3054;
    static constexpr int IDC_CENTRE_LOCAL = 3051;
    static constexpr int IDC_GROUP_INTERNATIONAL = 3053;
    static constexpr int IDC_GROUP_LOCAL = 3052;
    static constexpr int IDC_PRINT = 3060;
    static constexpr int IDC_TROUBLESHOOTING = 3061;
    // The version fields in the order of the controller's answer.
    static constexpr std::array<int, 6> kVersionFields{IDC_OS, IDC_SP, IDC_FPGA, IDC_FM, IDC_SW, IDC_FPGA2};

    explicit CConfigurationServiceInfoDialog(const qx::shell::AppServices& services);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~CConfigurationServiceInfoDialog() override;

    // Fills the value fields (database entries, pump serial number, operating hours).
    void FillValues();
    // Asks the controller for its versions ("V:").
    void QueryVersions();
    // Shrinks each service centre's font until its text fits its rectangle less 3 pixels.
    void FitServiceTexts();
    // The text a value field shows.
    std::string FieldText(int id) const;
    // "Drucken": the print dialog, then the page as shown on the printer chosen; a printer
    // that takes no job is named as the reason.
    void Print();
    // The page on one sheet of the printer; false when the printer takes no job.
    bool PrintTo(QPrinter& printer);

protected:
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    std::string QueryPumpSerial();
    void ReadOperatingHours();
    void FitText(int id);

    std::map<int, QFont> m_FittedFonts;
};
