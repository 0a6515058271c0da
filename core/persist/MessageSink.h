#pragma once
#include <functional>
#include <string_view>

// Messages for the user. The core has no user interface: it hands its messages to
// one sink for the whole program, which the user interface sets to show message
// boxes. Without one, messages go to the standard error output.

namespace qx {

// Buttons and icons of a message (the values of the classic message-box flags).
enum : unsigned {
    kMsgOk = 0x0,
    kMsgOkCancel = 0x1,
    kMsgYesNoCancel = 0x3,
    kMsgYesNo = 0x4,
    kMsgIconError = 0x10,
    kMsgIconQuestion = 0x20,
    kMsgIconWarning = 0x30,
    kMsgIconInfo = 0x40,
};

// The button the user chose.
enum : int { kMsgIdOk = 1, kMsgIdCancel = 2, kMsgIdYes = 6, kMsgIdNo = 7 };

// Shows text (UTF-8) with the given buttons and icon; returns the chosen button.
using MessageSink = std::function<int(std::string_view text, unsigned type)>;

// Sets the sink for the whole program; an empty one restores the standard error
// output. Safe to call from any thread, also while messages are shown.
void SetMessageSink(MessageSink sink);

// Hands the message to the sink. The default sink writes one line to the standard
// error output and answers the cautious button: OK, else Cancel, else No.
int ShowMessage(std::string_view text, unsigned type = kMsgOk);

}  // namespace qx
