#pragma once
#include <cstdint>

class QWidget;

// What a control tells its dialog (WM_COMMAND with the control's id and a notification
// code). A button's click (code 0) presses the id as the dialog's buttons do
// (IdDialog::DispatchCommand: 1 OnOK, 2 OnCancel, others OnCommand); other codes reach
// the dialog as the message WM_COMMAND through its MessageHub target, which
// CUnicodeDialog hands to OnControlNotify.

namespace qx::appui {

inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr int BN_CLICKED = 0;
inline constexpr int CBN_SELCHANGE = 1, CBN_DROPDOWN = 7, CBN_SELENDOK = 9;
// Edits: the text changed (a rich edit sends it with ENM_CHANGE in its event mask).
inline constexpr int EN_CHANGE = 0x0300, EN_UPDATE = 0x0400;

constexpr std::uintptr_t MakeCommandParam(int id, int code)
{
    return (std::uintptr_t(unsigned(id) & 0xFFFF)) | (std::uintptr_t(unsigned(code) & 0xFFFF) << 16);
}
constexpr int CommandId(std::uintptr_t wParam)
{
    return int(wParam & 0xFFFF);
}
constexpr int CommandCode(std::uintptr_t wParam)
{
    return int((wParam >> 16) & 0xFFFF);
}

// Sends the control's id and the code to the dialog that holds it (the nearest IdDialog
// above it); nothing when there is none.
void SendCommand(QWidget& control, int code);

}  // namespace qx::appui
