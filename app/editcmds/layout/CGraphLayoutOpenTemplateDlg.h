#pragma once

#include "app/ui/controls/CUnicodeDialog.h"

class CDatabaseClient;

// "Vorlage öffnen": one of the database's jobs (never "DirectTemplate") to become the
// actual job of the client; the opener then loads it.
class CGraphLayoutOpenTemplateDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17136;
    static constexpr int IDC_GROUP = 15307;
    static constexpr int IDC_JOBS = 14898;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;
    static constexpr const char* kDirectTemplate = "DirectTemplate";

    explicit CGraphLayoutOpenTemplateDlg(CDatabaseClient& client, QWidget* parent = nullptr);
    ~CGraphLayoutOpenTemplateDlg() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDatabaseClient& m_Client;
};
