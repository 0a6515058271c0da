#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CDatabaseClient;
class CUniComboBox;

// Chooses the actual job's product configuration from the selected database's list. The
// configuration already assigned writes nothing; another one is assigned to the actual
// job and the database is saved automatically. Cancel changes nothing.
class CLayoutProductListDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17139;
    static constexpr int IDC_PRODUCTS = 14905;

    // The choice is the actual job's configuration in the client's database.
    explicit CLayoutProductListDlg(CDatabaseClient& client, QWidget* parent = nullptr);
    ~CLayoutProductListDlg() override;

    CUniComboBox* GetProductList() const { return m_cbProducts; }
    const std::string& GetCurrentConfig() const { return m_strCurrentConfig; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDatabaseClient& m_Client;
    CUniComboBox* m_cbProducts = nullptr;
    std::string m_strCurrentConfig;
};
