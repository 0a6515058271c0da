/*
 * Sets up and tears down what the user interface needs around one QApplication: the numeric
 * locale, the message box caption, the message hub and the sink for core messages.
 */
#include "platform/ui/UiApplication.h"

#include <QApplication>
#include <clocale>

#include "core/persist/MessageSink.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageHub.h"
#include "platform/ui/QtText.h"

namespace qx::ui {

UiApplication::UiApplication(int& argc, char** argv, std::string caption, qx::MessageSink sink)
    : m_pApp(std::make_unique<QApplication>(argc, argv))
{
    // On Unix QApplication adopts the user's locale, so this must follow its construction;
    // otherwise C functions could expect a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(ToQString(caption));
    MessageBoxes::SetDefaultCaption(caption);
    MessageHub::Instance().Attach();
    qx::SetMessageSink(sink ? std::move(sink) : DefaultSink());
}

qx::MessageSink UiApplication::DefaultSink()
{
    // The caption is looked up at each message, so a later change of the default takes effect.
    return [](std::string_view text, unsigned type) {
        return MessageBoxes::Show(text, MessageBoxes::DefaultCaption(), type);
    };
}

UiApplication::~UiApplication()
{
    // This body runs before m_pApp is destroyed, so sink and hub are released while the
    // QApplication still exists.
    qx::SetMessageSink(nullptr);
    MessageHub::Instance().Detach();
}

int UiApplication::Exec()
{
    return QApplication::exec();
}

}  // namespace qx::ui
