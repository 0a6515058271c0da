#pragma once
#include <span>
#include <type_traits>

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

// Makes a control inside its dialog. Made there rather than placed there afterwards: a
// control placed later takes the dialog's font as a change, for which a combo box builds its
// list's popup at once.
using MakeControlFn = QWidget* (*)(QWidget* dialog);

template <class T>
QWidget* MakeControl(QWidget* dialog)
{
    if constexpr (std::is_constructible_v<T, QWidget*>) {
        return new T(dialog);
    } else {
        T* control = new T;
        control->setParent(dialog);
        return control;
    }
}

// The plain Qt controls.
QWidget* MakeStatic(QWidget* dialog);       // QLabel
QWidget* MakePushButton(QWidget* dialog);   // QPushButton
QWidget* MakeEdit(QWidget* dialog);         // QLineEdit
QWidget* MakeCheckBox(QWidget* dialog);     // QCheckBox
QWidget* MakeRadioButton(QWidget* dialog);  // QRadioButton
QWidget* MakeGroupBox(QWidget* dialog);     // QGroupBox
QWidget* MakeComboBox(QWidget* dialog);     // QComboBox, a drop-down list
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
