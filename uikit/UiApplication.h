#pragma once
#include <memory>
#include <string>

#include "core/persist/MessageSink.h"

class QApplication;

// The program's Qt application object. Qt sets the process locale from the environment
// when it starts; number text of records, protocols and templates needs the C locale's
// form, so LC_NUMERIC goes back to "C" at once. Messages of the core (qx::ShowMessage)
// go to the sink given (the program's own boxes) or else to message boxes with the
// default caption, while the object lives. With QX_UNATTENDED=1 in the environment the
// modals run unattended (ModalHost::BeginUnattended): answered at once, one line each on
// the standard error output.

namespace qx::ui {

class UiApplication {
public:
    // argc and argv must outlive the object (Qt keeps them).
    UiApplication(int& argc, char** argv, std::string caption = "Quorvantix", qx::MessageSink sink = {});
    ~UiApplication();  // the standard error output takes the messages again
    UiApplication(const UiApplication&) = delete;
    UiApplication& operator=(const UiApplication&) = delete;

    QApplication& Application() { return *m_pApp; }
    int Exec();

    // Message boxes with the default caption (MessageBoxes::DefaultCaption): the sink
    // used when none is given.
    static qx::MessageSink DefaultSink();

    // Qt's own texts (its file dialog, standard buttons, edit menus) in the language with
    // that locale name ("de", "pt_BR"): Qt's catalogue "qtbase_<name>" from Qt's
    // translations folder (Debian package qt6-translations-l10n), in place of one loaded
    // before. False, and Qt's English texts, when there is none for the language.
    static bool LoadQtTranslations(const std::string& locale);

private:
    std::unique_ptr<QApplication> m_pApp;
};

}  // namespace qx::ui
