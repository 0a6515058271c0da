#pragma once

// Message boxes of the font import, forwarded to the program's message sink
// (qx::ShowMessage; without a user interface one line on stderr). type takes the
// qx::kMsg* flags; the result is the chosen button (qx::kMsgId*).

// 8-bit text: UTF-8, or, when it is not valid UTF-8, Latin-1 (the code page of
// older texts). Null shows an empty message.
int UniMessageBoxA(const char* text, unsigned type);
