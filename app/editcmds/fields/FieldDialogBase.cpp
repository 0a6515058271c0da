/*
 * Supports the dynamic-field dialogs with replaceable program services, helpers for text, combo
 * boxes and spin controls, preview painting and a common dialog class. Previews fetch the services
 * from one shared static object while they paint, so a replacement made there reaches the next
 * preview. A derived dialog calls SetupNameEdit first, because reading the name, the focus on
 * showing and the refusal of a name go through the id stored there. The barcode and the field
 * lookup are optional: without them the checks that use them object to nothing. A refusal shows
 * its message first and then moves the focus.
 */
#include "app/editcmds/fields/FieldDialogBase.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <memory>
#include <QTextCursor>
#include <charconv>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/IEditorSession.h"
#include "app/screen/TemplateDrawers.h"
#include "app/shell/AppServices.h"
#include "app/shell/CQuorvantixStatic.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/PPersistent.h"
#include "platform/sys/Utf16.h"
#include "uikit/MessageBoxes.h"

namespace qx::editcmds {

namespace {

// "Der Name „%s“ gehört in dieser Vorlage schon einem Feld anderer Art."
constexpr unsigned kNameOfOtherKind = 16280;

// The editor is looked up inside the functions when they are called, so the set can be built
// before a session exists and follows a later change of session.
FieldDialogServices ProgramServices()
{
    FieldDialogServices services;
    // The field dialogs are opened from the editor: its services answer.
    services.database = [] { return qx::editor::GetEditorDatabase(); };
    services.fontPool = []() -> CSysFontPool* {
        IEditorSession* session = qx::editor::GetEditorSession();
        return session ? session->GetFontPool() : nullptr;
    };
    // Without editor services the value is dropped silently.
    services.setJobVariable = [](const std::string& name, const std::string& value) {
        if (const qx::shell::AppServices* editor = qx::editor::GetEditorServices())
            editor->database.SetJobVariable(name, value);
    };
    return services;
}

}  // namespace

// The set is built on the first call and handed out by reference, so an assignment to it holds for
// the whole program until ResetFieldDialogServices.
FieldDialogServices& GetFieldDialogServices()
{
    static FieldDialogServices services = ProgramServices();
    return services;
}

void ResetFieldDialogServices()
{
    GetFieldDialogServices() = ProgramServices();
}

void FillComboLines(CUnicodeComboboxEx* combo, int textId)
{
    if (!combo)
        return;
    const std::string text = qx::appui::LoadText(textId);
    std::size_t start = 0;
    // "Day\nMonth\nYear" adds Day and Month only, so a catalogue text must end with a line feed
    // for its last item to appear. Items already in the combo are not cleared here.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        combo->AddTextUtf8(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
}

std::string IntText(int value)
{
    // The longest int, "-2147483648", takes 11 characters, so the conversion cannot run out of
    // room. to_chars writes no terminator, hence the string is cut at written.ptr.
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

QWidget* MakeFieldSpin(QWidget*)
{
    auto* spin = new QSpinBox;
    // The spin never holds the real number: resting at 0 between -1 and 1, it reports an arrow
    // press as a direction, which ConfigureFieldSpin turns into a step of the edit.
    spin->setRange(-1, 1);
    spin->setValue(0);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFocusPolicy(Qt::NoFocus);
    return spin;
}

// The limits are stored as properties of the spin and read at each press, so a later call changes
// them without a second connection. The buddy is captured as a plain pointer and must live as long
// as the spin; min must not exceed max.
void ConfigureFieldSpin(QSpinBox* spin, QLineEdit* buddy, int min, int max, int step)
{
    if (!spin || !buddy)
        return;
    spin->setProperty("qxMin", min);
    spin->setProperty("qxMax", max);
    spin->setProperty("qxStep", step);
    // A second connection would step the number twice for each press.
    if (spin->property("qxBound").toBool())
        return;
    spin->setProperty("qxBound", true);
    auto held = std::make_shared<QElapsedTimer>();
    auto last = std::make_shared<QElapsedTimer>();
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [spin, buddy, held, last](int direction) {
        if (direction == 0)
            return;
        {
            // Going back to 0 makes the next press a change again; the blocker keeps this reset
            // from calling the handler once more.
            const QSignalBlocker block(spin);
            spin->setValue(0);
        }
        // Presses closer than a held arrow repeats belong to one hold.
        if (!last->isValid() || last->elapsed() > 600)
            held->start();
        // Restarted at every press, while the other timer runs from the first press of the hold.
        // With repeats every 100 ms, the press after 1000 ms steps tenfold and the one after 2000
        // ms fiftyfold.
        last->start();
        const qint64 seconds = held->elapsed() / 1000;
        const int factor = seconds >= 2 ? 50 : seconds >= 1 ? 10 : 1;
        const int min = spin->property("qxMin").toInt(), max = spin->property("qxMax").toInt();
        const long long step = static_cast<long long>(spin->property("qxStep").toInt()) * factor * direction;
        // Stays 0 when the edit is empty or does not start with a number, so stepping then counts
        // from 0.
        int value = 0;
        const std::string text = buddy->text().toStdString();
        std::from_chars(text.data(), text.data() + text.size(), value);
        // The sum is formed in 64 bits and clamped before the cast: 95 with a step of 10 and a
        // maximum of 100 gives 100.
        const long long next = std::clamp<long long>(value + step, min, max);
        buddy->setText(QString::fromStdString(IntText(static_cast<int>(next))));
    });
}

std::string QuotedFieldName(std::string_view name)
{
    return "\"" + CGraphTemplateTextGenerator::DoubleQuotes(name) + "\"";
}

std::string PreviewFontStatement(const std::string& fontName, unsigned char systemFont)
{
    if (fontName.empty())
        return {};
    // Arial with a nonzero systemFont gives Font("Arial",1) and a line feed, so the field's
    // expression starts on its own line.
    return "Font(" + QuotedFieldName(fontName) + (systemFont ? ",1)\n" : ",0)\n");
}

bool PaintFieldPreview(CQuorvantixStatic& surface, const std::string& text, int serialStep)
{
    surface.RecreateMemoryDC();
    QImage* image = surface.GetMemoryDC();
    if (!image)
        return false;
    image->fill(Qt::white);
    bool drawn = true;
    {
        // The inner block ends the device context before the image is filled again or shown.
        qx::ui::DeviceContext dc(*image);
        const FieldDialogServices& services = GetFieldDialogServices();
        // Only persistence exceptions count as a text that does not build; others pass to the
        // caller.
        try {
            DrawTemplateToWindowDC(dc, text, services.database ? services.database() : nullptr,
                                   services.fontPool ? services.fontPool() : nullptr, serialStep);
        } catch (const PPersistent::Exception&) {
            drawn = false;
        }
    }
    if (!drawn)
        image->fill(Qt::white);  // a half-built text leaves nothing behind
    surface.update();
    return drawn;
}

CFieldDialogBase::CFieldDialogBase(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent,
                                   bool customColours)
    : CUnicodeDialog(dialogTemplate, parent, customColours)
{
    // Child controls without a cursor of their own inherit this one, which is why the name edit
    // and the buttons set theirs.
    setCursor(Qt::SizeAllCursor);
}

CFieldDialogBase::~CFieldDialogBase() = default;

void CFieldDialogBase::SetupNameEdit(int id, const std::string& name)
{
    m_nNameEdit = id;
    if (auto* edit = Item<CGraphEditCtrl>(id)) {
        edit->LimitText(kFieldNameLimit);
        edit->SetTextUtf8(name, false);
        edit->setCursor(Qt::IBeamCursor);
    }
}

std::string CFieldDialogBase::ReadNameEdit() const
{
    std::string name;
    if (const auto* edit = Item<CGraphEditCtrl>(m_nNameEdit))
        edit->GetTextUtf8(name, false);
    return name;
}

void CFieldDialogBase::ColourButtons(std::initializer_list<int> ids)
{
    for (const int id : ids) {
        if (auto* button = Item<CBackgroundButton>(id)) {
            button->SetBackgroundColor(kFieldButtonColour);
            button->setCursor(Qt::ArrowCursor);
        }
    }
}

bool CFieldDialogBase::CheckBarcodeContent(std::u16string_view text, bool secondLine, bool allowEmpty, int focusId,
                                           bool ownBox)
{
    if (!m_pBarcode)
        return true;
    int messageId = 0;
    // A result of 0 means accepted; otherwise messageId selects the refusal text built below.
    if (CGraphBarcodeComponent::CheckContent(*m_pBarcode, text, messageId, secondLine, allowEmpty) == 0)
        return true;
    // The character refused is named, not only that one is.
    const std::u16string message = CGraphBarcodeComponent::RefusalText(messageId, *m_pBarcode, text, secondLine);
    if (ownBox)
        qx::ui::MessageBoxes::Show(qx::platform::Utf16ToUtf8(message), "", qx::ui::MB_ICONINFORMATION);
    else
        UniMessageBox(message, qx::ui::MB_ICONINFORMATION);
    FocusItem(focusId);
    return false;
}

void CFieldDialogBase::Refuse(unsigned textId, int focusId)
{
    UniMessageBoxId(textId, qx::ui::MB_OK);
    FocusItem(focusId);
}

void CFieldDialogBase::SetTemplateFields(TemplateFieldLookup lookup, std::string ownName)
{
    m_FindField = std::move(lookup);
    m_strOwnName = std::move(ownName);
}

const PDynamic* CFieldDialogBase::FieldNamedElsewhere(const std::string& name) const
{
    // Keeping the field's own name is no conflict, so the lookup is not asked about it.
    if (!m_FindField || name.empty() || name == m_strOwnName)
        return nullptr;
    return m_FindField(name);
}

void CFieldDialogBase::RefuseNameOfOtherKind(const std::string& name)
{
    UniMessageBox(FormatText(kNameOfOtherKind, {name}), qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
    FocusItem(m_nNameEdit);
}

std::u16string CFieldDialogBase::FormatText(unsigned textId, std::initializer_list<std::string> values)
{
    std::string text = qx::appui::LoadText(textId);
    std::size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a "%s" inside a field name is not taken
        // for the next placeholder. Surplus values are ignored, and surplus placeholders stay in
        // the text.
        at += value.size();
    }
    return qx::platform::Utf8ToUtf16(text);
}

void CFieldDialogBase::FocusItem(int id)
{
    if (QWidget* control = GetDlgItem(id))
        control->setFocus();
}

void CFieldDialogBase::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // Done at each showing, after the base class has handled the event, so typing replaces the
    // whole name at once.
    if (auto* edit = Item<CGraphEditCtrl>(m_nNameEdit)) {
        edit->selectAll();
        edit->ensureCursorVisible();
        edit->setFocus();
    }
}

void CFieldDialogBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return CUnicodeDialog::mousePressEvent(event);
    m_bDragging = true;
    m_DragStart = event->position().toPoint();
    // With the mouse grabbed, moves and the release still arrive when the pointer leaves the
    // dialog.
    grabMouse();
}

void CFieldDialogBase::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return CUnicodeDialog::mouseMoveEvent(event);
    // Positions are relative to the dialog, which moves along, so the start point stays fixed:
    // grabbed at x 10 and now at x 15, the dialog shifts by 5 and the pointer is over x 10 again.
    move(pos() + event->position().toPoint() - m_DragStart);
}

void CFieldDialogBase::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag does not end it.
    if (!m_bDragging || event->button() != Qt::LeftButton)
        return CUnicodeDialog::mouseReleaseEvent(event);
    m_bDragging = false;
    releaseMouse();
}

}  // namespace qx::editcmds
