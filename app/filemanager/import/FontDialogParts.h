#pragma once
// What the font dialogs of the import share: the range list that also says when its list
// closes up, the database the dialogs build their fonts over, and the "%5.2f" of sizes.
#include <functional>
#include <string>

#include "app/ui/controls/CCheckComboBox.h"

class CPerDatabase;
class QWidget;

namespace qx::filemanager {

// A check-box list of Unicode ranges; onCloseUp runs when its list closes (CBN_CLOSEUP).
class RangeList : public CCheckComboBox {
public:
    std::function<void()> onCloseUp;
    void hidePopup() override;
};
QWidget* MakeRangeList();

// The database client's current database, else the process-wide one.
CPerDatabase* CurrentDatabase();

// The number as "%5.2f" would print it in the C locale (blanks up to five characters).
std::string FormatSize(double value);

}  // namespace qx::filemanager
