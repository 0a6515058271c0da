/*
 * Sets up the process-wide parts the user interface needs around the QApplication and takes them
 * down again. The constructor creates Qt first, then the caption, the message hub, the message
 * sink and the unattended mode; the destructor undoes the last three while the QApplication still
 * exists.
 */
#include "uikit/UiApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "core/persist/MessageSink.h"
#include "uikit/MessageBoxes.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"

namespace qx::ui {

UiApplication::UiApplication(int& argc, char** argv, std::string caption, qx::MessageSink sink)
    : m_pApp(std::make_unique<QApplication>(argc, argv))
{
    // Has to come after the QApplication is constructed, which would otherwise set the locale over
    // it.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(ToQString(caption));
    MessageBoxes::SetDefaultCaption(caption);
    MessageHub::Instance().Attach();
    qx::SetMessageSink(sink ? std::move(sink) : DefaultSink());
    // A program run by a script: no modal waits for a user (a test script still wins).
    if (const char* unattended = std::getenv("QX_UNATTENDED"); unattended && std::string_view(unattended) == "1")
        ModalHost::BeginUnattended();
}

qx::MessageSink UiApplication::DefaultSink()
{
    return [](std::string_view text, unsigned type) {
        // The caption is looked up for each message, so a later change of the default applies here
        // too.
        return MessageBoxes::Show(text, MessageBoxes::DefaultCaption(), type);
    };
}

UiApplication::~UiApplication()
{
    ModalHost::EndUnattended();
    qx::SetMessageSink(nullptr);
    MessageHub::Instance().Detach();
}

bool UiApplication::LoadQtTranslations(const std::string& locale)
{
    // Qt does not take ownership of an installed translator, so it is kept here until the next
    // call replaces it.
    static std::unique_ptr<QTranslator> installed;
    // The old one goes first: an empty locale or a failed load therefore leaves no translator from
    // here installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (locale.empty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(ToQString(locale)), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

int UiApplication::Exec()
{
    return QApplication::exec();
}

}  // namespace qx::ui
