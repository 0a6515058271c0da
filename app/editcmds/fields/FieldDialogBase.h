#pragma once
#include <QPoint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphBarcodeProperties;
class PDynamic;
class CUnicodeComboboxEx;
class QLineEdit;
class QSpinBox;
class CPerDatabase;
class CQuorvantixStatic;
class CSysFontPool;

namespace qx::editcmds {

// What the dynamic-field dialogs need of the running program: the database and font pool
// their previews draw with, and the actual job's variables. The defaults take the
// database client's selected database, the editor session's font pool and the client's
// job variables; tests put their own in.
struct FieldDialogServices {
    std::function<CPerDatabase*()> database;
    std::function<CSysFontPool*()> fontPool;
    std::function<void(const std::string& name, const std::string& value)> setJobVariable;
};
FieldDialogServices& GetFieldDialogServices();
// Back to the program's services.
void ResetFieldDialogServices();

// Names of fields are written between double quotes into template text; a quote in a name
// is doubled so that the text reads back.
std::string QuotedFieldName(std::string_view name);

// The "Font(...)" statement the previews put before a field's expression (none for an
// empty font name).
std::string PreviewFontStatement(const std::string& fontName, unsigned char systemFont);

// Paints a preview: the surface's memory image in white, then the template text fitted
// into it, the serial numbers `serialStep` values on. A text that does not build paints
// nothing; false then.
bool PaintFieldPreview(CQuorvantixStatic& surface, const std::string& text, int serialStep);

// The catalogue text cut at each line feed, one item per piece; what follows the last line
// feed is no item.
void FillComboLines(CUnicodeComboboxEx* combo, int textId);
// A whole number in the C locale's form.
std::string IntText(int value);

// An up-down control beside a number edit (the edit is its buddy).
QWidget* MakeFieldSpin(QWidget* dialog);
// Each arrow press steps the buddy's number by `step` (by 10 and 50 times that after the
// arrow was held one and two seconds) within min..max; may be called again to change it.
void ConfigureFieldSpin(QSpinBox* spin, QLineEdit* buddy, int min, int max, int step);

// The maximum length of field names.
inline constexpr int kFieldNameLimit = 29;
// OK, Cancel and the other push buttons of these dialogs.
inline constexpr unsigned kFieldButtonColour = 0xE3E3E3;

// What the dynamic-field dialogs share: dragged by their client area (the four-way cursor
// over it), the name edit selected and focused when shown, their buttons' colour, the
// content check against the barcode whose content the field is part of.
class CFieldDialogBase : public CUnicodeDialog {
public:
    CFieldDialogBase(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent, bool customColours);
    ~CFieldDialogBase() override;

    // The symbology set of the barcode whose content the field is; null when none.
    void SetBarcode(const CGraphBarcodeProperties* barcode) { m_pBarcode = barcode; }
    const CGraphBarcodeProperties* GetBarcode() const { return m_pBarcode; }

    // The template's fields by name (its texts' and codes' and the edit's own): a field of
    // the same name is the same variable wherever it stands, so a name chosen here that a
    // field elsewhere has is checked against it. ownName is the name the edited field had
    // (empty for a new one): keeping it changes that variable on purpose.
    using TemplateFieldLookup = std::function<const PDynamic*(const std::string& name)>;
    void SetTemplateFields(TemplateFieldLookup lookup, std::string ownName);

protected:
    // The name edit (a CGraphEditCtrl) limited to 29 characters and showing the name; it is
    // selected and focused whenever the dialog is shown.
    void SetupNameEdit(int id, const std::string& name);
    std::string ReadNameEdit() const;
    void ColourButtons(std::initializer_list<int> ids);
    // The barcode's check of the text; on refusal its message (by id with MB_ICONINFORMATION)
    // and the focus to `focusId`. True when there is no barcode.
    // With ownBox the message is the dialog's own box with an empty caption.
    bool CheckBarcodeContent(std::u16string_view text, bool secondLine, bool allowEmpty, int focusId,
                             bool ownBox = false);
    // A catalogue message and the focus to the control.
    void Refuse(unsigned textId, int focusId);
    // The field of that name elsewhere in the template; null for the edited field's own
    // name, a name no field has, or without a lookup.
    const PDynamic* FieldNamedElsewhere(const std::string& name) const;
    // The name belongs to a field of another kind: said, the focus to the name edit.
    void RefuseNameOfOtherKind(const std::string& name);
    // The catalogue text with each "%s" replaced by the next value.
    static std::u16string FormatText(unsigned textId, std::initializer_list<std::string> values);
    void FocusItem(int id);

    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const CGraphBarcodeProperties* m_pBarcode = nullptr;
    TemplateFieldLookup m_FindField;
    std::string m_strOwnName;
    int m_nNameEdit = 0;
    bool m_bDragging = false;
    QPoint m_DragStart;
};

}  // namespace qx::editcmds
