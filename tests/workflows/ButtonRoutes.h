#pragma once
// Where each button's click goes: the table of every button with a command id in the
// windows shown, and the routes that do not end at the button's own window.
#include <string>
#include <vector>

class QAbstractButton;
class QWidget;

namespace qx::workflow {

struct ButtonRoute {
    std::string window;  // the top-level window's class
    int id = 0;
    std::string owner;    // the nearest IdDialog around the button
    std::string reached;  // the dialog the click reached; empty: none
};

// Clicks (emits the click of) every shown button with a command id below root; the dialog
// it reaches takes the command without running it.
std::vector<ButtonRoute> RouteButtons(QWidget& root);
// The same for one button; false (route untouched) when it has no command id.
bool RouteButton(QAbstractButton& button, ButtonRoute& route);

// One line per route that ends elsewhere than at the button's owner, or nowhere.
std::vector<std::string> WrongRoutes(const std::vector<ButtonRoute>& routes);

}  // namespace qx::workflow
