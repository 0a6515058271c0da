/*
 * Builds the floating format bar shown beside a text being edited and passes its font, size,
 * alignment and field choices on to the text edit control and the edit window. The Show... methods
 * bring the text's state into the controls and remember it. TakeValues goes the other way and
 * calls the edit control when a value differs from the remembered one. Work that belongs to the
 * surrounding window goes through the Editor interface, which EditTextWindow implements for the
 * floating edit window. Losing the activation to a window outside the editing family takes the
 * pending values and ends the edit, unless m_bSuppressDeactivation is set. Showing the bar rereads
 * the unit and rebuilds both lists, and hiding it brings the editor's own palette back.
 */
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMoveEvent>
#include <cmath>
#include <utility>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/fields/CGraphBarcodeDateDlg.h"
#include "app/editcmds/fields/CGraphBarcodeExternTextDlg.h"
#include "app/editcmds/fields/CGraphBarcodeSerialDlg.h"
#include "app/editcmds/fields/CGraphBarcodeShiftDlg.h"
#include "app/editcmds/fields/CGraphBarcodeTimeDlg.h"
#include "app/editcmds/fields/CGraphDynamicVarDlg.h"
#include "app/editcmds/internal/ButtonBitmaps.h"
#include "app/editcmds/internal/LeadingNumber.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editcmds/textedit/CGraphEditTextDialog.h"
#include "app/editcmds/textedit/CGraphInsertCharacterDlg.h"
#include "app/editor/CGraphController.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/shell/AppServices.h"
#include "app/shell/IMainWindow.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "core/graphics/fonts/UniMessageBox.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "platform/fonts/FontFamilies.h"
#include "platform/sys/TextFormat.h"

using qx::appui::DialogItem;
using qx::editcmds::CBitmapButton;
using Bar = CGraphTextEditToolbar;

