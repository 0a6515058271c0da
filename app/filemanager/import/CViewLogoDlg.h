#pragma once
#include <memory>
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CDatabaseClient;

namespace qx::ui {
class ScaleLayout;
}

// Shows a logo of the database, drawn through the preview template, scaling with the dialog.
class CViewLogoDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11609;
    static constexpr int IDC_CLOSE = 11214;
    static constexpr int IDC_PREVIEW = 11215;
    static constexpr int kLogoText = 11358;  // "Logo"
    static constexpr int kInset = 10;        // pixels between the area and its drawing

    // database: the client whose local copy the preview draws from.
    explicit CViewLogoDlg(CDatabaseClient& database, QWidget* parent = nullptr);
    ~CViewLogoDlg() override;

    // The logo's name (UTF-8), before the dialog runs.
    void SetLogoName(const std::string& name) { m_strName = name; }
    std::string GetPreviewTemplate() const;
    QWidget* GetDrawing() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    CDatabaseClient& m_Database;
    std::string m_strName;
    std::unique_ptr<qx::ui::ScaleLayout> m_pLayout;
};
