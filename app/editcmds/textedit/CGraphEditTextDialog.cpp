/*
 * Runs the window in which a text or code is edited in place, with its toolbar and character
 * picker. A caller sets mode, placement, scale and fields, then calls Show; a change of the text
 * makes the edit ask for a size, and ComputePlacement turns that into the window's rectangle. The
 * field editors run a modal dialog and put the result into the text through PutField. Ending goes
 * through FinishEditing, which hands copies of the elements to the host's active page; the page
 * may refuse, and the edit then stays open. While shown, an application-wide event filter notices
 * presses in other windows.
 */
#include "app/editcmds/textedit/CGraphEditTextDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <charconv>

#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CurrentShift.h"
#include "app/components/textedit/CGraphTextEditSurface.h"
#include "app/editcmds/CGraphBasePP.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/fields/CGraphBarcodeDateDlg.h"
#include "app/editcmds/fields/CGraphBarcodeExternTextDlg.h"
#include "app/editcmds/fields/CGraphBarcodeSerialDlg.h"
#include "app/editcmds/fields/CGraphBarcodeShiftDlg.h"
#include "app/editcmds/fields/CGraphBarcodeTimeDlg.h"
#include "app/editcmds/fields/CGraphDynamicVarDlg.h"
#include "app/editcmds/textedit/CGraphInsertCharacterDlg.h"
#include "app/editcmds/textedit/CGraphTextEditToolbar.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/IEditorWindows.h"
#include "app/editor/CGraphController.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/Utf.h"
#include "platform/sys/Faults.h"

namespace edit_text_dialog {

// Template 17115: a thin-bordered pop-up of 180 x 68 dialog units holding the rich edit.
QWidget* MakeSurface(QWidget*)
{
    return new CGraphTextEditSurface;
}
constexpr qx::appui::DialogItem kItems[] = {
    {CGraphEditTextDialog::IDC_EDIT, &MakeSurface, 0, 0, 180, 68, 0},
};
constexpr qx::appui::DialogTemplate kTemplate{0, 180, 68, kItems, "MS Shell Dlg", 8};

// Pixels used by ComputePlacement: below 40 of free width the window moves left and becomes 26
// wide, and 20 is the height added for a horizontal scroll bar.
constexpr int kMinWidth = 40;
constexpr int kLeastSize = 26;
constexpr int kScrollBar = 20;

}  // namespace edit_text_dialog

// ---------------------------------------------------------------- rules without a window

CGraphEditTextDialog::Placement CGraphEditTextDialog::ComputePlacement(QRect p, const QRect& a, int w, int h,
                                                                        bool keepTop, bool barcodeMode)
{
    using namespace edit_text_dialog;
    // Fits the wanted size w x h at p into the area a. For an area 400 wide, p at 380 and w = 60,
    // only 20 pixels are free: the scroll bar comes on, p moves to 374 and w becomes 26.
    Placement result;
    h += 3;
    if (p.left() < a.left())
        p.moveLeft(a.left());
    if (!keepTop && p.top() < a.top())
        p.moveTop(a.top());
    // Left plus width, as QRect::right() would be one less.
    const int right = a.left() + a.width();
    const int bottom = a.top() + a.height();
    if (p.left() + w > right) {
        result.horizontalScroll = w > kMinWidth;
        w = right - p.left();
        if (w < kMinWidth) {
            p.moveLeft(right - kLeastSize);
            w = kLeastSize;
        }
    }
    // The same downwards: with the bottom at 300, a top at 290 and h = 50, the height becomes 26
    // and the top moves to 274. With keepTop the top stays, so that the window remains where the
    // toolbar was dragged.
    if (p.top() + h > bottom) {
        result.verticalScroll = h > kLeastSize;
        h = bottom - p.top();
        if (h <= kLeastSize - 1) {
            h = kLeastSize;
            if (!keepTop)
                p.moveTop(bottom - kLeastSize);
        }
    }
    // Added after the bottom check, so the bar takes no height from the text.
    if (result.horizontalScroll)
        h += kScrollBar;
    int y = p.top();
    const int componentBottom = p.top() + p.height();
    // A code keeps its lower edge while edited: a component from 100 to 150 with h = 33 puts the
    // window at 117. This holds just when that edge lies within the area.
    if (barcodeMode && componentBottom >= a.top() && componentBottom <= bottom)
        y = componentBottom - h;
    result.component = p;
    // The window is 6 pixels wider than the room for the text, and the edit starts 2 pixels in.
    result.window = QRect(p.left(), y, w + 6, h);
    result.edit = QRect(2, 0, w, h);
    return result;
}

QPoint CGraphEditTextDialog::ToolbarPosition(const QRect& window, const QSize& toolbar, const QRect& anchor)
{
    int x = window.left();
    const int anchorRight = anchor.left() + anchor.width();
    // The toolbar's right edge is held at the anchor's: with the anchor ending at 800, a window at
    // 600 and a toolbar 300 wide, x becomes 500.
    if (window.left() + toolbar.width() >= anchorRight)
        x = anchorRight - toolbar.width();
    // Normally 60 pixels above the window. A window top of 60 or less leaves no room there, and
    // the toolbar goes 10 pixels below the window.
    const int above = window.top() - 60;
    const int y = above > 0 ? above : window.top() + window.height() + 10;
    return {x, y};
}