namespace format_toolbar {

QWidget* MakeFontBox(QWidget* dialog) { return new CUnicodeComboboxEx(dialog); }
QWidget* MakeSizeBox(QWidget*)
{
    auto* box = new QComboBox;
    box->setEditable(true);
    // Typed sizes are not added to the list, so it keeps the entries of kSizes and index 2 stays
    // the 10 mm entry that Initialise selects.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}
QWidget* MakeButton(QWidget*)
{
    auto* button = new CBitmapButton;
    // Without a focus policy, a click on a button leaves the keyboard focus in the text, so the
    // caret and further typing are not disturbed.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
QWidget* MakeEtchedLine(QWidget*)
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Template 17140: 344 x 17 dialog units, buttons 15 x 13 at y 3, etched lines between groups.
constexpr DialogItem kItems[] = {
    {Bar::IDC_FONT, &MakeFontBox, 3, 2, 90, 13, 0},
    {Bar::IDC_SIZE, &MakeSizeBox, 97, 2, 50, 13, 0},
    {0, &MakeEtchedLine, 150, 1, 2, 15, 0},
    {Bar::IDC_LEFT, &MakeButton, 153, 3, 15, 13, 0},
    {Bar::IDC_CENTER, &MakeButton, 169, 3, 15, 13, 0},
    {Bar::IDC_RIGHT, &MakeButton, 185, 3, 15, 13, 0},
    {Bar::IDC_BLOCK, &MakeButton, 201, 3, 15, 13, 0},
    {0, &MakeEtchedLine, 219, 1, 2, 15, 0},
    {Bar::IDC_DATE, &MakeButton, 222, 3, 15, 13, 0},
    {Bar::IDC_TIME, &MakeButton, 238, 3, 15, 13, 0},
    {Bar::IDC_EXTERN, &MakeButton, 254, 3, 15, 13, 0},
    {Bar::IDC_SHIFT, &MakeButton, 270, 3, 15, 13, 0},
    {Bar::IDC_SERIAL, &MakeButton, 286, 3, 15, 13, 0},
    {0, &MakeEtchedLine, 303, 1, 2, 15, 0},
    {Bar::IDC_CHARACTERS, &MakeButton, 305, 3, 15, 13, 0},
    {Bar::IDC_VARIABLE, &MakeButton, 324, 3, 15, 13, 0},
    {0, &MakeEtchedLine, 341, 1, 2, 15, 0},
};
constexpr qx::appui::DialogTemplate kTemplate{Bar::kTemplateId, 344, 17, kItems, "MS Shell Dlg", 8};

// The buttons' pictures: normal, pressed and (where the button can be disabled) disabled.
using qx::editcmds::ButtonGlyph;
// Ties a button to its tip text and its pictures. Initialise walks the rows once, so a new button
// needs an entry here as well as in kItems.
struct ButtonRow {
    int id;
    unsigned tip;
    qx::editcmds::ButtonBitmapIds bitmaps;
};
// In the order the tips are added.
constexpr ButtonRow kTextEditButtons[] = {
    {Bar::IDC_DATE, 16148, {ButtonGlyph::Date, 18150, 18151, 0, 0}},
    {Bar::IDC_TIME, 16149, {ButtonGlyph::Time, 18152, 18153, 0, 0}},
    {Bar::IDC_EXTERN, 16150, {ButtonGlyph::ExternText, 18154, 18155, 0, 0}},
    {Bar::IDC_SERIAL, 16151, {ButtonGlyph::Serial, 18156, 18157, 0, 0}},
    {Bar::IDC_SHIFT, 16152, {ButtonGlyph::Shift, 18158, 18159, 0, 0}},
    {Bar::IDC_LEFT, 16153, {ButtonGlyph::AlignLeft, 18160, 18161, 0, 18162}},
    {Bar::IDC_RIGHT, 16155, {ButtonGlyph::AlignRight, 18163, 18164, 0, 18165}},
    {Bar::IDC_BLOCK, 16156, {ButtonGlyph::AlignBlock, 18166, 18167, 0, 18168}},
    {Bar::IDC_CENTER, 16154, {ButtonGlyph::AlignCenter, 18169, 18170, 0, 18171}},
    {Bar::IDC_CHARACTERS, 16157, {ButtonGlyph::CharTable, 18172, 18173, 0, 18174}},
    {Bar::IDC_VARIABLE, 16220, {ButtonGlyph::Variable, 18175, 18176, 0, 18177}},
};
// Parallel to kAlignNames: ShowAlignment and OnAlignment use the same index for both arrays, and
// the switch in OnAlignment counts on this order too (0 left, 1 center, 2 right, anything else
// block). Change all three together.
constexpr int kAlignButtons[] = {Bar::IDC_LEFT, Bar::IDC_CENTER, Bar::IDC_RIGHT, Bar::IDC_BLOCK};
constexpr const char* kAlignNames[] = {"Left", "Center", "Right", "Block"};
// List sizes in millimetres. BuildSizeList divides them by 25.4 for unit 1, so 10.0 is listed
// there as "0.39370" and otherwise as "10.00".
constexpr double kSizes[] = {2.0, 5.0, 10.0, 15.0, 20.0};
// The text-edit window's family: activating one of them keeps the edit going. The ring
// marking dialog (CGraphTextRingmarking) is known by its template number.
constexpr int kRingMarkingTemplate = 17154;

// Holds the one replaceable source of family names. The static inside the function is created on
// first use, and the returned reference lets SetFontFamilySource assign to it.
Bar::FontFamilySource& FamilySource()
{
    static Bar::FontFamilySource source;
    return source;
}

// A source that has been set replaces the platform's list altogether; an empty std::function falls
// back to the installed fonts.
std::vector<std::u16string> InstalledFamilies()
{
    if (FamilySource())
        return FamilySource()();
    return qx::ListInstalledFontFamilies();
}

// Decides whether the edit goes on when the given window becomes active. Null, which Qt reports
// when no window of this program is active, counts as outside, so switching to another program
// ends the edit.
bool IsEditingFamily(const QWidget* window)
{
    if (window == nullptr)
        return false;
    if (dynamic_cast<const CGraphEditTextDialog*>(window) || dynamic_cast<const CGraphBarcodeDateDlg*>(window) ||
        dynamic_cast<const CGraphBarcodeTimeDlg*>(window) || dynamic_cast<const CGraphBarcodeSerialDlg*>(window) ||
        dynamic_cast<const CGraphBarcodeExternTextDlg*>(window) || dynamic_cast<const CGraphBarcodeShiftDlg*>(window) ||
        dynamic_cast<const CGraphInsertCharacterDlg*>(window) || dynamic_cast<const CGraphDynamicVarDlg*>(window))
        return true;
    // Compared by object name, which holds the template number as text, just as this toolbar sets
    // its own name in the constructor. A ring marking dialog without that name would end the edit
    // when activated.
    return window->objectName() == QString::number(kRingMarkingTemplate);
}

// The floating text-edit window as the program's toolbar drives it.
class EditTextWindow final : public Bar::Editor {
public:
    explicit EditTextWindow(CGraphEditTextDialog* window) : m_window(window) {}
    QWidget* GetWindow() override { return m_window; }
    void EditDateField(int index) override { if (m_window) m_window->EditDateField(index); }
    void EditTimeField(int index) override { if (m_window) m_window->EditTimeField(index); }
    void EditExternTextField(int index) override { if (m_window) m_window->EditPromptField(index); }
    void EditShiftField(int index) override { if (m_window) m_window->EditShiftField(index); }
    void EditSerialField(int index) override { if (m_window) m_window->EditSerialField(index); }
    void EditDynamicVariable(int index) override { if (m_window) m_window->EditMatrixVariable(index); }
    void ShowCharacterTable() override { if (m_window) m_window->ShowInsertCharacterDialog(); }
    // Without a window there is nothing left to finish, and the call answers 1.
    int FinishEditing(int changed) override { return m_window ? m_window->FinishEditing(changed != 0) : 1; }
    void OnToolbarMoved(int dx, int dy) override { if (m_window) m_window->FollowToolbar(dx, dy); }
    void EnableToolbar(bool enable) override { if (m_window) m_window->EnableToolbar(enable); }
    void EnablePanelSwitching(bool enable) override
    {
        if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            main->EnablePanelSwitching(enable);
    }
    // Reaches the editor's palette by way of host, controller and panel. A null at any step leaves
    // the palette as it is.
    void ShowEditorToolbar(bool show) override
    {
        IPropertyHost* host = m_window ? m_window->GetHost() : nullptr;
        CGraphController* controller = host ? host->GetController() : nullptr;
        IEditorWindows* panel = controller ? controller->GetPanel() : nullptr;
        if (QWidget* palette = panel ? panel->GetWindow(IEditorWindows::Window::Palette) : nullptr)
            palette->setVisible(show);
    }

private:
    // Not owned. The null checks in the methods cover a missing window, not a deleted one, so the
    // window has to outlive this adapter.
    CGraphEditTextDialog* m_window;
};

}  // namespace format_toolbar

// Takes effect the next time BuildFontList asks for the families. Names an edit control already
// holds as its system fonts are used without asking again.
void Bar::SetFontFamilySource(FontFamilySource source) { format_toolbar::FamilySource() = std::move(source); }

// The control pointers must be fetched before Initialise, which fills both boxes through them. The
// unit read here is a starting value; OnShowWindow replaces it with the session's.
Bar::CGraphTextEditToolbar(std::unique_ptr<Editor> editor, QWidget* parent)
    : CUnicodeDialog(format_toolbar::kTemplate, parent, true), m_pEditor(std::move(editor)),
      m_pToolTips(std::make_unique<CGraphToolTipCtrl>(true)), m_iUnit(CUnitSettings().m_iUnit)
{
    setObjectName(QString::number(kTemplateId));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for, so
    // the bar has no close button. closeEvent refuses close requests that come by another way.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Shown beside the text being edited, it leaves the keyboard to the text: typing after
    // drawing a text goes into the text, not into the font chooser.
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetEditorLock(false);
    m_pFontBox = Item<CUnicodeComboboxEx>(IDC_FONT);
    m_pSizeBox = Item<QComboBox>(IDC_SIZE);
    m_pSizeBox->lineEdit()->setMaxLength(8);
    m_pSizeBox->lineEdit()->installEventFilter(this);
    // The alignment buttons act on the mouse press, which eventFilter catches, rather than on the
    // click.
    for (int id : format_toolbar::kAlignButtons)
        GetDlgItem(id)->installEventFilter(this);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the index
    // changes made in TakeFont and OnSizeListClosed do not start these handlers again.
    QObject::connect(m_pFontBox, &QComboBox::activated, this, [this] { OnFontListClosed(); });
    QObject::connect(m_pSizeBox, &QComboBox::activated, this, [this] { OnSizeListClosed(); });
    Initialise();
    hide();
}

// Defined here because the unique_ptr members need their complete types when they are destroyed.
Bar::~CGraphTextEditToolbar() = default;

void Bar::Initialise()
{
    using namespace format_toolbar;
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (const ButtonRow& row : kTextEditButtons) {
        // The pictures have to exist under their ids before LoadBitmaps refers to them. They are
        // made in the pixel size of a 15 x 13 unit button, so they follow the dialog font.
        qx::editcmds::EnsureButtonBitmaps(&row.bitmaps, 1, DluX(15), DluY(13));
        Item<CBitmapButton>(row.id)->LoadBitmaps(row.bitmaps.normal, row.bitmaps.pressed, 0, row.bitmaps.disabled);
        m_pToolTips->AddTool(GetDlgItem(row.id), row.tip);
    }
    m_pFontBox->EnableBlankItem();
    BuildSizeList();
    // Has to follow BuildSizeList, which leaves the box without a current entry. For unit 1 the
    // same entry reads "0.39370".
    m_pSizeBox->setCurrentIndex(2);  // "10.00"
    EnableDynamicVariable(false);
    // Set last: until then TakeValues and FillControls return at once, so half-built controls are
    // neither read nor filled.
    m_bInitialised = 1;
}

bool Bar::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    return true;
}

// ---------------------------------------------------------------- enabling and showing

void Bar::EnableFontSelection(bool enable) { m_pFontBox->setEnabled(enable); }
void Bar::EnableSizeSelection(bool enable) { m_pSizeBox->setEnabled(enable); }
void Bar::EnableDynamicVariable(bool enable) { GetDlgItem(IDC_VARIABLE)->setEnabled(enable); }

// Also gates ShowAlignment through the flag. Disabling releases the pressed button and enabling
// does not press it again, so a caller has to follow with ShowAlignment to get the state back.
void Bar::EnableAlignment(bool enable)
{
    m_bAlignmentEnabled = enable;
    for (int id : format_toolbar::kAlignButtons) {
        auto* button = Item<CBitmapButton>(id);
        button->setEnabled(enable);
        if (!enable)
            button->setDown(false);
    }
}

// Changes the display and the remembered font without calling the edit control. A system font is
// searched from the separator on, because a database font may have the same name. An empty name
// selects the " " entry that BuildFontList appends.
void Bar::ShowFont(const std::string& name, bool system)
{
    if (name.empty()) {
        m_pFontBox->SelectStringW(-1, u" ");
    } else {
        m_pFontBox->SelectStringUtf8(system ? m_nSeparator : -1, name);
    }
    m_strCurrentFont = name;
    m_bCurrentSystemFont = system;
}

// Factor() stands between the shown unit and the control's height: divided here, multiplied in
// TakeValues. With a factor of 1, a height of 12.5 is formatted as "12.50000" before the trailing
// zeros go. A negative height empties the field.
void Bar::ShowSize(float height)
{
    const double value = height / Factor();
    if (value < 0.0)
        m_pSizeBox->setEditText(QString());
    else
        m_pSizeBox->setEditText(QString::fromStdString(StripTrailingZeros(qx::FormatFixed(value, 5))));
    // TakeValues compares with this value and calls SetHeight when the field differs from it.
    m_fCurrentSize = static_cast<float>(value);
}

// Presses the button whose name matches and releases the others, so a name not in kAlignNames
// leaves none pressed.
void Bar::ShowAlignment(const std::string& alignment)
{
    if (!m_bAlignmentEnabled)
        return;
    for (std::size_t i = 0; i < std::size(format_toolbar::kAlignButtons); ++i) {
        auto* button = Item<CBitmapButton>(format_toolbar::kAlignButtons[i]);
        // Asks for the button's own state and ignores that of the bar, so the display is still
        // updated while the whole toolbar is disabled.
        if (button->isEnabledTo(this))
            button->setDown(alignment == format_toolbar::kAlignNames[i]);
    }
}

// Reads the selected entry, not the text typed into the field. TakeFont therefore matches the
// typed text to an entry first.
std::string Bar::GetSelectedFont() const
{
    std::string text;
    m_pFontBox->GetItemTextUtf8(m_pFontBox->currentIndex(), text);
    return text;
}

// The separator itself does not count as a system font, and without a separator no entry does.
bool Bar::IsSystemFontSelected() const { return m_nSeparator != -1 && m_pFontBox->currentIndex() > m_nSeparator; }

// ---------------------------------------------------------------- lists

void Bar::BuildSizeList()
{
    // Clearing and refilling the box overwrites the field, so its text is kept here and put back
    // at the end.
    const QString text = m_pSizeBox->currentText();
    m_pSizeBox->clear();
    for (double size : format_toolbar::kSizes)
        m_pSizeBox->addItem(QString::fromStdString(m_iUnit == 1 ? qx::FormatFixed(size / 25.4, 5) : qx::FormatFixed(size, 2)));
    // Adding to an empty box makes Qt select the first entry. The index is reset before the text
    // is restored, because setCurrentIndex(-1) clears the field.
    m_pSizeBox->setCurrentIndex(-1);
    m_pSizeBox->setEditText(text);
}

// Inserts a name in order, ignoring case, within the current section: behind the separator if
// there is one, otherwise from the top. System fonts therefore do not mix with the database fonts
// above them.
void Bar::InsertSorted(const std::u16string& name)
{
    const QString n = QString::fromStdU16String(name);
    const int start = m_nSeparator == -1 ? 0 : m_nSeparator + 1;
    for (int i = start; i < m_pFontBox->count(); ++i) {
        const QString t = m_pFontBox->itemText(i);
        // Just the common length is compared, and a tie goes to the shorter name. "Arial" against
        // "Arial Black" compares 5 characters, finds them equal and goes in front; "Arial Black"
        // against "Arial" moves on to the next entry.
        const int length = static_cast<int>(std::min(t.size(), n.size()));
        const int order = QString::compare(n.left(length), t.left(length), Qt::CaseInsensitive);
        if (order == 0) {
            if (n.size() < t.size()) {
                m_pFontBox->InsertTextW(i, name);
                return;
            }
            if (n.size() == t.size())
                return;  // the same name in another case: listed once
            continue;
        }
        if (order < 0) {
            m_pFontBox->InsertTextW(i, name);
            return;
        }
    }
    m_pFontBox->AddTextW(name);
}

// Lists the database fonts, then the separator, then the system fonts, which are added for a file
// database alone. It leaves m_strCurrentFont untouched, so ShowFont has to follow before the next
// TakeValues to bring selection and remembered font into step.
void Bar::BuildFontList()
{
    m_pFontBox->clear();
    if (m_pEditCtrl != nullptr)
        m_pEditCtrl->ClearDatabaseFonts();
    // Every list starts without a separator: one left from a former database would point
    // into the system fonts of this one.
    m_nSeparator = -1;
    // The fonts of the open editor's database.
    const qx::shell::AppServices* services = qx::editor::GetEditorServices();
    CDatabaseClient* client = services != nullptr ? &services->database : nullptr;
    CPerDatabase* database = client != nullptr ? client->GetDatabase() : nullptr;
    if (const CDbMap* fonts = database != nullptr ? database->GetCategory("Font") : nullptr) {
        const std::vector<std::string> names = fonts->GetKeys();
        for (const std::string& name : names) {
            if (m_pEditCtrl != nullptr)
                m_pEditCtrl->AddDatabaseFont(name);
            InsertSorted(QString::fromStdString(name).toStdU16String());
        }
        // Set after the loop, since InsertSorted would otherwise start behind it. The number is
        // provisional: names that differ only in case are listed once, so the real index is taken
        // after the separator has been inserted.
        m_nSeparator = static_cast<int>(names.size());
    }
    qx::IFileManager* files = client != nullptr ? client->GetFileManager() : nullptr;
    if (files == nullptr || !files->IsFileDatabase()) {
        // With no system fonts there is no separator, and IsSystemFontSelected then answers false
        // for every entry.
        m_nSeparator = -1;
        m_pFontBox->setCurrentIndex(0);
        return;
    }
    if (m_nSeparator != -1) {
        // The separator lands where the database fonts end.
        m_pFontBox->InsertTextUtf8(m_pFontBox->count(), kSeparator);
        m_nSeparator = m_pFontBox->count() - 1;
    }
    bool listed = false;
    // The edit control keeps the system fonts from an earlier call, which saves listing and
    // sorting the installed families again.
    const std::vector<std::string> known = m_pEditCtrl != nullptr ? m_pEditCtrl->GetSystemFonts() : std::vector<std::string>();
    if (known.empty()) {
        for (const std::u16string& family : format_toolbar::InstalledFamilies())
            InsertSorted(family);
        // Read back from the box rather than from the source, so the control receives them sorted
        // and without duplicates and a later call can append them as they are. Without a separator
        // the section has no known start, and nothing is stored.
        if (m_nSeparator != -1 && m_pEditCtrl != nullptr)
            for (int i = m_nSeparator + 1; i < m_pFontBox->count(); ++i)
                m_pEditCtrl->AddSystemFont(m_pFontBox->itemText(i).toStdString());
        listed = true;
    } else {
        for (const std::string& name : known)
            m_pFontBox->AddTextUtf8(name);
    }
    if (!listed || m_nSeparator != -1) {
        m_pFontBox->setCurrentIndex(0);
        // The entry ShowFont selects for an empty font name.
        m_pFontBox->AddTextW(u" ");
    }
}

// ---------------------------------------------------------------- data exchange

void Bar::TakeValues()
{
    if (!m_bInitialised)
        return;
    const double factor = Factor();
    // The limits are 0.01 to 100 in the control's height, converted to the shown unit. With a
    // factor of 25.4 the field accepts about 0.00039 to 3.93701.
    const double low = 0.01 / factor, high = 100.0 / factor;
    const double value = qx::editcmds::LeadingDouble(m_pSizeBox->currentText());
    if (value >= low && value <= high) {
        // Compared as float because the remembered size is one: 0.1 as a double differs from 0.1
        // stored as a float, and would look like a change on every call.
        if (static_cast<float>(value) != m_fCurrentSize) {
            if (m_pEditCtrl != nullptr)
                m_pEditCtrl->SetHeight(static_cast<float>(value * factor));
            m_fCurrentSize = static_cast<float>(value);
        }
    } else {
        // While this message shows, losing the activation must not end the edit.
        m_bSuppressDeactivation = true;
        if (m_pEditCtrl != nullptr)
            m_pEditCtrl->SetLocked(true);
        const std::string text = qx::platform::FormatText("Please enter a number between %.5f and %.5f", {low, high});
        UniMessageBoxA(text.c_str(), 0);
        m_bSuppressDeactivation = false;
        if (m_pEditCtrl != nullptr)
            m_pEditCtrl->SetLocked(false);
        // m_fCurrentSize still holds the last accepted size, as it is assigned only for a value
        // within the limits.
        m_pSizeBox->setEditText(QString::fromStdString(qx::FormatFixed(m_fCurrentSize, 5)));
    }
    TakeFont(m_pFontBox->currentText());
}

// Typed text that matches no entry is dropped and the selected font stays in force.
void Bar::TakeFont(const QString& text)
{
    if (text != m_pFontBox->itemText(m_pFontBox->currentIndex())) {
        const int found = m_pFontBox->FindStringW(-1, text.toStdU16String());
        if (found >= 0)
            m_pFontBox->setCurrentIndex(found);
    }
    // The separator is no font: choosing it moves on to the first entry behind it, provided there
    // is one.
    if (m_nSeparator != -1 && m_pFontBox->currentIndex() == m_nSeparator && m_nSeparator + 1 < m_pFontBox->count())
        m_pFontBox->setCurrentIndex(m_nSeparator + 1);
    const bool system = IsSystemFontSelected();
    const std::string name = GetSelectedFont();
    // Name and kind are both compared, since a database font and a system font may share a name
    // and switching between them is a change.
    if (name != m_strCurrentFont || system != m_bCurrentSystemFont) {
        if (m_pEditCtrl != nullptr)
            m_pEditCtrl->SetFont(name, system ? 1 : 0);
        m_strCurrentFont = name;
        m_bCurrentSystemFont = system;
    }
}

void Bar::FillControls()
{
    if (m_bInitialised)
        BuildFontList();
}

// ---------------------------------------------------------------- handlers

void Bar::FocusEditCtrl()
{
    if (m_pEditCtrl != nullptr)
        m_pEditCtrl->GetSurface().SetFocus();
}

// Shows the new state, aligns the text and gives the keyboard back to it. An id outside
// kAlignButtons does nothing.
void Bar::OnAlignment(int id)
{
    for (std::size_t i = 0; i < std::size(format_toolbar::kAlignButtons); ++i) {
        if (format_toolbar::kAlignButtons[i] != id)
            continue;
        ShowAlignment(format_toolbar::kAlignNames[i]);
        if (m_pEditCtrl != nullptr) {
            switch (i) {
            case 0: m_pEditCtrl->AlignLeft(); break;
            case 1: m_pEditCtrl->AlignCenter(); break;
            case 2: m_pEditCtrl->AlignRight(); break;
            default: m_pEditCtrl->AlignBlock(); break;
            }
        }
        FocusEditCtrl();
    }
}

// Locks panel switching and the toolbar while a field dialog is open. Both are enabled again as
// soon as RunEditDialog returns, so the editor's call has to last until its dialog is closed.
void Bar::OnField(int id)
{
    if (!m_pEditor)
        return;
    m_pEditor->EnablePanelSwitching(false);
    m_pEditor->EnableToolbar(false);
    RunEditDialog([this, id] {
        switch (id) {
        case IDC_DATE: m_pEditor->EditDateField(-1); break;
        case IDC_TIME: m_pEditor->EditTimeField(-1); break;
        case IDC_EXTERN: m_pEditor->EditExternTextField(-1); break;
        case IDC_SHIFT: m_pEditor->EditShiftField(-1); break;
        case IDC_SERIAL: m_pEditor->EditSerialField(-1); break;
        default: break;
        }
    });
    m_pEditor->EnablePanelSwitching(true);
    m_pEditor->EnableToolbar(true);
}

void Bar::RunEditDialog(const std::function<void()>& dialog)
{
    // The dialog is the edit's: neither this bar's deactivation nor the text's loss of the
    // focus to it ends the edit its result goes into.
    const bool suppressed = std::exchange(m_bSuppressDeactivation, true);
    if (m_pEditCtrl != nullptr)
        m_pEditCtrl->RunOwnDialog(dialog);
    else
        dialog();
    m_bSuppressDeactivation = suppressed;
}

void Bar::OnFontListClosed()
{
    const int selected = m_pFontBox->currentIndex();
    if (selected >= 0) {
        const int start = m_nSeparator != -1 && selected > m_nSeparator ? selected : -1;
        m_pFontBox->SelectStringW(start, m_pFontBox->itemText(selected).toStdU16String());
    }
    TakeValues();
    FocusEditCtrl();
}

// Setting the index writes the entry's text into the field, which is where TakeValues reads the
// size from. With no current entry the first size is used.
void Bar::OnSizeListClosed()
{
    int selected = m_pSizeBox->currentIndex();
    if (selected < 0)
        selected = 0;
    m_pSizeBox->setCurrentIndex(selected);
    TakeValues();
    FocusEditCtrl();
}

// Replaces text that is not an unsigned number with the last accepted size, without a message. The
// limits are checked later, in TakeValues.
void Bar::OnSizeKillFocus()
{
    if (!IsUnsignedNumber(m_pSizeBox->currentText().toStdU16String()))
        m_pSizeBox->setEditText(QString::fromStdString(qx::FormatFixed(m_fCurrentSize, 2)));
}

// Ends the edit when the activation leaves the editing family. The pending size and font are taken
// first so that they are part of the finished text. If ValidateContent refuses, the edit stays
// open.
void Bar::OnDeactivate(QWidget* newActive)
{
    if (m_bSuppressDeactivation || format_toolbar::IsEditingFamily(newActive))
        return;
    TakeValues();
    FocusEditCtrl();
    if (m_pEditCtrl != nullptr && m_pEditCtrl->ValidateContent())
        m_pEditCtrl->EndEdit(m_pEditCtrl->IsChanged());
}

void Bar::OnDragged(QPoint offset)
{
    if (m_pEditor && !offset.isNull())
        m_pEditor->OnToolbarMoved(offset.x(), offset.y());
}

// Swaps this bar with the editor's palette, so that one hides as the other shows. The unit is read
// before the size list is built because the entries are formatted for it.
void Bar::OnShowWindow(bool show)
{
    if (m_pEditor)
        m_pEditor->ShowEditorToolbar(!show);
    if (const IEditorSession* session = qx::editor::GetEditorSession())
        m_iUnit = session->GetUnitSettings().m_iUnit;
    BuildSizeList();
    if (show)
        FillControls();
}

bool Bar::OnCommand(int id)
{
    switch (id) {
    case IDC_DATE:
    case IDC_TIME:
    case IDC_EXTERN:
    case IDC_SHIFT:
    case IDC_SERIAL: OnField(id); return true;
    case IDC_LEFT:
    case IDC_CENTER:
    case IDC_RIGHT:
    case IDC_BLOCK: OnAlignment(id); return true;
    // Opened without RunEditDialog: the picker is modeless, and IsEditingFamily knows it, so
    // activating it does not end the edit.
    case IDC_CHARACTERS:
        if (m_pEditor)
            m_pEditor->ShowCharacterTable();
        return true;
    case IDC_VARIABLE:
        // The dialog would otherwise take the activation from the bar and end the edit before its
        // result arrives.
        if (m_pEditor)
            RunEditDialog([this] { m_pEditor->EditDynamicVariable(-1); });
        return true;
    default: return CUnicodeDialog::OnCommand(id);
    }
}

// The base class is not called, so hiding the bar is left to whatever finishing the edit does.
void Bar::OnCancel()
{
    // Esc ends the edit without taking the text.
    if (m_pEditor)
        m_pEditor->FinishEditing(0);
}

void Bar::closeEvent(QCloseEvent* event) { event->ignore(); }

void Bar::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    OnShowWindow(true);
}

