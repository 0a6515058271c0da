#pragma once
#include <string>
#include <string_view>

#include "core/persist/MessageSink.h"

// Message boxes in the class library's terms. The style and answer values are those
// of the program-wide message sink, so a message shown through qx::ShowMessage and one
// shown here are the same box.

namespace qx::ui {

inline constexpr unsigned MB_OK = kMsgOk;
inline constexpr unsigned MB_OKCANCEL = kMsgOkCancel;
inline constexpr unsigned MB_YESNOCANCEL = kMsgYesNoCancel;
inline constexpr unsigned MB_YESNO = kMsgYesNo;
inline constexpr unsigned MB_ICONERROR = kMsgIconError;
inline constexpr unsigned MB_ICONSTOP = kMsgIconError;
inline constexpr unsigned MB_ICONHAND = kMsgIconError;
inline constexpr unsigned MB_ICONQUESTION = kMsgIconQuestion;
inline constexpr unsigned MB_ICONWARNING = kMsgIconWarning;
inline constexpr unsigned MB_ICONEXCLAMATION = kMsgIconWarning;
inline constexpr unsigned MB_ICONINFORMATION = kMsgIconInfo;
// Accepted and without effect: every box is modal to the whole program.
inline constexpr unsigned MB_TASKMODAL = 0x2000;
// Modal to the whole program as every box, and kept above all other windows.
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;

inline constexpr int IDOK = kMsgIdOk;
inline constexpr int IDCANCEL = kMsgIdCancel;
inline constexpr int IDYES = kMsgIdYes;
inline constexpr int IDNO = kMsgIdNo;

class MessageBoxes {
public:
    // Shows a box (texts UTF-8) and returns the button chosen. From any thread: a
    // worker's box is shown by the user-interface thread while the worker waits.
    // Unattended (ModalHost) the box answers `unattendedAnswer`, or the cautious button
    // when that is 0.
    static int Show(std::string_view text, std::string_view caption, unsigned style, int unattendedAnswer = 0);

    // The caption of boxes shown through the message sink ("Quorvantix" until set).
    static void SetDefaultCaption(std::string caption);
    static std::string DefaultCaption();
};

}  // namespace qx::ui
