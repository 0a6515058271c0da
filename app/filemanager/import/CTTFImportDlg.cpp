/*
 * Turns a choice of installed family, style and Unicode ranges into a built font, a code table
 * file and a character count. A family change refills the styles, then the ranges, then builds the
 * font and redraws the preview, each step using what the one before left. The code flags in
 * m_glyphs and the item-to-range map in m_rangeIndex feed both the count and the table file. The
 * chosen style sits in a process-wide string that OpenChosenFont reads, so it must be current
 * before a face is opened.
 */
#include "app/filemanager/import/CTTFImportDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <charconv>

#include "app/filemanager/import/FontDialogParts.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/shell/CStaticFont.h"
#include "app/ui/controls/CCheckComboBox.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/graphics/fonts/SystemFontBuild.h"
#include "core/graphics/fonts/TrueTypeGlyphs.h"
#include "core/persist/TextHelpers.h"
#include "platform/fonts/FontFamilies.h"
#include "platform/fonts/FontLibrary.h"
#include "platform/sys/Utf16.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using qx::appui::DialogItem;
using qx::filemanager::MakeRangeList;
using qx::filemanager::RangeList;

namespace {

constexpr std::size_t kTtfMaxFaceName = 32;

// One string for the whole process, created on first use. All instances of the page share it, so
// the text outlives the dialog, and a second page overwrites what the first one left.
std::string& StyleNameText()
{
    static std::string text;
    return text;
}

std::string& RangeText()
{
    static std::string text;
    return text;
}

QWidget* MakeTtfFamilyList(QWidget*)
{
    auto* list = new CUniComboBox;
    list->SetSorted(false);
    return list;
}

QWidget* MakeTtfSampleEdit(QWidget*)
{
    return new CGraphEditCtrl;
}

QWidget* MakeTtfPreview(QWidget*)
{
    auto* preview = new CStaticFont;
    preview->m_bQuestionMarkForMissing = true;
    return preview;
}

QWidget* MakeTtfCountField(QWidget*)
{
    auto* field = new QLineEdit;
    field->setReadOnly(true);
    return field;
}

// 260 × 200 dialog units: family and style, ranges and the count, the simulation group.
constexpr DialogItem kTtfItems[] = {
    {CTTFImportDlg::IDC_FAMILIES_LABEL, qx::appui::kStatic, 7, 7, 150, 9, CTTFImportDlg::IDC_FAMILIES_LABEL},
    {CTTFImportDlg::IDC_FAMILIES, MakeTtfFamilyList, 7, 18, 150, 13, 0},
    {CTTFImportDlg::IDC_STYLES_LABEL, qx::appui::kStatic, 165, 7, 88, 9, CTTFImportDlg::IDC_STYLES_LABEL},
    {CTTFImportDlg::IDC_STYLES, qx::appui::kComboBox, 165, 18, 88, 13, 0},
    {CTTFImportDlg::IDC_RANGES_LABEL, qx::appui::kStatic, 7, 38, 150, 9, CTTFImportDlg::IDC_RANGES_LABEL},
    {CTTFImportDlg::IDC_RANGES, MakeRangeList, 7, 49, 150, 13, 0},
    {CTTFImportDlg::IDC_COUNT_LABEL, qx::appui::kStatic, 165, 38, 88, 9, CTTFImportDlg::IDC_COUNT_LABEL},
    {CTTFImportDlg::IDC_COUNT, MakeTtfCountField, 165, 49, 88, 13, 0},
    {CTTFImportDlg::IDC_PREVIEW_GROUP, qx::appui::kGroupBox, 7, 70, 246, 124, CTTFImportDlg::IDC_PREVIEW_GROUP},
    {CTTFImportDlg::IDC_SAMPLE_LABEL, qx::appui::kStatic, 14, 84, 70, 9, CTTFImportDlg::IDC_SAMPLE_LABEL},
    {CTTFImportDlg::IDC_SAMPLE, MakeTtfSampleEdit, 86, 82, 160, 13, 0},
    {CTTFImportDlg::IDC_PREVIEW, MakeTtfPreview, 14, 100, 232, 74, 0},
    {CTTFImportDlg::IDC_SIZE, qx::appui::kStatic, 14, 180, 232, 9, CTTFImportDlg::IDC_SIZE},
};
constexpr qx::appui::DialogTemplate kTtfTemplate{CTTFImportDlg::kTemplateId, 260, 200, kTtfItems};

}  // namespace

