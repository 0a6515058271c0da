/*
 * Wraps one global CKeypadDlg in a C interface. Each setting and query goes to that object, and
 * without it the calls do nothing or return a fixed value. Incoming strings are copied into
 * std::u16string first, with null read as empty.
 */
#include "controls/keyboard/Tapsolin.h"

#include <QApplication>
#include <algorithm>
#include <string>

#include "controls/keyboard/CKeypadDlg.h"

namespace {

// The library's one keyboard; none until CreateKeyboard.
CKeypadDlg* g_pKeyboard = nullptr;

std::u16string Text(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

extern "C" {

void CreateKeyboard()
{
    // Runs before the application check, so the old keyboard is gone even when no new one can be
    // made.
    DestroyKeyboard();
    // Windows need the program's application object; without one there is no keyboard.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        g_pKeyboard = new CKeypadDlg;
}

void DestroyKeyboard()
{
    delete g_pKeyboard;
    // The null pointer turns later calls into no-ops and makes a repeated destroy harmless.
    g_pKeyboard = nullptr;
}

void SetKBParam(KEYPAD_PARAM param, int value)
{
    if (g_pKeyboard)
        g_pKeyboard->SetParam(param, value);
}

void SetKBFontName(KEYPAD_FONT font, char16_t* name)
{
    if (g_pKeyboard)
        g_pKeyboard->SetFontName(font, Text(name));
}

void SetKBCustomKey(int keyCode, int character, char16_t* caption)
{
    if (g_pKeyboard)
        g_pKeyboard->AddCustomKey(keyCode, character, Text(caption));
}

int ShowKeyboard(KEYPAD_TYPE type, int width, char16_t* text, char16_t* title, bool (*check)(char16_t*))
{
    if (!g_pKeyboard)
        return -2;
    return g_pKeyboard->Show(type, width, Text(text), Text(title), check);
}

int GetKeyboardText(char16_t* buffer)
{
    if (!g_pKeyboard)
        return 0;
    const std::u16string& text = g_pKeyboard->GetResultText();
    if (buffer)
        std::copy(text.c_str(), text.c_str() + text.size() + 1, buffer);
    return int(text.size());
}

int GetKeyboardVersionString(char16_t* buffer)
{
    static constexpr char16_t kVersion[] = u"0.0.0";
    if (buffer)
        std::copy(std::begin(kVersion), std::end(kVersion), buffer);
    // The length without the terminator, which the copy above includes.
    return 5;
}

}  // extern "C"
