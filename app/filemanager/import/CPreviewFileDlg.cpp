/*
 * Extends the file dialog by a part below the file list that previews the chosen font or SVG
 * drawing. The panel holds the controls and passes their events to the dialog, where UpdatePreview
 * looks at the path and switches between three states in m_nState: 0 collapsed, 1 font, 2 drawing.
 * For a font, LoadFont imports it, shows it and lists the code ranges it has glyphs for. The
 * checked ranges go into the program's code table and its default file, so the choice made here
 * reaches beyond the dialog. The height of the dialog follows the state.
 */
#include "app/filemanager/import/CPreviewFileDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <charconv>
#include <functional>
#include <system_error>

#include "app/filemanager/import/FontDialogParts.h"
#include "app/filemanager/import/SvgPreview.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/shell/CStaticFont.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SvgFontImport.h"
#include "platform/sys/Utf16.h"
#include "uikit/FileChooser.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using qx::appui::DialogItem;
using qx::filemanager::RangeList;

namespace {

QWidget* MakePreviewCheck(QWidget*)
{
    return new QCheckBox;
}

QWidget* MakePreviewTabs(QWidget*)
{
    return new QTabWidget;
}

QWidget* MakeReadOnlyField(QWidget*)
{
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    return field;
}

// Disabled until LoadFont has a font to show a style for.
QWidget* MakeStyleList(QWidget*)
{
    auto* list = new QComboBox;
    list->setEnabled(false);
    return list;
}

QWidget* MakeFontPreview(QWidget*)
{
    return new CStaticFont;
}

QWidget* MakeDrawingPreview(QWidget*)
{
    return new CSvgPreview;
}

QWidget* MakeDrawingNote(QWidget*)
{
    auto* note = new QLabel;
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return note;
}

// 400 × 166 dialog units below the file list: the "Vorschau" row, then the preview part.
constexpr DialogItem kPreviewItems[] = {
    {CPreviewFileDlg::IDC_PREVIEW_ON, MakePreviewCheck, 4, 1, 120, 10, CPreviewFileDlg::IDC_PREVIEW_ON},
    {CPreviewFileDlg::IDC_TABS, MakePreviewTabs, 2, 13, 396, 152, 0},
    {CPreviewFileDlg::IDC_NAME_LABEL, qx::appui::kStatic, 10, 32, 40, 9, CPreviewFileDlg::IDC_NAME_LABEL},
    {CPreviewFileDlg::IDC_NAME, MakeReadOnlyField, 52, 30, 130, 12, 0},
    {CPreviewFileDlg::IDC_STYLES_LABEL, qx::appui::kStatic, 192, 32, 30, 9, CPreviewFileDlg::IDC_STYLES_LABEL},
    {CPreviewFileDlg::IDC_STYLES, MakeStyleList, 224, 30, 100, 12, 0},
    {CPreviewFileDlg::IDC_RANGES_LABEL, qx::appui::kStatic, 10, 48, 40, 9, CPreviewFileDlg::IDC_RANGES_LABEL},
    {CPreviewFileDlg::IDC_RANGES, qx::filemanager::MakeRangeList, 52, 46, 130, 12, 0},
    {CPreviewFileDlg::IDC_CCL, qx::appui::kCheckBox, 186, 47, 34, 10, CPreviewFileDlg::IDC_CCL},
    {CPreviewFileDlg::IDC_COUNT_LABEL, qx::appui::kStatic, 224, 48, 86, 9, CPreviewFileDlg::IDC_COUNT_LABEL},
    {CPreviewFileDlg::IDC_COUNT, MakeReadOnlyField, 312, 46, 50, 12, 0},
    {CPreviewFileDlg::IDC_GROUP, qx::appui::kGroupBox, 8, 62, 384, 98, CPreviewFileDlg::IDC_GROUP},
    {CPreviewFileDlg::IDC_SAMPLE_LABEL, qx::appui::kStatic, 14, 75, 76, 9, CPreviewFileDlg::IDC_SAMPLE_LABEL},
    {CPreviewFileDlg::IDC_SAMPLE, qx::appui::kEdit, 92, 73, 150, 12, 0},
    {CPreviewFileDlg::IDC_PREVIEW, MakeFontPreview, 14, 89, 372, 54, 0},
    {CPreviewFileDlg::IDC_SIZE_LABEL, qx::appui::kStatic, 14, 147, 372, 9, CPreviewFileDlg::IDC_SIZE_LABEL},
    {CPreviewFileDlg::IDC_DRAWING, MakeDrawingPreview, 8, 13, 384, 120, 0},
    {CPreviewFileDlg::IDC_DRAWING_NOTE, MakeDrawingNote, 8, 135, 384, 30, 0},
};
constexpr qx::appui::DialogTemplate kPreviewTemplate{CPreviewFileDlg::kTemplateId, 400, 166, kPreviewItems};

// The controls shown only with the preview.
constexpr int kPreviewControls[] = {
    CPreviewFileDlg::IDC_NAME_LABEL,  CPreviewFileDlg::IDC_NAME,         CPreviewFileDlg::IDC_STYLES_LABEL,
    CPreviewFileDlg::IDC_STYLES,      CPreviewFileDlg::IDC_RANGES_LABEL, CPreviewFileDlg::IDC_RANGES,
    CPreviewFileDlg::IDC_TABS,        CPreviewFileDlg::IDC_GROUP,        CPreviewFileDlg::IDC_SAMPLE,
    CPreviewFileDlg::IDC_PREVIEW,     CPreviewFileDlg::IDC_SIZE_LABEL,   CPreviewFileDlg::IDC_SAMPLE_LABEL,
    CPreviewFileDlg::IDC_COUNT_LABEL, CPreviewFileDlg::IDC_COUNT,        CPreviewFileDlg::IDC_CCL,
};

// The drawing's picture and note, shown instead of the font's controls.
constexpr int kDrawingControls[] = {CPreviewFileDlg::IDC_DRAWING, CPreviewFileDlg::IDC_DRAWING_NOTE};

// The length test keeps the start of the comparison inside the text. The casts matter because
// tolower is undefined for negative char values, which UTF-8 bytes can be. "A.TTF" ends with
// ".ttf" here.
bool EndsWithNoCase(const std::string& text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// In UTF-8 each byte of a non-ASCII character is 0x80 or higher, so testing single bytes is
// enough. UpdatePreview uses this to decide whether a font is read through a copy.
bool IsAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The longest 32-bit value, "-2147483648", takes 11 characters, so the buffer suffices and the
// error code of to_chars needs no check.
std::string Number(int value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

constexpr int kPreviewUnreadParts = 11399;  // "Nicht alles in der Zeichnung konnte gelesen werden. ..."

}  // namespace

// The preview part below the file list: the controls of template 11608, their events sent on.
class CPreviewFileDlg::Panel : public CUnicodeDialog {
public:
    // Connects the controls to the owner. The owner's m_pPanel is assigned only after this
    // constructor has returned, so handlers that can run early have to test it.
    explicit Panel(CPreviewFileDlg& owner) : CUnicodeDialog(kPreviewTemplate, nullptr, false), m_owner(owner)
    {
        // Makes the panel a plain child widget instead of a window of its own, so that it can sit
        // in the file dialog's layout.
        setWindowFlags(Qt::Widget);
        auto* ranges = Item<RangeList>(IDC_RANGES);
        // Closing the list refreshes the count but leaves the OK button alone; only a selection
        // change, passed on with true in OnControlNotify, also decides about OK.
        ranges->onCloseUp = [this] { m_owner.OnRangesChanged(false); };
        connect(Item<QCheckBox>(IDC_PREVIEW_ON), &QCheckBox::toggled, this, [this](bool) { m_owner.UpdatePreview(); });
        // Connected to clicked, not toggled: OnCclClicked unchecks the box itself when the file
        // choice is cancelled, and setChecked raises toggled only, so the handler is not entered
        // again.
        connect(Item<QCheckBox>(IDC_CCL), &QCheckBox::clicked, this, [this](bool) { m_owner.OnCclClicked(); });
        connect(Item<QLineEdit>(IDC_SAMPLE), &QLineEdit::textChanged, this,
                [this](const QString&) { m_owner.OnSampleChanged(); });
        for (const int id : {IDC_PREVIEW_ON, IDC_RANGES_LABEL, IDC_GROUP, IDC_SIZE_LABEL, IDC_SAMPLE_LABEL,
                             IDC_NAME_LABEL, IDC_COUNT_LABEL, IDC_STYLES_LABEL, IDC_CCL})
            SetDlgItemTextFromId(this, unsigned(id));
        // The sizes count from the top of the file list: a fixed height per state.
        setFixedHeight(Dlu(0, 0, 400, 166).height());
    }

protected:
    bool OnControlNotify(int id, int code) override
    {
        if (id == IDC_RANGES && code == qx::appui::CBN_SELCHANGE) {
            m_owner.OnRangesChanged(true);
            return true;
        }
        return CUnicodeDialog::OnControlNotify(id, code);
    }

private:
    CPreviewFileDlg& m_owner;
};

CPreviewFileDlg::CPreviewFileDlg(bool openFileDialog, std::string defaultExt, std::string fileName, unsigned flags,
                                 std::string filter, QWidget* parent)
    : CUnicodeFileDialog(openFileDialog, std::move(defaultExt), std::move(fileName), flags, filter, parent,
                         qx::platform::Utf8ToUtf16(filter))
{
    // The working directory belongs to the whole process, so it is noted here and set again by the
    // destructor. If it cannot be read, the path stays empty and the destructor leaves the
    // directory as it is.
    std::error_code error;
    m_startFolder = std::filesystem::current_path(error);
}

CPreviewFileDlg::~CPreviewFileDlg()
{
    m_pFont.reset();
    // The overload with an error code is used so that a folder that has vanished meanwhile raises
    // no exception in the destructor.
    std::error_code error;
    if (!m_startFolder.empty())
        std::filesystem::current_path(m_startFolder, error);
}

void CPreviewFileDlg::OnInitDone(QFileDialog& dialog)
{
    CUnicodeFileDialog::OnInitDone(dialog);
    auto* grid = dynamic_cast<QGridLayout*>(dialog.layout());
    // Measured before the panel is added: both target heights are this bare height plus the extra
    // for their state. Taken later, the panel would be counted twice.
    const int start = dialog.sizeHint().height();
    // Either way the panel becomes a child of the dialog: in a new grid row across all columns, or
    // directly when the layout is no grid.
    m_pPanel = new Panel(*this);
    if (grid)
        grid->addWidget(m_pPanel, grid->rowCount(), 0, 1, grid->columnCount());
    else
        m_pPanel->setParent(&dialog);
    m_nCollapsed = start + kCollapsedExtra;
    m_nExpanded = start + kExpandedExtra;
    m_strSample = "Test";
    // Setting the text raises textChanged and with it OnSampleChanged, which reads the text back
    // and redraws; m_pPanel must therefore be set by now.
    m_pPanel->SetDlgItemText(IDC_SAMPLE, m_strSample);
    if (auto* preview = m_pPanel->Item<CStaticFont>(IDC_PREVIEW))
        preview->m_fScale = 100.0f;
    m_nState = 1;  // so that the first collapse applies
    Collapse();
    m_nState = 0;
}

// The check box that switches the preview on is not in the list and so stays visible. The drawing
// controls are hidden in both cases, because only ShowDrawing shows them. Showing all font
// controls also brings back the style list, which LoadFont hides again where it does not apply, so
// this has to run before LoadFont.
void CPreviewFileDlg::ShowPreviewControls(bool show)
{
    for (const int id : kPreviewControls)
        if (QWidget* control = m_pPanel->GetDlgItem(id))
            control->setVisible(show);
    for (const int id : kDrawingControls)
        if (QWidget* control = m_pPanel->GetDlgItem(id))
            control->setVisible(false);
    m_pPanel->setFixedHeight(show ? kExpandedExtra : kCollapsedExtra);
}

// Switches to the drawing state and loads the picture. It leaves the state at 2, so that the next
// font makes UpdatePreview set up the font controls again.
void CPreviewFileDlg::ShowDrawing(const std::string& path)
{
    QFileDialog* dialog = GetDialog();
    if (!dialog)
        return;
    for (const int id : kPreviewControls)
        if (QWidget* control = m_pPanel->GetDlgItem(id))
            control->setVisible(false);
    for (const int id : kDrawingControls)
        if (QWidget* control = m_pPanel->GetDlgItem(id))
            control->setVisible(true);
    m_pPanel->setFixedHeight(kExpandedExtra);
    dialog->resize(dialog->width(), m_nExpanded);
    m_nState = 2;
    // The same drawing is not read again when further events arrive for it. UpdatePreview clears
    // m_strDrawing whenever it leaves the drawing state, so coming back to the same file loads it
    // anew.
    if (path == m_strDrawing)
        return;
    m_strDrawing = path;
    qx::ui::WaitCursor wait;
    auto* picture = m_pPanel->Item<CSvgPreview>(IDC_DRAWING);
    picture->Load(path);
    // What the import will not take, named before the user imports it.
    std::string note;
    if (picture->GetError() != 0)
        note = qx::appui::LoadText(picture->GetError());
    if (!picture->GetUnread().empty()) {
        std::string unread = picture->GetUnread();
        // The unread parts come one per line and are joined into running text: "a\nb" becomes "a;
        // b".
        for (std::size_t at = unread.find('\n'); at != std::string::npos; at = unread.find('\n', at))
            unread.replace(at, 1, "; ");
        note += (note.empty() ? "" : " ") + qx::appui::LoadText(kPreviewUnreadParts) + " " + unread;
    }
    m_pPanel->SetDlgItemText(IDC_DRAWING_NOTE, note);
}

// Does nothing in state 0, so callers must set m_nState to 0 after this call, not before it;
// otherwise the controls would stay on screen.
void CPreviewFileDlg::Collapse()
{
    QFileDialog* dialog = GetDialog();
    if (!dialog || !m_pPanel || m_nState == 0)
        return;
    ShowPreviewControls(false);
    // A widget is not resized below its minimum height, so the minimum is dropped before
    // shrinking.
    dialog->setMinimumHeight(0);
    dialog->resize(dialog->width(), m_nCollapsed);
}

// Only changes the layout; the caller sets m_nState, which FillRanges tests later.
void CPreviewFileDlg::Expand()
{
    QFileDialog* dialog = GetDialog();
    if (!dialog || !m_pPanel)
        return;
    ShowPreviewControls(true);
    dialog->resize(dialog->width(), m_nExpanded);
}

// Builds the path from the name field. With "a.ttf" "b.ttf" typed in quotes, the second quote is
// at index 6, so five characters from index 1 give a.ttf; without a closing quote the rest of the
// text is taken. A name starting with a slash is used as it is, others are put behind the current
// folder. An empty result means that nothing is chosen.
std::string CPreviewFileDlg::SelectedPath() const
{
    if (!GetDialog())
        return {};
    // The name field as the user left it: one name, or the first of several in quotes.
    std::string name = ReadNameField();
    if (!name.empty() && name.front() == '"') {
        const std::size_t end = name.find('"', 1);
        name = name.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    if (name.empty())
        return {};
    return name.front() == '/' ? name : ReadFolder() + "/" + name;
}

// The accepting button is either Open or Save, depending on the kind of dialog. If neither is
// found, nothing happens.
void CPreviewFileDlg::EnableOk(bool enable)
{
    QFileDialog* dialog = GetDialog();
    auto* box = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    QPushButton* ok = box ? box->button(QDialogButtonBox::Open) : nullptr;
    if (!ok && box)
        ok = box->button(QDialogButtonBox::Save);
    if (ok)
        ok->setEnabled(enable);
}

void CPreviewFileDlg::OnFileNameChange()
{
    CUnicodeFileDialog::OnFileNameChange();
    // Lifts a lock that OnRangesChanged may have set for the previous file when no range was
    // checked; the new name starts with OK available.
    EnableOk(true);
    UpdatePreview();
}

// Decides what the preview part shows. An unchecked box and a file that is neither font nor
// drawing both collapse it; a font or a drawing sets up its own controls. It runs on each change
// of the name and of the check box, so repeated calls for the same state must stay cheap.
void CPreviewFileDlg::UpdatePreview()
{
    if (!m_pPanel)
        return;
    if (!m_pPanel->Item<QCheckBox>(IDC_PREVIEW_ON)->isChecked()) {
        Collapse();
        m_nState = 0;
        m_strDrawing.clear();
        return;
    }
    // Shortcuts are symbolic links here: the file system resolves them.
    const std::string path = SelectedPath();
    std::error_code error;
    // While a name is being typed the path often leads to no file; the preview then stays as it is
    // instead of flickering shut.
    if (path.empty() || !std::filesystem::is_regular_file(path, error))
        return;
    // SVG fonts share the extension with SVG drawings, so the content test has to come before the
    // test for ".svg", or they would be shown as drawings.
    const bool fontFile = EndsWithNoCase(path, ".ttf") || EndsWithNoCase(path, ".otf") ||
                          EndsWithNoCase(path, ".pfb") || IsSvgFontFile(path);
    if (!fontFile && EndsWithNoCase(path, ".svg")) {
        ShowDrawing(path);
        return;
    }
    if (!fontFile) {
        Collapse();
        m_nState = 0;
        m_strDrawing.clear();
        return;
    }
    m_strDrawing.clear();
    // The tab and the layout are set up only on entering the font state; going from one font to
    // the next keeps them. The state is set before LoadFont, because FillRanges returns at once in
    // any other state.
    if (m_nState != 1) {
        auto* tabs = m_pPanel->Item<QTabWidget>(IDC_TABS);
        while (tabs->count() > 0)
            tabs->removeTab(0);
        tabs->addTab(new QWidget, QStringLiteral("Font"));
        Expand();
        m_nState = 1;
    }
    if (IsAscii(path)) {
        LoadFont(path);
        return;
    }
    // A path the font readers may not take: previewed from a copy of the dialog's own.
    if (!m_pFolder)
        m_pFolder = std::make_unique<qx::filemanager::PrivateTempFolder>(".preview");
    std::string copy;
    if (m_pFolder->Path().empty() || qx::filemanager::MakeTempCopyOfFile(path, m_pFolder->Path(), copy) != 0) {
        UniMessageBoxId(kUnknownError, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
        return;
    }
    LoadFont(copy);
}

// Imports the font, then fills in name, preview, styles, ranges and count from it. The path may be
// that of the temporary copy, and m_strPreviewed then names the copy as well, so later counts read
// the same file as the preview.
void CPreviewFileDlg::LoadFont(const std::string& path)
{
    qx::ui::WaitCursor wait;
    m_strSample = m_pPanel->GetDlgItemText(IDC_SAMPLE);
    m_pPanel->GetDlgItem(IDC_STYLES)->setEnabled(true);
    m_pPanel->GetDlgItem(IDC_RANGES)->setEnabled(true);
    std::string table;
    WriteDefaultCodeTable(table);
    m_pFont.reset();
    // Stays empty if the import fails, and OnRangesChanged then shows 0 without reading a file.
    m_strPreviewed.clear();
    m_pFont = ImportTrueTypeFont(path, qx::filemanager::FontDatabase(m_pFontDatabase));
    if (!m_pFont) {
        m_pPanel->SetDlgItemText(IDC_NAME, "???");
        m_pPanel->SetDlgItemText(IDC_COUNT, "???");
        return;
    }
    m_strPreviewed = path;
    m_pPanel->SetDlgItemText(IDC_NAME, GetFontFamilyName(path));
    RedrawPreview();
    auto* styles = m_pPanel->Item<QComboBox>(IDC_STYLES);
    styles->clear();
    // A style name is read for ".ttf" files only; for other fonts the list and its label are
    // hidden together.
    const bool trueType = EndsWithNoCase(path, ".ttf");
    if (trueType) {
        styles->addItem(QString::fromStdString(GetFontStyleName(path)));
        styles->setCurrentIndex(0);
    }
    styles->setVisible(trueType);
    m_pPanel->GetDlgItem(IDC_STYLES_LABEL)->setVisible(trueType);
    FillRanges(path);
    auto* ranges = m_pPanel->Item<RangeList>(IDC_RANGES);
    const int item = ranges->currentIndex();
    // The count at this point is that of the selected range alone, the first one after FillRanges;
    // without a range it is 0.
    const int count =
        item >= 0 && item < int(m_rangeIndex.size()) ? CountGlyphsInRange(path, m_rangeIndex[std::size_t(item)]) : 0;
    m_pPanel->SetDlgItemText(IDC_COUNT, Number(count));
}

// Lists only ranges with at least one glyph, so a row's position is not its range number;
// m_rangeIndex translates. With counts 5, 0, 3 there are two rows and m_rangeIndex holds 0 and 2.
// List and index must be changed together.
void CPreviewFileDlg::FillRanges(const std::string& path)
{
    if (m_nState != 1 || !m_pPanel->Item<QCheckBox>(IDC_PREVIEW_ON)->isChecked())
        return;
    auto* ranges = m_pPanel->Item<RangeList>(IDC_RANGES);
    ranges->clear();
    m_rangeIndex.clear();
    std::vector<std::int32_t> counts(qx::kCodeRangeCount, 0);
    const int handled =
        IsSvgFontFile(path) ? CountSvgGlyphsPerRange(path, counts.data()) : CountGlyphsPerRange(path, counts.data());
    // The limit keeps the loop within the counts array, whatever number of ranges the counting
    // function reports.
    for (int i = 0; i < std::min(handled, qx::kCodeRangeCount); ++i) {
        if (counts[std::size_t(i)] < 1)
            continue;
        ranges->addItem(QString::fromUtf8(qx::GetCodeRange(i)->name));
        m_rangeIndex.push_back(i);
    }
    // The first range found is checked, so a freshly loaded font starts with a selection that is
    // not empty.
    if (!m_rangeIndex.empty()) {
        ranges->SetCheck(0, 1);
        ranges->setCurrentIndex(0);
    }
    WriteCheckedRanges();
    // With a single range there is nothing to choose, so the list is locked.
    ranges->setEnabled(m_rangeIndex.size() > 1);
}

// Builds the whole code table anew from the checked rows and returns how many there are. The file
// and the table in memory are written together and replace the earlier selection completely,
// including one read from a file by OnCclClicked.
int CPreviewFileDlg::WriteCheckedRanges()
{
    auto* ranges = m_pPanel->Item<RangeList>(IDC_RANGES);
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    int checked = 0;
    for (std::size_t i = 0; i < m_rangeIndex.size(); ++i) {
        if (ranges->GetCheck(int(i)) == 0)
            continue;
        qx::SelectCodeRange(table.data(), m_rangeIndex[i]);
        ++checked;
    }
    const std::string path = qx::GetDefaultCodeTablePath();
    if (checked == 0) {
        std::string empty;
        CreateEmptyCodeTable(empty);
        ClearCodeTable();
    } else {
        WriteCodeArrayFile(table.data(), path);
        // The counts read the program's table: it holds the same selection.
        std::copy(table.begin(), table.end(), qx::GetCodeTable());
    }
    return checked;
}

// The selection is written before counting, because the count depends on the table. A negative
// count is shown as 0.
void CPreviewFileDlg::OnRangesChanged(bool selectionChange)
{
    if (!m_pPanel)
        return;
    const int checked = WriteCheckedRanges();
    const int count = m_strPreviewed.empty() ? 0 : CountImportableGlyphs(m_strPreviewed);
    m_pPanel->SetDlgItemText(IDC_COUNT, Number(std::max(count, 0)));
    // OK is locked while no range is checked, since there would be no glyph to import.
    if (selectionChange)
        EnableOk(checked > 0);
}

// Replaces the choice by ranges with a list of codes from a file. The range list is hidden while
// the box is checked; cancelling the file choice shows it again and unchecks the box, leaving the
// tables untouched.
void CPreviewFileDlg::OnCclClicked()
{
    auto* ccl = m_pPanel->Item<QCheckBox>(IDC_CCL);
    QWidget* ranges = m_pPanel->GetDlgItem(IDC_RANGES);
    if (!ccl->isChecked()) {
        ranges->setVisible(true);
        return;
    }
    ranges->setVisible(false);
    qx::ui::FileChooser chooser(true, "ccl", {}, kCclFilter, m_pPanel);
    if (chooser.DoModal() != 1) {
        ranges->setVisible(true);
        ccl->setChecked(false);
        return;
    }
    // Exactly the codes the chosen file lists, in the program's table and in "_system.ccl".
    std::string table;
    WriteDefaultCodeTable(table);
    ClearCodeTable();
    ReadCodeTableFileInto(chooser.GetPathName(), qx::GetCodeTable());
    WriteCodeTableFile(table);
}

void CPreviewFileDlg::OnSampleChanged()
{
    if (!m_pPanel)
        return;
    m_strSample = m_pPanel->GetDlgItemText(IDC_SAMPLE);
    RedrawPreview();
}

// The preview control borrows the font that m_pFont owns, so this must run after a new font has
// been loaded. Pointer and scale are set before the text, so that they are in place when SetText
// is called.
void CPreviewFileDlg::RedrawPreview()
{
    auto* preview = m_pPanel->Item<CStaticFont>(IDC_PREVIEW);
    preview->m_pFont = m_pFont.get();
    preview->m_fScale = 100.0f;
    preview->SetText(m_strSample);
}

// Appends ";0" to TrueType and OpenType names: "Arial.ttf" becomes "Arial.ttf;0", while ".pfb" and
// ".svg" names stay as they are. The result is therefore not always a plain file name; the preview
// uses SelectedPath instead.
std::string CPreviewFileDlg::GetFileName() const
{
    std::string name = CUnicodeFileDialog::GetFileName();
    if (EndsWithNoCase(name, ".ttf") || EndsWithNoCase(name, ".otf"))
        name += ";0";
    return name;
}