const std::string& CTTFImportDlg::GetStyleName()
{
    return StyleNameText();
}

const std::string& CTTFImportDlg::GetRangeText()
{
    return RangeText();
}

// Both vectors get their full size here because later calls receive only their data() pointers and
// could not enlarge them. The library pointer is borrowed, not owned.
CTTFImportDlg::CTTFImportDlg(CDatabaseClient& database, QWidget* parent)
    : CUnicodeDialog(kTtfTemplate, parent, true),
      m_Database(database),
      m_pLibrary(&qx::FontLibrary::Shared()),
      m_glyphs(qx::kCodeTableSize, 0),
      m_rangeCounts(qx::kCodeRangeCount, 0)
{
    auto* families = Item<CUniComboBox>(IDC_FAMILIES);
    connect(families, &QComboBox::activated, this, [this](int) { OnFamilyChanged(); });
    auto* styles = Item<QComboBox>(IDC_STYLES);
    connect(styles, &QComboBox::activated, this, [this](int) { OnStyleChanged(); });
    auto* ranges = Item<RangeList>(IDC_RANGES);
    ranges->onCloseUp = [this] { OnRangeCloseUp(); };
    connect(ranges, &QComboBox::activated, this, [this](int) { OnRangeSelChange(); });
}

CTTFImportDlg::~CTTFImportDlg() = default;

bool CTTFImportDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    m_strSample = qx::appui::LoadTextW(kSampleText);
    auto* sample = Item<CGraphEditCtrl>(IDC_SAMPLE);
    // A rich edit control reports EN_CHANGE only when its event mask asks for it. The flag is
    // added to the existing mask so that other notifications stay on; without it typing would not
    // reach OnSampleChanged.
    sample->SetEventMask(sample->GetEventMask() | CRichEditCtrl::ENM_CHANGE);
    sample->SetTextW(m_strSample, false);
    for (const int id : {IDC_FAMILIES_LABEL, IDC_STYLES_LABEL, IDC_RANGES_LABEL, IDC_PREVIEW_GROUP, IDC_SIZE,
                         IDC_SAMPLE_LABEL, IDC_COUNT_LABEL})
        SetDlgItemTextFromId(this, unsigned(id));

    auto* families = Item<CUniComboBox>(IDC_FAMILIES);
    families->SetSorted(false);
    families->ResetContent();
    for (const std::u16string& family : qx::ListInstalledFontFamilies())
        families->AddText(qx::platform::Utf16ToUtf8(family));
    // Index -1 means no selection, which is what an empty family list needs; OpenChosenFont then
    // returns null.
    families->setCurrentIndex(families->count() > 0 ? 0 : -1);

    // The order matters: FillStyles sets the style name by which UpdateRanges opens the face, and
    // UpdateRanges fills the flags and checks the range that BuildFont writes to the table file.
    FillStyles();
    UpdateRanges();
    BuildFont();
    m_bPreviewOutdated = true;
    UpdatePreview();
    return true;
}

bool CTTFImportDlg::OnControlNotify(int id, int code)
{
    if (id == IDC_SAMPLE && code == qx::appui::EN_CHANGE) {
        OnSampleChanged();
        return true;
    }
    if (id == IDC_RANGES && code == qx::appui::CBN_SELCHANGE) {
        OnRangeSelChange();
        return true;
    }
    return CUnicodeDialog::OnControlNotify(id, code);
}

// Takes the family from the list but the style from the shared style text, not from the style box,
// so callers must update that text first. Returns null when no family is selected, its name is
// empty or no library is set.
qx::FontFace* CTTFImportDlg::OpenChosenFont()
{
    std::string family;
    auto* families = Item<CUniComboBox>(IDC_FAMILIES);
    if (families->GetItemText(family, families->currentIndex()) < 0 || family.empty() || !m_pLibrary)
        return nullptr;
    qx::FontStyle style;
    qx::ParseFontStyleName(StyleNameText(), style);
    return m_pLibrary->Open(family, style.weight, style.italic);
}