// Gives the extra pixels, 5 a blank, for trailing blanks by which the longest line exceeds the
// rest. Left-aligned "ab" with two blanks after it counts 4 characters, 2 of them kept, so the
// result is 10. With a line "abc" before it, 3 are kept and the result is 5.
int CGraphEditTextDialog::TrailingBlankWidening(const std::u16string& text, const std::function<int(int)>& alignmentAt)
{
    // Lines at "\r\n" (the window's own text has "\r" alone: both are taken).
    struct Line {
        std::size_t start;
        std::size_t length;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    // Runs one step past the end to take the last line, so even an empty text yields one line and
    // the indexing below is valid.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\r') {
            lines.push_back({start, i - start});
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    std::size_t longest = 0;
    std::size_t before = 0;
    // On equal lengths the later line wins, and the earlier one's length goes into before; the
    // result is then 0, as the other line already needs that width.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].length >= lines[longest].length) {
            if (i != longest)
                before = lines[longest].length;
            longest = i;
        }
    const Line line = lines[longest];
    if (line.length == 0)
        return 0;
    const char16_t first = text[line.start];
    const char16_t last = text[line.start + line.length - 1];
    // A leading blank passes this test as well, but it adds nothing, because just the blanks at
    // the end are trimmed below.
    if (first != u' ' && last != u' ')
        return 0;
    std::size_t trimmed = line.length;
    // Aims at the last character but one; a line of one character would give the position before
    // its start, which the max() corrects.
    const int probe = static_cast<int>(line.start + line.length) - 2;
    // Without an alignment to ask, or with another than left, nothing is trimmed and the result is
    // 0.
    if (alignmentAt && alignmentAt(std::max(probe, static_cast<int>(line.start))) == qx::components::ITextSurface::kLeft)
        while (trimmed > 0 && text[line.start + trimmed - 1] == u' ')
            --trimmed;
    const std::size_t kept = std::max(trimmed, before);
    return line.length > kept ? static_cast<int>(line.length - kept) * 5 : 0;
}

std::u16string CGraphEditTextDialog::BuildDynamicText(const CShift& shift)
{
    return qx::components::CurrentShiftText(shift);
}

std::unique_ptr<CPrompt> CGraphEditTextDialog::MakePromptField(const std::string& name, std::u16string text,
                                                               int maxLength, bool binary, bool once, int onceMode,
                                                               const char* uuid)
{
    auto prompt = std::make_unique<CPrompt>();
    prompt->SetName(name.c_str());
    prompt->SetType('P');
    prompt->SetMaxLength(maxLength);
    // A negative maximum means no cut. With 4, "abcdef" becomes "abcd", counted in UTF-16 units.
    std::u16string shown = maxLength >= 0 && text.size() > static_cast<std::size_t>(maxLength)
                               ? text.substr(0, static_cast<std::size_t>(maxLength))
                               : text;
    // An empty default, also one cut to length 0, becomes a single blank, so the field has
    // something to show in the text.
    if (shown.empty())
        shown.push_back(u' ');
    prompt->SetBinary(binary);
    prompt->SetDefaultW(shown.c_str(), 0);
    prompt->SetPromptOnce(once);
    prompt->SetPromptOnceMode(onceMode);
    prompt->SetUuid(uuid);
    return prompt;
}

