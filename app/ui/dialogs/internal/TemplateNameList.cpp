/*
 * Fills a combo box from a list of names, with one shared image for its items, and sets the OK
 * button by whether there is anything to choose. The image list and the filling are separate
 * calls.
 */
#include "app/ui/dialogs/internal/TemplateNameList.h"

#include <QWidget>

#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"

namespace qx::appui::internal {

namespace {

constexpr int kTemplateBitmap = 11501;
constexpr int kImageWidth = 24;
constexpr int kGrowBy = 2;
constexpr qx::ui::COLORREF kMaskColour = 0xFFFFFF;

}  // namespace

void LoadTemplateImages(CImageList& images, CUnicodeComboboxEx& combo)
{
    images.Create(LoadBitmapResource(kTemplateBitmap), kImageWidth, kGrowBy, kMaskColour);
    combo.SetImageList(&images);
}

void FillTemplateNames(CUnicodeComboboxEx& combo, const std::vector<std::u16string>* names, QWidget* okButton)
{
    // A null list leaves the combo box and the button as they are, while an empty list disables
    // the button.
    if (!names)
        return;
    for (std::size_t i = 0; i < names->size(); ++i) {
        ComboBoxExItemW item;
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = int(i);
        item.text = (*names)[i];
        // The same image serves both states, so selecting an item does not change its picture.
        item.iImage = 0;
        item.iSelectedImage = 0;
        combo.InsertItemW(item);
    }
    if (names->empty()) {
        if (okButton)
            okButton->setEnabled(false);
    } else {
        combo.setCurrentIndex(0);
    }
}

}  // namespace qx::appui::internal
