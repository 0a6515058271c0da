#pragma once
#include <QDialog>
#include <QRect>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "uikit/MessageHub.h"

// A dialog whose controls are found by number, as the class library's dialogs were: a
// control's objectName is its id in decimal. Buttons with an id send it as a command to
// the dialog that owns them, their nearest IdDialog ancestor (a page inside a panel keeps
// its own buttons, whatever is made or shown first): 1 reaches OnOK, 2 OnCancel, others
// OnCommand; Enter sends the default id (1 unless set), Escape and the close box send 2.
// A command that OnCommand does not take is reported as a fault ("unhandled command <id>
// in <class>"), apart from the clicks of check boxes and radio buttons, whose state is
// read later. Messages sent to the dialog's target id through the MessageHub reach
// OnMessage.

namespace qx::ui {

class FieldExchange;

class IdDialog : public QDialog {
public:
    explicit IdDialog(QWidget* parent = nullptr);
    ~IdDialog() override;

    // Runs the dialog modally (through the ModalHost); returns the id it ended with.
    int DoModal();
    void EndDialog(int result);

    // The control with that id, or null.
    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    // Gives the control its id and places it in dialog units.
    void Place(QWidget* control, int id, int x, int y, int cx, int cy);

    void SetDlgItemText(int id, const std::string& utf8);
    std::string GetDlgItemText(int id) const;

    // Runs the data exchange: true → fields to members (checked), false → members to fields.
    bool UpdateData(bool save = true);

    void SetDefId(int id) { m_nDefId = id; }
    int GetDefId() const { return m_nDefId; }

    // Repeating timer of this dialog; a new period for an id replaces the old one.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);

    TargetId GetTargetId() const { return m_nTargetId; }

    // Sends a command as a button or key would; false when nothing took it (reported).
    bool DispatchCommand(int id);

    // The dialog a button's clicks reach: its nearest IdDialog ancestor, or null.
    static IdDialog* OwnerOf(const QWidget& control);

    // Sees every command before its dialog does (tests: which dialog a button reaches);
    // returning true takes the command away from the dialog. Returns the one before.
    using CommandObserver = std::function<bool(IdDialog& dialog, int id)>;
    static CommandObserver SetCommandObserver(CommandObserver observer);

    // Dialog units of "MS Shell Dlg" 8 to pixels (base units 6 × 13 at 96 dpi).
    static int DluX(int x);
    static int DluY(int y);
    static QRect Dlu(int x, int y, int cx, int cy);

protected:
    // Once, when the dialog is first shown; true keeps the default focus.
    virtual bool OnInitDialog();
    virtual void OnOK();      // default: UpdateData(true), then EndDialog(1)
    virtual void OnCancel();  // default: EndDialog(2)
    virtual bool OnCommand(int id);
    virtual std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
    virtual void OnTimer(int id);
    virtual void DoDataExchange(FieldExchange& dx);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void accept() override;
    void reject() override;

private:
    // Connects the buttons this dialog owns that are not connected yet.
    void ConnectButtons();
    bool Dispatch(int id, bool reportUnhandled);

    TargetId m_nTargetId = 0;
    int m_nDefId = 1;
    bool m_bInitDone = false;
    std::map<int, int> m_timers;  // our id → Qt's timer id
};

}  // namespace qx::ui
