#pragma once
#include "app/ui/controls/CUnicodeDialog.h"

#include <memory>
#include <string>
#include <string_view>

namespace qx::ui {
class ScaleLayout;
}
namespace qx::shell {
class CActiveConnectionControl;
}

// A page of the configuration panel: a child dialog made from its template once, the first
// time the panel needs it, and shown and hidden by the panel. Enter and Escape do nothing
// on a page. What the panel asks of a page has do-nothing defaults here.
class CConfigurationPage : public CUnicodeDialog {
public:
    // The page background and its statics' background, RGB(212,208,200).
    static constexpr unsigned kPageBkColor = 0xC8D0D4;

    CConfigurationPage(int templateId, const qx::appui::DialogTemplate& dialogTemplate);
    ~CConfigurationPage() override;

    int GetTemplateId() const { return m_nTemplateId; }

    // Makes the page a child of the panel (once); its controls exist from then on.
    void CreateChild(QWidget* panel);
    bool IsCreated() const { return m_bCreated; }

    // Its tab was clicked while it is the current page.
    virtual void OnReselected() {}
    // Before an existing page is shown again.
    virtual void OnBeforeShow() {}
    // Whether the panel may be left (the program closed); may ask the user.
    virtual bool CanLeave() { return true; }
    // True while the page exchanges data with its controls (a refresh waits then).
    virtual bool IsExchangingData() const { return false; }
    // Unsaved edits.
    virtual bool HasChanges() const { return false; }

    // The main window's cut (57635), copy (57634) and paste (57637) on the focused edit of
    // the page, through the program's one text buffer.
    void OnEditCommand(int id);
    static std::string& TextBuffer();

    // The connection the pages send controller commands through: the main window's second
    // connection control, or the one set (a program part without a main window, tests);
    // null when there is none.
    static qx::shell::CActiveConnectionControl* ControllerConnection();
    static void SetControllerConnection(qx::shell::CActiveConnectionControl* connection);
    // Sends a command through it: false, with answer empty, when there is no connection
    // control, it is not connected to the laser, or the command fails.
    static bool SendToController(std::string_view command, std::string& answer);
    // Whether it exists and is connected to the laser.
    static bool IsControllerConnected();

protected:
    void OnOK() override {}
    void OnCancel() override {}

private:
    int m_nTemplateId = 0;
    bool m_bCreated = false;
    std::unique_ptr<qx::ui::ScaleLayout> m_pLayout;
};
