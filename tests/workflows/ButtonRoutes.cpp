#include "tests/workflows/ButtonRoutes.h"

#include <QAbstractButton>
#include <QWidget>

#include "uikit/IdDialog.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {

namespace {

// How many receivers the button's clicked signal has (QObject::receivers is protected; a
// member pointer named through a class derived from the button reaches it).
struct ButtonAccess : QAbstractButton {
    static int Receivers(const QAbstractButton& button)
    {
        return (button.*(&ButtonAccess::receivers))("2clicked(bool)");
    }
};

int ClickReceivers(const QAbstractButton& button)
{
    return ButtonAccess::Receivers(button);
}

}  // namespace

bool RouteButton(QAbstractButton& button, ButtonRoute& route)
{
    bool number = false;
    const int id = button.objectName().toInt(&number);
    if (!number)
        return false;
    route = ButtonRoute{};
    route.window = ClassName(*button.window());
    route.id = id;
    if (qx::ui::IdDialog* owner = qx::ui::IdDialog::OwnerOf(button))
        route.owner = ClassName(*owner);
    qx::ui::IdDialog* reached = nullptr;
    if (ClickReceivers(button) == 1) {
        // Only the dialog listens: the click itself, as a click sends it (enabled now or not),
        // taken from the dialog it reaches, so that nothing runs.
        const auto previous = qx::ui::IdDialog::SetCommandObserver([&](qx::ui::IdDialog& dialog, int command) {
            if (reached == nullptr && command == id)
                reached = &dialog;
            return true;
        });
        button.clicked(button.isChecked());
        qx::ui::IdDialog::SetCommandObserver(previous);
    } else {
        // Others listen too (a page's own handler): the dialog that connected it, without
        // running theirs.
        reached = dynamic_cast<qx::ui::IdDialog*>(button.property("qxCommandTarget").value<QObject*>());
    }
    if (reached != nullptr)
        route.reached = ClassName(*reached);
    return true;
}

std::vector<ButtonRoute> RouteButtons(QWidget& root)
{
    std::vector<ButtonRoute> routes;
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        ButtonRoute route;
        if (button->isVisible() && RouteButton(*button, route))
            routes.push_back(route);
    }
    return routes;
}

std::vector<std::string> WrongRoutes(const std::vector<ButtonRoute>& routes)
{
    std::vector<std::string> wrong;
    for (const ButtonRoute& route : routes)
        if (route.reached != route.owner)
            wrong.push_back("button " + std::to_string(route.id) + " of " + route.owner + " in " + route.window +
                            " reaches " + (route.reached.empty() ? std::string("no window") : route.reached));
    return wrong;
}

}  // namespace qx::workflow