// For 4 rows and 6 columns "num" gives 24, or 23 when counting starts at zero. An unknown name
// counts as 0 before that step.
std::string CGraphEditTextDialog::MatrixVariableValue(const std::string& name, int rows, int columns, bool startAtZero)
{
    long long value = 0;
    if (name == "row")
        value = rows;
    else if (name == "col")
        value = columns;
    else if (name == "num")
        value = static_cast<long long>(rows) * columns;
    if (startAtZero)
        value -= 1;
    // Room for a 64-bit number with its sign. to_chars writes no terminating zero, hence the
    // string is built from the end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// ---------------------------------------------------------------- window

CGraphEditTextDialog::CGraphEditTextDialog(IPropertyHost* host, QWidget* parent, const TextEditToolbarFactory& toolbar)
    : CUnicodeDialog(edit_text_dialog::kTemplate, parent), m_pHost(host)
{
    setObjectName(QString::number(kTemplateId));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    SetEditorLock(false);
    setStyleSheet(QStringLiteral("CGraphEditTextDialog { background: white; border: 1px solid #808080; }"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    m_wndEdit = Item<CGraphTextEditSurface>(IDC_EDIT);
    m_wndEdit->GetCtrl().SetOwner(this);
    m_wndEdit->SetOwnerWindow(this);
    m_wndEdit->SetResizeHandler([this](int width, int height) { OnRequestResize(width, height); });
    m_wndEdit->setMouseTracking(true);
    // The tooltip events of a Qt scroll area arrive at its viewport, not at the edit itself;
    // eventFilter answers them.
    m_wndEdit->viewport()->installEventFilter(this);
    // The flag lets the next size request through in OnRequestResize; without it, typing would not
    // make the window grow.
    QObject::connect(m_wndEdit, &QTextEdit::textChanged, this, [this] {
        m_bTextChanged = true;
        NotifyEditCommands();
    });
    QObject::connect(m_wndEdit, &QTextEdit::selectionChanged, this, [this] { NotifyEditCommands(); });
    // A factory can supply another toolbar or none at all, which is why later uses test the
    // pointer and its window.
    m_wndToolbar = toolbar ? toolbar(this) : qx::editcmds::MakeTextEditToolbar(*this);
    if (m_wndToolbar)
        m_wndToolbar->SetTarget(&m_wndEdit->GetCtrl());
    m_dlgInsertChar = std::make_unique<CGraphInsertCharacterDlg>(this);
    m_dlgInsertChar->SetEditControl(&m_wndEdit->GetCtrl());
    m_dlgInsertChar->SetOwnWindows({this});
    hide();
}

CGraphEditTextDialog::~CGraphEditTextDialog()
{
    // Destroyed while the text has the focus, the text loses it on the way (the dialog hides
    // itself): that must not end an edit in a window half gone.
    m_wndEdit->GetCtrl().SetOwner(nullptr);
    // Both were given the edit's control, so they are destroyed while it still exists.
    m_dlgInsertChar.reset();
    m_wndToolbar.reset();
}

bool CGraphEditTextDialog::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // The edit is part of the editor, not a dialog over it: the editor's toolbar stays, its
    // edit commands acting on the text (the page and the layout rest meanwhile).
    SetEditorLock(false);
    m_wndEdit->SetEventMask(0x042F0011);
    m_wndEdit->setReadOnly(false);
    return true;
}

CGraphTextEditCtrl& CGraphEditTextDialog::GetEditCtrl() const
{
    return m_wndEdit->GetCtrl();
}

void CGraphEditTextDialog::SetPlacement(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive, while QRect's corner points are inclusive: left 10 and right
    // 110 give a width of 100.
    m_rcPlacement = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void CGraphEditTextDialog::EnableToolbarControl(int id, bool enable)
{
    if (!m_wndToolbar || m_wndToolbar->GetWindow() == nullptr)
        return;
    // Controls are found by their number as object name; a toolbar without that control is left as
    // it is.
    if (QWidget* control = m_wndToolbar->GetWindow()->findChild<QWidget*>(QString::number(id)))
        control->setEnabled(enable);
}

void CGraphEditTextDialog::SetBarcodeMode(bool on)
{
    m_bBarcodeMode = on;
    CGraphTextEditCtrl& ctrl = GetEditCtrl();
    ctrl.SetSingleFormat(on);
    ctrl.SetSingleLine(on);
    ctrl.SetApplyToAll(on);
    // Drops the record of the previous edit. A caller with a record of its own therefore sets it
    // after the mode.
    SetBarcode(nullptr);
}

// Switching on includes the barcode mode; switching off does not end it, so Show(false) calls
// both. Switching off also enables the font, height and alignment controls again.
void CGraphEditTextDialog::SetIDMatrixMode(bool on)
{
    m_bIDMatrixMode = on;
    if (on)
        SetBarcodeMode(true);
    for (int id : {kFontChooser, kHeightChooser, kAlignmentButtons[0], kAlignmentButtons[1], kAlignmentButtons[2],
                   kAlignmentButtons[3]})
        EnableToolbarControl(id, !on);
}

void CGraphEditTextDialog::SetBarcode(const CGraphBarcodeProperties* record)
{
    // Just the pointer is kept, so the record must outlive its use here; SingleLineForFields reads
    // it again before a field dialog opens.
    m_pBarcodeRecord = record;
    CGraphTextEditCtrl& ctrl = GetEditCtrl();
    if (record != nullptr) {
        const int type = record->GetCodeType();
        // Two lines need both the composite flag and one of these two code types; other codes are
        // edited on a single line.
        const bool twoLines = record->m_bComposite != 0 && (type == 14 || type == 16);
        ctrl.SetSingleLine(!twoLines);
        // These codes take no alignment. The buttons stay disabled until SetIDMatrixMode(false),
        // which Show(false) calls.
        if (type == 5 || type == 6 || type == 10 || type == 11 || type == 12)
            for (int id : kAlignmentButtons)
                EnableToolbarControl(id, false);
    } else {
        ctrl.SetSingleLine(false);
    }
    ctrl.SetBarcode(record);
}

void CGraphEditTextDialog::SetTextProperties(const CGraphTextProperties* properties)
{
    GetEditCtrl().SetTextProperties(properties);
}

CGraphTextProperties* CGraphEditTextDialog::GetTextProperties() const
{
    return GetEditCtrl().GetTextProperties();
}

void CGraphEditTextDialog::SetScale(float scale)
{
    GetEditCtrl().SetScale(scale);
}

void CGraphEditTextDialog::SetSystemFontsAllowed(bool allowed)
{
    GetEditCtrl().SetSystemFontsAllowed(allowed);
}

void CGraphEditTextDialog::SetFieldList(const std::vector<std::unique_ptr<CDynamicFieldRef>>& elements)
{
    // The list the control returns is remembered: ForEachTemplateField visits it ahead of the
    // model. Rebuild then sets up the text from the new elements.
    m_pFieldList = GetEditCtrl().SetElements(elements);
    GetEditCtrl().Rebuild();
}

void CGraphEditTextDialog::SetMatrixCellCount(int columns, int rows)
{
    // A count of -1 stands for no matrix; the earlier state stays and the variable button is not
    // enabled.
    if (columns == -1 || rows == -1)
        return;
    m_nMatrixColumns = columns;
    m_nMatrixRows = rows;
    m_bMatrixContext = true;
    EnableToolbarControl(kMatrixVariableButton, true);
}

void CGraphEditTextDialog::Show(bool show)
{
    if (!show) {
        qApp->removeEventFilter(this);
        hide();
        if (m_wndToolbar && m_wndToolbar->GetWindow())
            m_wndToolbar->GetWindow()->hide();
        // Undoes the modes for the next edit, including the toolbar controls they disabled, so
        // modes have to be set again before each Show(true).
        SetIDMatrixMode(false);
        SetBarcodeMode(false);
        m_bMatrixContext = false;
        EnableToolbarControl(kMatrixVariableButton, false);
        return;
    }
    if (!isVisible()) {
        // OnRequestResize ignores requests without a text change; the flag is set so that this
        // first one gives the window its size before it appears.
        m_bTextChanged = true;
        m_wndEdit->RequestResize();
    }
    // Presses anywhere else are seen first (EndBeforePressElsewhere).
    qApp->installEventFilter(this);
    QWidget::show();
    // Made with the property container, it takes the disabled state the container gets
    // while the text is edited: its own input comes back.
    if (!isEnabled() && !testAttribute(Qt::WA_ForceDisabled))
        setEnabled(true);
    if (m_wndToolbar && m_wndToolbar->GetWindow()) {
        QWidget* bar = m_wndToolbar->GetWindow();
        // Placed after the resize above, since the position depends on the window's geometry.
        bar->move(ToolbarPosition(geometry(), bar->size(), m_rcAnchor));
        if (GetEditCtrl().IsToolbarShown()) {
            bar->show();
            // Over the second toolbar where both stand above the layout: it is the one in use.
            bar->raise();
        }
    }
}

void CGraphEditTextDialog::MoveCaretToEnd()
{
    // The keys go to the text: its window becomes the active one (the layout's window has
    // been so far), so that a click elsewhere takes the focus from the text and ends the edit.
    m_wndEdit->SetFocus();
    const int length = m_wndEdit->GetTextLength();
    m_wndEdit->SetSel(length, length);
    // What is typed now takes the text's own font, height and alignment (the toolbar shows
    // them): typed over a selection, it would otherwise come without any.
    GetEditCtrl().UpdateFormatDisplay();
}

// ---------------------------------------------------------------- size

void CGraphEditTextDialog::OnRequestResize(int width, int height)
{
    // One text change allows one resize. Cleared below, the flag keeps a request that follows from
    // Reposition itself from starting another round.
    if (!m_bTextChanged)
        return;
    m_bTextChanged = false;
    m_rcRequested = QRect(0, 0, width, height);
    const std::u16string text = m_wndEdit->GetText();
    // The requested width may leave out blanks at the end of a line; the widening makes room for
    // them, so the caret stays in view while a blank is typed.
    const int widening =
        TrailingBlankWidening(text, [this](int position) { return m_wndEdit->GetParagraphAlignment(position); });
    m_rcRequested.setWidth(m_rcRequested.width() + widening);
    Reposition(false);
}

void CGraphEditTextDialog::Reposition(bool keepTop)
{
    const Placement placed = ComputePlacement(m_rcPlacement, m_rcAnchor, m_rcRequested.width(),
                                              m_rcRequested.height(), keepTop, m_bBarcodeMode);
    // The moved rectangle is kept as the base of the next resize, so a window pushed in from the
    // edge does not jump back.
    m_rcPlacement = placed.component;
    setGeometry(placed.window);
    m_wndEdit->setGeometry(placed.edit);
    // On or off as computed, never as needed: the window's height already includes the horizontal
    // bar, and Qt must not decide otherwise.
    m_wndEdit->setHorizontalScrollBarPolicy(placed.horizontalScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_wndEdit->setVerticalScrollBarPolicy(placed.verticalScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void CGraphEditTextDialog::FollowToolbar(int dx, int dy)
{
    // The left edge is taken from the toolbar's actual position, so dx is not used; vertically the
    // window moves by dy from where it stands.
    if (m_wndToolbar && m_wndToolbar->GetWindow())
        m_rcPlacement.moveLeft(m_wndToolbar->GetWindow()->geometry().left());
    // setTop alone keeps the bottom edge and would change the height, so the height is saved and
    // put back.
    const int height = m_rcPlacement.height();
    m_rcPlacement.setTop(geometry().top() + dy);
    m_rcPlacement.setHeight(height);
    Reposition(true);
}

// ---------------------------------------------------------------- toolbar

void CGraphEditTextDialog::ShowToolbar(bool show)
{
    if (m_wndToolbar && m_wndToolbar->GetWindow())
        m_wndToolbar->GetWindow()->setVisible(show);
}

void CGraphEditTextDialog::EnableToolbar(bool enable)
{
    if (m_wndToolbar && m_wndToolbar->GetWindow())
        m_wndToolbar->GetWindow()->setEnabled(enable);
}

void CGraphEditTextDialog::ShowFontSelection(const std::string& fontName, int systemFont)
{
    if (m_wndToolbar)
        m_wndToolbar->ShowFontSelection(fontName, systemFont);
}

void CGraphEditTextDialog::ShowAlignment(const std::string& alignment)
{
    if (m_wndToolbar)
        m_wndToolbar->ShowAlignment(alignment);
}

void CGraphEditTextDialog::ShowHeight(float height)
{
    if (m_wndToolbar)
        m_wndToolbar->ShowHeight(height);
}

void CGraphEditTextDialog::ShowMessage(const std::u16string& text)
{
    GetEditCtrl().ShowMessage(text);
}

// ---------------------------------------------------------------- fields

namespace {

// Visits the fields of a node, then those of its children, down the whole tree. Texts, codes and
// matrices keep their runs in different lists; runs without a field are passed over.
void VisitFields(const qx::diagram::Node& node, const std::function<void(const PDynamic&)>& visit)
{
    auto take = [&visit](const CDynamicFieldRef* run) {
        if (run != nullptr && run->GetField() != nullptr)
            visit(*run->GetField());
    };
    if (const auto* text = dynamic_cast<const CGraphTextFieldComponent*>(&node)) {
        for (const auto& run : text->GetItems())
            take(run.get());
    } else if (const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&node)) {
        for (const auto& run : code->GetDynamicElements())
            take(run.get());
    } else if (const auto* matrix = dynamic_cast<const CGraphMatrixComponent*>(&node)) {
        for (const CDynamicFieldRef* run : matrix->GetDynamicElements())
            take(run);
    }
    for (const auto& child : node.GetChildren())
        VisitFields(*child, visit);
}

}  // namespace

// The list being edited comes first, then the model. A field present in both is visited twice, so
// a visitor must not count on meeting a name once.
void CGraphEditTextDialog::ForEachTemplateField(const std::function<void(const PDynamic&)>& visit) const
{
    if (m_pFieldList != nullptr)
        for (const auto& element : *m_pFieldList)
            if (element != nullptr && element->GetField() != nullptr)
                visit(*element->GetField());
    if (const CGraphModel* model = m_pHost != nullptr ? m_pHost->GetModel() : nullptr)
        for (const auto& node : model->GetNodes())
            if (node != nullptr)
                VisitFields(*node, visit);
}

const PDynamic* CGraphEditTextDialog::FindTemplateField(const std::string& name) const
{
    const PDynamic* found = nullptr;
    ForEachTemplateField([&](const PDynamic& field) {
        // The walk cannot be stopped, so the first match is held on to. As the edited list is
        // visited first, its state of a field wins over the model's.
        if (found == nullptr && field.GetName() != nullptr && name == field.GetName())
            found = &field;
    });
    return found;
}

std::string CGraphEditTextDialog::MakeUniqueName(const std::string& base) const
{
    // Unique in the whole template: a name another text or code has already is the same
    // variable there.
    for (int n = 1;; ++n) {
        // With "Date1" and "Date2" present, the base "Date" gives "Date3"; a gap in the numbers is
        // filled first.
        const std::string name = base + std::to_string(n);
        if (FindTemplateField(name) == nullptr)
            return name;
    }
}

const CDynamicFieldRef* CGraphEditTextDialog::ElementAt(int index) const
{
    const auto& elements = GetEditCtrl().GetElements();
    // An index outside the list, such as -1, yields null, which the field editors and PutField
    // take as a new field.
    if (index < 0 || index >= static_cast<int>(elements.size()))
        return nullptr;
    return elements[static_cast<std::size_t>(index)].get();
}

void CGraphEditTextDialog::SingleLineForFields()
{
    // Single line just for a code without the composite flag; an ordinary text has no record and
    // keeps several lines.
    GetEditCtrl().SetSingleLine(m_pBarcodeRecord != nullptr && m_pBarcodeRecord->m_bComposite == 0);
}

void CGraphEditTextDialog::PutField(std::unique_ptr<PDynamic> field, int index)
{
    CGraphTextEditCtrl& ctrl = GetEditCtrl();
    const CDynamicFieldRef* old = ElementAt(index);
    if (old == nullptr) {
        ctrl.InsertDynamicField(*field, false);
    } else {
        CDynamicFieldRef element;
        // The new field takes the place of the old one with its font, height and alignment. They
        // are copied before the replacement, because old points into the control's list.
        element.m_strFontName = old->m_strFontName;
        element.m_bSystemFont = old->m_bSystemFont;
        element.m_fHeight = old->m_fHeight;
        element.m_strAlignment = old->m_strAlignment;
        element.SetField(std::move(field));
        ctrl.ReplaceDynamicField(index, &element, true);
    }
}

// The common course of the date, time and serial dialogs: preview font, name, modal run, result to
// put. An existing field is loaded into the dialog with its own name, a new one gets a name free
// in the template. Leaving the dialog without confirming it, or getting no field from it, changes
// nothing.
template <class Dialog, class SetField, class GetField>
static void RunFieldDialog(CGraphEditTextDialog& window, int index, int defaultNameId, SetField setField,
                           GetField getField, const std::function<void(std::unique_ptr<PDynamic>)>& put,
                           const CDynamicFieldRef* existing, CGraphTextEditCtrl& ctrl)
{
    Dialog dialog(&window);
    std::string font;
    unsigned char systemFont = 0;
    ctrl.GetFontSelection(font, systemFont);
    dialog.SetPreviewFont(font, systemFont);
    std::string ownName;
    if (existing == nullptr) {
        dialog.SetFieldName(window.MakeUniqueName(qx::appui::LoadText(defaultNameId)));
    } else {
        (dialog.*setField)(existing->GetField());
        const char* name = existing->GetField()->GetName();
        // The name may be null, which a std::string cannot be built from.
        ownName = name != nullptr ? name : "";
        dialog.SetFieldName(ownName);
    }
    // The dialog can look up a name in the whole template; the field's own name goes along, empty
    // for a new field.
    dialog.SetTemplateFields([&window](const std::string& name) { return window.FindTemplateField(name); },
                             ownName);
    if (dialog.DoModal() != 1)
        return;
    std::unique_ptr<PDynamic> field = (dialog.*getField)();
    if (!field)
        return;
    field->Update(1);
    put(std::move(field));
}

// The number is the text id of the default name's base. The focus goes back to the text however
// the dialog ended, so typing can continue.
void CGraphEditTextDialog::EditDateField(int index)
{
    SingleLineForFields();
    RunFieldDialog<CGraphBarcodeDateDlg>(
        *this, index, 16005, &CGraphBarcodeDateDlg::SetDateField, &CGraphBarcodeDateDlg::GetDateField,
        [this, index](std::unique_ptr<PDynamic> f) { PutField(std::move(f), index); }, ElementAt(index), GetEditCtrl());
    m_wndEdit->SetFocus();
}

// Takes the same course as EditDateField, with the time dialog and its own default name.
void CGraphEditTextDialog::EditTimeField(int index)
{
    SingleLineForFields();
    RunFieldDialog<CGraphBarcodeTimeDlg>(
        *this, index, 16013, &CGraphBarcodeTimeDlg::SetTimeField, &CGraphBarcodeTimeDlg::GetTimeField,
        [this, index](std::unique_ptr<PDynamic> f) { PutField(std::move(f), index); }, ElementAt(index), GetEditCtrl());
    m_wndEdit->SetFocus();
}

// Again the course of EditDateField, for the serial number; an existing element is replaced at its
// index, a new one is inserted.
void CGraphEditTextDialog::EditSerialField(int index)
{
    SingleLineForFields();
    RunFieldDialog<CGraphBarcodeSerialDlg>(
        *this, index, 16055, &CGraphBarcodeSerialDlg::SetSerialField, &CGraphBarcodeSerialDlg::GetSerialField,
        [this, index](std::unique_ptr<PDynamic> f) { PutField(std::move(f), index); }, ElementAt(index), GetEditCtrl());
    m_wndEdit->SetFocus();
}

// Does not use RunFieldDialog, because the dialog gives single settings instead of a finished
// field; MakePromptField builds the field from them.
void CGraphEditTextDialog::EditPromptField(int index)
{
    SingleLineForFields();
    const CDynamicFieldRef* existing = ElementAt(index);
    CGraphBarcodeExternTextDlg dialog(this);
    if (existing == nullptr) {
        dialog.SetFieldName(MakeUniqueName(qx::appui::LoadText(16226)));
    } else {
        // Null when the element holds another kind of field; text, name and length are still taken
        // over, and the prompt settings keep the dialog's own values.
        const auto* prompt = dynamic_cast<const CPrompt*>(existing->GetField());
        const PDynamic* field = existing->GetField();
        dialog.SetStandardText(field->GetDisplayTextW(0).value_or(std::u16string()));
        dialog.SetFieldName(field->GetName() != nullptr ? field->GetName() : "");
        dialog.SetLength(field->GetMaxLength());
        if (prompt != nullptr) {
            dialog.SetOnceFlag(prompt->IsPromptOnce() ? 1 : 0);
            dialog.SetOnceMode(prompt->GetPromptOnceMode());
            dialog.SetBinary(prompt->IsBinary());
        }
    }
    if (dialog.DoModal() == 1) {
        // With both text and name empty there is no field to make: an existing one is replaced by
        // nothing, and a new one is not inserted.
        if (dialog.GetStandardText().empty() && dialog.GetFieldName().empty()) {
            if (existing != nullptr)
                GetEditCtrl().ReplaceDynamicField(index, nullptr, false);
        } else {
            // The old field's identifier is carried over to its successor. The pointer belongs to
            // the old field, so the new one is built before PutField replaces that.
            const char* uuid = existing != nullptr ? existing->GetField()->GetUuid() : nullptr;
            PutField(MakePromptField(dialog.GetFieldName(), dialog.GetStandardText(), dialog.GetLength(),
                                     dialog.IsBinary(), dialog.GetOnceFlag() != 0, dialog.GetOnceMode(), uuid),
                     index);
        }
    }
    m_wndEdit->SetFocus();
}

// No name is proposed here, unlike the other fields; the dialog's result is taken as it comes.
void CGraphEditTextDialog::EditShiftField(int index)
{
    SingleLineForFields();
    const CDynamicFieldRef* existing = ElementAt(index);
    CGraphBarcodeShiftDlg dialog(this);
    if (existing != nullptr)
        dialog.SetShiftField(existing->GetField());
    if (dialog.DoModal() == 1)
        if (std::unique_ptr<PDynamic> field = dialog.GetShiftField())
            PutField(std::move(field), index);
    m_wndEdit->SetFocus();
}

void CGraphEditTextDialog::EditMatrixVariable(int index)
{
    CGraphDynamicVarDlg dialog(this);
    if (dialog.DoModal() == 1) {
        auto variable = std::make_unique<CPrompt>();
        variable->SetName(dialog.GetName().c_str());
        // Type 'V' sets it apart from the prompts, which MakePromptField gives 'P', though both
        // are CPrompt objects.
        variable->SetType('V');
        // Computed once from the counts given to SetMatrixCellCount. For 24 cells the value is
        // "24", and both lengths below become 2.
        const std::string value =
            MatrixVariableValue(dialog.GetName(), m_nMatrixRows, m_nMatrixColumns, dialog.GetStartAtZero());
        variable->SetValue(value.c_str());
        variable->SetLength(static_cast<int>(value.size()));
        variable->SetMaxLength(static_cast<int>(value.size()));
        PutField(std::move(variable), index);
    }
    m_wndEdit->SetFocus();
}

void CGraphEditTextDialog::ShowInsertCharacterDialog()
{
    CGraphTextEditCtrl& ctrl = GetEditCtrl();
    m_dlgInsertChar->SetFontNames(ctrl.GetDatabaseFonts());
    std::string font;
    if (m_wndToolbar) {
        // The toolbar's shown font goes first; without a toolbar the control is asked for the font
        // at the selection.
        font = m_wndToolbar->GetFontName();
    } else {
        unsigned char flag = 0;
        ctrl.GetFontSelection(font, flag);
    }
    // A system font is passed as an empty name, since the list given above holds the database's
    // fonts.
    if (m_bBarcodeMode)
        m_dlgInsertChar->SelectBarcodeFont(font);
    else
        m_dlgInsertChar->SelectTextFont(m_wndToolbar && m_wndToolbar->IsSystemFontShown() ? std::string() : font);
    // Shown without blocking, so the text stays editable beside it; Refresh follows once the font
    // is chosen.
    m_dlgInsertChar->show();
    m_dlgInsertChar->Refresh();
}

// ---------------------------------------------------------------- editor commands

void CGraphEditTextDialog::Cut()
{
    GetEditCtrl().Cut(false);
}

void CGraphEditTextDialog::Copy()
{
    GetEditCtrl().Copy();
}

void CGraphEditTextDialog::Paste()
{
    GetEditCtrl().Paste();
}

void CGraphEditTextDialog::Undo()
{
    GetEditCtrl().Undo();
}

void CGraphEditTextDialog::Redo()
{
    GetEditCtrl().Redo();
}

void CGraphEditTextDialog::DeleteSelection()
{
    GetEditCtrl().DeleteSelection();
}

void CGraphEditTextDialog::SelectAll()
{
    GetEditCtrl().SelectAll();
}

// ---------------------------------------------------------------- ending

int CGraphEditTextDialog::FinishEditing(bool changed)
{
    // Answers 1 when there is nothing to end. The flag stops a second run while the page is still
    // taking the first, for instance when the focus is lost on the way.
    if (!isVisible() || m_bEnding)
        return 1;
    m_bEnding = true;
    // The page the edit reports to: the host's active page, when it is one of the editor's.
    auto* page = m_pHost != nullptr ? dynamic_cast<CGraphBasePP*>(m_pHost->GetActivePage()) : nullptr;
    // Also 1 when no page can take the text, but the window then stays visible. Callers that need
    // the edit gone have to check isVisible().
    if (page == nullptr) {
        m_bEnding = false;
        return 1;
    }
    CGraphTextEditCtrl& ctrl = GetEditCtrl();
    // The scale goes back to 1 before the elements are copied for the page.
    ctrl.SetScale(1.0f);
    // The page works on clones, so the control still has its own elements if the page refuses and
    // the edit goes on.
    std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
    for (const auto& element : ctrl.GetElements())
        copies.push_back(element->Clone(false));
    const int result = page->CommitContent(copies, changed);
    // 0 is the page's refusal: the window stays, the guard is lifted so that a later attempt can
    // run, and the focus returns to the text.
    if (result == 0) {
        m_bEnding = false;
        m_wndEdit->SetFocus();
        return 0;
    }
    // Hidden while the end is still in progress: the text losing the focus on the way (the
    // edit ended by a press elsewhere while it had it) must not hand it over a second time.
    Show(false);
    m_dlgInsertChar->hide();
    m_pEditedComponent = nullptr;
    m_bEnding = false;
    return 1;
}

bool CGraphEditTextDialog::CanEditRingMarking() const
{
    // Both are needed: a component that is a text field, and an edit outside the barcode mode,
    // which the ID matrix uses too.
    return !m_bBarcodeMode && dynamic_cast<const CGraphTextFieldComponent*>(m_pEditedComponent) != nullptr;
}

void CGraphEditTextDialog::EditRingMarking()
{
    // The ring settings belong to the text, not to its characters: the edit ends as a
    // click elsewhere ends it (the text as typed, or the edit stays when it is refused),
    // then the text page's ring dialog opens, once the menu has gone.
    CGraphTextEditCtrl& ctrl = GetEditCtrl();
    // Three ways to stop: the content is not valid, the page refuses it, or no page took it and
    // the window is still visible.
    if (!ctrl.ValidateContent() || FinishEditing(ctrl.IsChanged()) == 0 || isVisible())
        return;
    // The active page is looked up again when the timer fires, as it may have changed. With this
    // as context, Qt drops the call if the dialog is destroyed before.
    QTimer::singleShot(0, this, [this] {
        if (auto* page = m_pHost != nullptr ? dynamic_cast<CGraphBasePP*>(m_pHost->GetActivePage()) : nullptr)
            page->OpenRingMarking();
    });
}

void CGraphEditTextDialog::EndEdit(bool changed)
{
    FinishEditing(changed);
}

// Makes sure the windows are gone afterwards, in three steps: the text as typed if it is valid,
// then an end reported as unchanged, and at last plain hiding.
void CGraphEditTextDialog::EndOnLeave()
{
    if (!isVisible())
        return;
    CGraphTextEditCtrl& ctrl = GetEditCtrl();
    if (ctrl.ValidateContent())
        FinishEditing(ctrl.IsChanged());
    // Reached when the content was invalid or the page refused it; the changed flag is now false.
    if (isVisible())
        FinishEditing(false);
    if (isVisible()) {
        // No page of the editor's takes it (another page is active): the windows go all the same.
        Show(false);
        m_dlgInsertChar->hide();
        m_pEditedComponent = nullptr;
    }
}

void CGraphEditTextDialog::OnCancel()
{
    EndEdit(false);
}

void CGraphEditTextDialog::closeEvent(QCloseEvent* event)
{
    EndEdit(false);
    // Ignored so that Qt does not close the window itself; FinishEditing has hidden it, or it
    // stays because the end was refused.
    event->ignore();
}

void CGraphEditTextDialog::NotifyEditCommands()
{
    // Text filled in before the window is shown also raises the change signals; the editor is not
    // told of those.
    if (!isVisible() || m_pHost == nullptr)
        return;
    if (CGraphController* controller = m_pHost->GetController())
        if (IEditorWindows* panel = controller->GetPanel())
            panel->InPlaceEditChanged();
}

bool CGraphEditTextDialog::IsEditCommandButton(const QWidget& widget)
{
    bool number = false;
    // Buttons carry their command number as object name. A name that is no number fails the
    // conversion and is not taken for number 0.
    const int id = widget.objectName().toInt(&number);
    return number && std::find(std::begin(kEditCommandButtons), std::end(kEditCommandButtons), id) !=
                         std::end(kEditCommandButtons);
}

bool CGraphEditTextDialog::EndBeforePressElsewhere(QWidget& target)
{
    // Presses in a modal dialog or an open menu do not end the edit, otherwise the field dialogs
    // would close the text they were opened from.
    if (!isVisible() || m_bEnding || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return false;
    // The text's own windows (the toolbar, the character picker) keep the edit, and so do
    // the editor's edit commands, which act on the text while it is edited.
    for (const QWidget* w = &target; w != nullptr; w = w->parentWidget())
        if (w == this || IsEditCommandButton(*w))
            return false;
    GetEditCtrl().OnKillFocus(false, true);
    // Refused (the page's message, a content the code does not take): the edit goes on and
    // the press does nothing behind it.
    return isVisible();
}

// Serves two installations: on the application while the window is shown, for presses anywhere,
// and on the edit's viewport, for tooltips. Returning true keeps the event from its receiver. The
// application filter also sees objects that are not widgets, hence the type test before the cast.
bool CGraphEditTextDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A press in another window ends the edit before that window acts on it, as the loss of
    // the focus would have: under X the window pressed into asks for the focus, and the
    // focus moves only after the press has been handled (the layout would first change its
    // selection and the edited text's page with it, and the typed text went nowhere).
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType())
        return EndBeforePressElsewhere(*static_cast<QWidget*>(watched));
    // Field tooltips: the kind of field under the pointer.
    if (watched == m_wndEdit->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        std::u16string text;
        // A result of 0 means no field under the pointer, and a tooltip still showing from the
        // last field is taken away.
        if (GetEditCtrl().HitTestField(help->pos().x(), help->pos().y(), text) != 0)
            QToolTip::showText(help->globalPos(),
                               QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())), m_wndEdit);
        else
            QToolTip::hideText();
        return true;
    }
    return CUnicodeDialog::eventFilter(watched, event);
}
