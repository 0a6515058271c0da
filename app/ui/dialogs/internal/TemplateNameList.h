#pragma once
#include <string>
#include <vector>

class CImageList;
class CUnicodeComboboxEx;
class QWidget;

// What the two template list dialogs share: the image of the name list's items and the
// filling of the list.
namespace qx::appui::internal {

// The image list of bitmap 11501 (24 pixels wide per image, white transparent), given to
// the combo box.
void LoadTemplateImages(CImageList& images, CUnicodeComboboxEx& combo);

// One item per name in the list's order, each with image 0; without names the OK button
// is disabled, else the first item is selected. Nothing without a list.
void FillTemplateNames(CUnicodeComboboxEx& combo, const std::vector<std::u16string>* names, QWidget* okButton);

}  // namespace qx::appui::internal