void CTTFImportDlg::FillStyles()
{
    auto* styles = Item<QComboBox>(IDC_STYLES);
    styles->clear();
    std::string family;
    auto* families = Item<CUniComboBox>(IDC_FAMILIES);
    families->GetItemText(family, families->currentIndex());
    const unsigned available = qx::GetFamilyStyles(family);
    // Bit i of the mask stands for name i. A mask of 5 (binary 101) lists names 0 and 2, so a
    // position in the box is not a style number; that is why the style is carried on by its text.
    for (int i = 0; i < 4; ++i)
        if ((available & (1u << i)) != 0)
            styles->addItem(QString::fromLatin1(qx::kFontStyleNames[i]));
    styles->setCurrentIndex(styles->count() > 0 ? 0 : -1);
    StyleNameText() = styles->currentText().toStdString();
}

// Reads which codes the chosen face has, lists the ranges with at least one of them and checks the
// first. It rebuilds the list from nothing, so earlier check marks are lost.
void CTTFImportDlg::UpdateRanges()
{
    qx::FontFace* face = OpenChosenFont();
    auto* ranges = Item<RangeList>(IDC_RANGES);
    ranges->clear();
    m_rangeIndex.clear();
    // A BIG5 face lists its characters by Unicode ranges like any other (platform/fonts).
    ranges->setEnabled(true);
    // A failed read must not leave the flags of the previous face behind, or its characters would
    // be listed and counted for this one.
    if (!qx::GetFaceGlyphTable(face, m_glyphs.data()))
        std::fill(m_glyphs.begin(), m_glyphs.end(), 0);
    qx::CountGlyphTablePerRange(m_glyphs.data(), m_rangeCounts.data());
    for (int i = 0; i < qx::kCodeRangeCount; ++i) {
        if (m_rangeCounts[i] <= 0)
            continue;
        // Item and index are added together, so list item n always means range m_rangeIndex[n]. If
        // only ranges 0, 2 and 5 have characters, the map is {0, 2, 5} and checking item 1 chooses
        // range 2.
        ranges->addItem(QString::fromUtf8(qx::GetCodeRange(i)->name));
        m_rangeIndex.push_back(i);
    }
    if (!m_rangeIndex.empty()) {
        ranges->SetCheck(0, 1);
        ranges->setCurrentIndex(0);
    }
    RangeText() = ranges->currentText().toStdString();
    std::string path;
    WriteDefaultCodeTable(path);
    if (!m_rangeIndex.empty())
        AddCodeRangeToCodeTable(path, m_rangeIndex.front());
    ShowCount();
}

// Translates check marks into range table indices through m_rangeIndex; list positions themselves
// would name the wrong ranges as soon as one range is skipped.
std::vector<int> CTTFImportDlg::CheckedRanges() const
{
    std::vector<int> checked;
    const auto* ranges = Item<RangeList>(IDC_RANGES);
    for (std::size_t i = 0; i < m_rangeIndex.size(); ++i)
        if (ranges->GetCheck(static_cast<int>(i)) != 0)
            checked.push_back(m_rangeIndex[i]);
    return checked;
}

int CTTFImportDlg::CountSelected() const
{
    // Without an output array the call just counts; WriteCodeTable passes the same flags and
    // ranges, so the number shown agrees with the codes written.
    return qx::SelectGlyphCodes(m_glyphs.data(), CheckedRanges());
}

int CTTFImportDlg::WriteCodeTable()
{
    std::vector<std::int32_t> chosen(qx::kCodeTableSize, 0);
    const int count = qx::SelectGlyphCodes(m_glyphs.data(), CheckedRanges(), chosen.data());
    WriteCodeArrayFile(chosen.data(), qx::GetDefaultCodeTablePath());
    return count;
}

void CTTFImportDlg::ShowCount()
{
    m_nSelected = CountSelected();
    // Sixteen characters hold any 32-bit int, at most 11 with its sign, so the conversion cannot
    // run out of room. No terminating zero is written, hence the string is made from both ends.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, m_nSelected).ptr;
    SetDlgItemText(IDC_COUNT, std::string(digits, end));
}

