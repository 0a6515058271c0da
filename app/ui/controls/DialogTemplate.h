#pragma once
#include <span>

class QWidget;

// A dialog's template as one static table: its caption, its size and its controls, each
// made by id from its kind, placed in dialog units and labelled with a catalogue text.
//
//   constexpr qx::appui::DialogItem kItems[] = {
//       {7001, qx::appui::kStatic, 7, 7, 120, 10, 7001},
//       {1, qx::appui::MakeControl<CBackgroundButton>, 7, 60, 50, 14, 1},
//   };
//   constexpr qx::appui::DialogTemplate kTemplate{7000, 180, 80, kItems};
//
// The dialog then finds its controls by id (IdDialog::Item<T>(id)).

namespace qx::appui {

// Makes a control (without parent; the dialog takes it).
using MakeControlFn = QWidget* (*)();

template <class T>
QWidget* MakeControl()
{
    return new T;
}

// The plain Qt controls.
QWidget* MakeStatic();       // QLabel
QWidget* MakePushButton();   // QPushButton
QWidget* MakeEdit();         // QLineEdit
QWidget* MakeCheckBox();     // QCheckBox
QWidget* MakeRadioButton();  // QRadioButton
QWidget* MakeGroupBox();     // QGroupBox
QWidget* MakeComboBox();     // QComboBox, a drop-down list
inline constexpr MakeControlFn kStatic = &MakeStatic;
inline constexpr MakeControlFn kPushButton = &MakePushButton;
inline constexpr MakeControlFn kEdit = &MakeEdit;
inline constexpr MakeControlFn kCheckBox = &MakeCheckBox;
inline constexpr MakeControlFn kRadioButton = &MakeRadioButton;
inline constexpr MakeControlFn kGroupBox = &MakeGroupBox;
inline constexpr MakeControlFn kComboBox = &MakeComboBox;

struct DialogItem {
    int id = 0;
    MakeControlFn kind = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int textId = 0;                    // catalogue text shown as its text; 0 none
};

struct DialogTemplate {
    int captionId = 0;   // catalogue text of the caption; 0 none
    int cx = 0, cy = 0;  // client size in dialog units
    std::span<const DialogItem> items;
    // The template's font ("MS Shell Dlg", 8), its face mapped to one of this system
    // (qx::ui::MapFontFace); none keeps the application's font.
    const char* fontFace = nullptr;
    int fontPoints = 0;
};

}  // namespace qx::appui