void Bar::hideEvent(QHideEvent* event)
{
    CUnicodeDialog::hideEvent(event);
    OnShowWindow(false);
}

void Bar::changeEvent(QEvent* event)
{
    CUnicodeDialog::changeEvent(event);
    // Qt sends ActivationChange for gaining the activation as well as for losing it, so a bar that
    // is now active is skipped, as is a hidden one.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        OnDeactivate(QApplication::activeWindow());
}

// Passes on the distance and not the position: a drag from (100, 50) to (110, 45) moves the editor
// by (10, -5).
void Bar::moveEvent(QMoveEvent* event)
{
    CUnicodeDialog::moveEvent(event);
    // Only the user's drag (a move reported by the window system) takes the editor along.
    if (event->spontaneous() && isVisible())
        OnDragged(event->pos() - event->oldPos());
}

// A left press on an alignment button is consumed here, even when the button is disabled, so no
// click follows and the alignment is not applied a second time through OnCommand. The focus-out of
// the size field is noted and then passed on.
bool Bar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        for (int id : format_toolbar::kAlignButtons)
            if (watched == GetDlgItem(id)) {
                // Handled at once, so that the button never takes the focus or the press.
                if (static_cast<QWidget*>(watched)->isEnabled())
                    OnAlignment(id);
                return true;
            }
    if (event->type() == QEvent::FocusOut && watched == m_pSizeBox->lineEdit())
        OnSizeKillFocus();
    return CUnicodeDialog::eventFilter(watched, event);
}

namespace qx::editcmds {

// The window is both the target of the bar's calls and its Qt parent. The caller owns the returned
// bar and has to destroy it before the window's QWidget part deletes its children, or the bar
// would be deleted twice.
std::unique_ptr<ITextEditToolbar> MakeTextEditToolbar(CGraphEditTextDialog& window)
{
    return std::make_unique<CGraphTextEditToolbar>(std::make_unique<format_toolbar::EditTextWindow>(&window), &window);
}

}  // namespace qx::editcmds
