#pragma once
#include <string>

#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"

class QPainter;

// "Logo auswählen": the logos of the database in a list with a preview of the selected
// one; the chosen name is the result (empty after Cancel). The opener (the logo tool)
// checks first that the database holds logos.
class CGraphLayoutOpenLogoDlg : public CUnicodeDialog, public qx::shell::IParameterDialog {
public:
    static constexpr int kTemplateId = 17138;
    static constexpr int IDC_LOGOS = 14903;
    static constexpr int IDC_PREVIEW = 14902;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;

    explicit CGraphLayoutOpenLogoDlg(QWidget* parent = nullptr);
    ~CGraphLayoutOpenLogoDlg() override;

    const std::string& GetSelectedName() const { return m_strSelected; }
    // The template text of the preview: a filling, then the logo by its name (quotes in
    // the name doubled).
    static std::string PreviewText(const std::string& name);
    // Draws the selected logo into the preview's rectangle; nothing without a name or a
    // database, or when the logo's template does not build.
    void PaintPreview(QPainter& painter, const QRect& area);
    void OnSelectionChanged();

    // The main window's refresh while the dialog is its parameter dialog: nothing to
    // reload.
    void ReloadValues() override {}

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillList();

    std::string m_strSelected;
};
