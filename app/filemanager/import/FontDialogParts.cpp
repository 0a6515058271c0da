#include "app/filemanager/import/FontDialogParts.h"

#include <QAbstractItemView>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/Database.h"
#include "core/persist/NumberText.h"

namespace qx::filemanager {

void RangeList::hidePopup()
{
    const bool wasOpen = view() && view()->isVisible();
    CCheckComboBox::hidePopup();
    if (wasOpen && onCloseUp)
        onCloseUp();
}

QWidget* MakeRangeList()
{
    return new RangeList;
}

CPerDatabase* CurrentDatabase()
{
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    return database ? database : &Database::GetDefault();
}

std::string FormatSize(double value)
{
    std::string text = qx::FormatFixed(value, 2);
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

}  // namespace qx::filemanager