// Drops the old font first and stores the new one only after a complete build, so GetFont returns
// null after any failure. The preview keeps a plain pointer to the font, so callers must mark it
// outdated and call UpdatePreview afterwards.
void CTTFImportDlg::BuildFont()
{
    qx::ui::WaitCursor wait;
    m_pFont.reset();
    auto font = std::make_unique<CCFont>(qx::filemanager::FontDatabase(m_Database.GetDatabase()));
    qx::FontFace* face = OpenChosenFont();
    std::string family;
    auto* families = Item<CUniComboBox>(IDC_FAMILIES);
    families->GetItemText(family, families->currentIndex());
    // Cut to 32 UTF-16 units: a name of 40 units keeps its first 32, a shorter one stays whole. It
    // is set before the face is checked, so it follows the list even when no font can be built.
    m_strFaceName = qx::platform::Utf8ToUtf16(family).substr(0, kTtfMaxFaceName);
    StyleNameText() = Item<QComboBox>(IDC_STYLES)->currentText().toStdString();
    RangeText() = Item<RangeList>(IDC_RANGES)->currentText().toStdString();
    qx::FontMetrics metrics;
    if (!face || !face->GetMetrics(metrics))
        return;
    // The table goes to the file and is read back, so the font is built from the same codes that
    // the import will find there.
    WriteCodeTable();
    std::vector<std::int32_t> codes(qx::kCodeTableSize, 0);
    ReadCodeTableFileInto(qx::GetDefaultCodeTablePath(), codes.data());
    if (qx::BuildFontFromFace(face, codes.data(), 255, *font) != qx::FontBuild::Built) {
        UniMessageBoxId(kLoadProblem, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
        return;
    }
    font->UpdateCellWidth();
    m_pFont = std::move(font);
}

void CTTFImportDlg::OnFamilyChanged()
{
    std::fill(m_glyphs.begin(), m_glyphs.end(), 0);
    FillStyles();
    UpdateRanges();
    BuildFont();
    // UpdatePreview returns at once unless this is set, and the preview would then keep pointing
    // to the font BuildFont has just destroyed.
    m_bPreviewOutdated = true;
    UpdatePreview();
}

void CTTFImportDlg::OnStyleChanged()
{
    StyleNameText() = Item<QComboBox>(IDC_STYLES)->currentText().toStdString();
    BuildFont();
    m_bPreviewOutdated = true;
    UpdateRanges();
    UpdatePreview();
}

void CTTFImportDlg::OnRangeSelChange()
{
    RangeText() = Item<RangeList>(IDC_RANGES)->currentText().toStdString();
    // ShowCount refreshes m_nSelected, which the OK decision below depends on; with no range
    // checked it is 0 and OK is disabled.
    ShowCount();
    update();
    // The callback is optional, and calling an empty std::function would throw.
    if (onEnableOk)
        onEnableOk(m_nSelected > 0);
}

// The table file is rewritten once the list closes, not at each change of a check mark. The font
// is not rebuilt here.
void CTTFImportDlg::OnRangeCloseUp()
{
    ShowCount();
    WriteCodeTable();
    update();
}

void CTTFImportDlg::OnSampleChanged()
{
    Item<CGraphEditCtrl>(IDC_SAMPLE)->GetTextW(m_strSample, false);
    m_bPreviewOutdated = true;
    UpdatePreview();
}

void CTTFImportDlg::UpdatePreview()
{
    if (!m_bPreviewOutdated)
        return;
    auto* preview = Item<CStaticFont>(IDC_PREVIEW);
    preview->m_pFont = m_pFont.get();
    preview->m_fScale = 10.0f;
    preview->SetText(qx::platform::Utf16ToUtf8(m_strSample));
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    std::string size = qx::appui::LoadText(kSizeText);
    // The flag is cleared only when a font gave a measurable rectangle; otherwise it stays set and
    // the next call tries again. A width of 125000 units divided by 10000 gives 12.5 mm.
    if (m_pFont && preview->GetFittedRect(left, bottom, right, top)) {
        // Model units of a tenth of a micrometre.
        size += qx::filemanager::FormatSize((right - left) / 10000.0) + "mm x " +
                qx::filemanager::FormatSize((top - bottom) / 10000.0) + "mm";
        m_bPreviewOutdated = false;
    } else {
        size += "0.0mm x 0.0mm";
    }
    SetDlgItemText(IDC_SIZE, size);
}

std::string CTTFImportDlg::GetSizeText() const
{
    return GetDlgItemText(IDC_SIZE);
}
