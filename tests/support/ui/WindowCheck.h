#pragma once
#include <string>
#include <vector>

class QWidget;

// What a reviewer looks for in a shown window, found without looking: a control reaching
// past the window or the parent it lies in, two sibling controls lying over each other, a
// text its control cannot show whole (cut or elided), a text id shown raw, and a control
// a screen reader cannot name. One line per fault, naming the control by class, id and text.

namespace qx::test {

enum WindowChecks : unsigned {
    kCheckPlacement = 1,  // inside the parent, no overlapping siblings
    kCheckTexts = 2,      // shown whole, no raw text id
    kCheckNames = 4,      // accessible name and role
    kCheckAll = 7,
};

std::vector<std::string> WindowFaults(const QWidget& window, unsigned checks = kCheckAll);

// Whether a text is a text id or a format left unfilled ("#1234", "IDS_X", "%1", "{0}").
bool LooksLikeRawTextId(const std::string& text);

// How a control is named in a fault line.
std::string DescribeControl(const QWidget& widget);

}  // namespace qx::test
