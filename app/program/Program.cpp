/*
 * Makes the Qt application and the program object. Start moves the options into the object, runs
 * its start-up and then asks its seam book what stayed unfilled. An unfilled seam is reported but
 * does not stop the program.
 */
#include "app/program/Program.h"

#include "app/ui/controls/MessageBoxById.h"
#include "platform/sys/Faults.h"
#include "uikit/MessageBoxes.h"
#include "uikit/UiApplication.h"

namespace qx::program {

std::unique_ptr<qx::ui::UiApplication> MakeApplication(int& argc, char** argv)
{
    return std::make_unique<qx::ui::UiApplication>(argc, argv, "Quorvantix", qx::appui::UniMessageSink());
}

std::unique_ptr<CQuorvantixUIApp> Start(CQuorvantixUIApp::Options options)
{
    auto app = std::make_unique<CQuorvantixUIApp>(std::move(options));
    if (!app->InitInstance()) {
        // The caller gets null and so has no object to end; the exit sequence must run here,
        // before the object is destroyed on return.
        app->ExitInstance();
        return nullptr;
    }
    const std::vector<std::string> unfilled = app->GetSeams().Unfilled();
    if (!unfilled.empty()) {
        std::string names;
        for (const std::string& name : unfilled) {
            qx::platform::ReportFault("unfilled seam " + name);
            names += "\n" + name;
        }
        // The program runs on, but what these seams serve does not work.
        qx::ui::MessageBoxes::Show("Der Programmaufbau ist unvollständig. Nicht verbunden:" + names, "Quorvantix",
                                   qx::ui::MB_OK | qx::ui::MB_ICONSTOP);
    }
    return app;
}

}  // namespace qx::program
