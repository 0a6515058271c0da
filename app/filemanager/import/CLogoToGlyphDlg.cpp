/*
 * Runs the dialog that asks which font and which character a logo is to be stored under, and with
 * what margins. Opening it fills the font list from the client's local database; the two radio
 * buttons then decide whether the list or the name field is active, and OK takes the font name
 * from the active one. OK copies the controls into the members, checks them and closes the dialog
 * only when no check fails and each question is answered with yes. The caller fetches the result
 * with GetResult afterwards; no font is changed here.
 */
#include "app/filemanager/import/CLogoToGlyphDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <set>

#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/Utf16.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;

namespace {

// Counted in UTF-16 units, not in UTF-8 bytes: a name of 29 units passes and one of 30 is refused,
// however many bytes its umlauts take.
constexpr std::size_t kLongestFontName = 29;

QWidget* MakeGlyphFontList(QWidget*)
{
    auto* list = new CUniComboBox;
    list->SetSorted(false);
    return list;
}

// The control's own range check is off because FirstBadNumber checks the ranges on OK, where the
// focus can be put on the wrong field.
QWidget* MakeGlyphNumber(QWidget*)
{
    auto* edit = new CNumEdit;
    edit->SetNumberType(1);
    edit->SetDecimals(2);
    edit->EnableRangeCheck(false);
    return edit;
}

QWidget* MakeGlyphPercent(QWidget*)
{
    auto* label = new QLabel(QStringLiteral("%"));
    return label;
}

// Negative, so that they cannot collide with the template's positive ids, among them 1 and 2 of
// the buttons.
constexpr int kPercentLeft = -1, kPercentRight = -2, kPercentBaseline = -3;

// 220 × 142 dialog units: the font (existing or new), the character, the three numbers.
constexpr DialogItem kGlyphItems[] = {
    {CLogoToGlyphDlg::IDC_USE_EXISTING, qx::appui::kRadioButton, 7, 8, 10, 10, 0},
    {CLogoToGlyphDlg::IDC_EXISTING_LABEL, qx::appui::kStatic, 19, 9, 100, 9, CLogoToGlyphDlg::IDC_EXISTING_LABEL},
    {CLogoToGlyphDlg::IDC_FONTS, MakeGlyphFontList, 121, 7, 92, 13, 0},
    {CLogoToGlyphDlg::IDC_USE_NEW, qx::appui::kRadioButton, 7, 26, 10, 10, 0},
    {CLogoToGlyphDlg::IDC_NEW_LABEL, qx::appui::kStatic, 19, 27, 100, 9, CLogoToGlyphDlg::IDC_NEW_LABEL},
    {CLogoToGlyphDlg::IDC_NEW_FONT, qx::appui::kEdit, 121, 25, 92, 13, 0},
    {CLogoToGlyphDlg::IDC_CHARACTER_LABEL, qx::appui::kStatic, 7, 48, 112, 9, CLogoToGlyphDlg::IDC_CHARACTER_LABEL},
    {CLogoToGlyphDlg::IDC_CHARACTER, qx::appui::kEdit, 121, 46, 30, 13, 0},
    {CLogoToGlyphDlg::IDC_LEFT_LABEL, qx::appui::kStatic, 7, 66, 112, 9, CLogoToGlyphDlg::IDC_LEFT_LABEL},
    {CLogoToGlyphDlg::IDC_LEFT, MakeGlyphNumber, 121, 64, 44, 13, 0},
    {kPercentLeft, MakeGlyphPercent, 168, 66, 12, 9, 0},
    {CLogoToGlyphDlg::IDC_RIGHT_LABEL, qx::appui::kStatic, 7, 84, 112, 9, CLogoToGlyphDlg::IDC_RIGHT_LABEL},
    {CLogoToGlyphDlg::IDC_RIGHT, MakeGlyphNumber, 121, 82, 44, 13, 0},
    {kPercentRight, MakeGlyphPercent, 168, 84, 12, 9, 0},
    {CLogoToGlyphDlg::IDC_BASELINE_LABEL, qx::appui::kStatic, 7, 102, 112, 9, CLogoToGlyphDlg::IDC_BASELINE_LABEL},
    {CLogoToGlyphDlg::IDC_BASELINE, MakeGlyphNumber, 121, 100, 44, 13, 0},
    {kPercentBaseline, MakeGlyphPercent, 168, 102, 12, 9, 0},
    {1, qx::appui::kPushButton, 109, 121, 50, 14, 1},
    {2, qx::appui::kPushButton, 163, 121, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kGlyphTemplate{CLogoToGlyphDlg::kTemplateId, 220, 142, kGlyphItems};

}  // namespace

CLogoToGlyphDlg::CLogoToGlyphDlg(CDatabaseClient& database, QWidget* parent)
    : CUnicodeDialog(kGlyphTemplate, parent, true), m_Database(database)
{
    auto* character = Item<QLineEdit>(IDC_CHARACTER);
    connect(character, &QLineEdit::textChanged, this, [this](const QString&) { OnCharacterChanged(); });
}

CLogoToGlyphDlg::~CLogoToGlyphDlg() = default;

bool CLogoToGlyphDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    for (const int id : {IDC_EXISTING_LABEL, IDC_NEW_LABEL, IDC_CHARACTER_LABEL, IDC_LEFT_LABEL, IDC_RIGHT_LABEL,
                         IDC_BASELINE_LABEL, 1, 2})
        SetDlgItemTextFromId(this, unsigned(id));
    auto* fonts = Item<CUniComboBox>(IDC_FONTS);
    fonts->ResetContent();
    if (CPerDatabase* local = m_Database.GetDatabase()) {
        if (const CDbMap* map = local->GetCategory("Font")) {
            // The type test comes before the insertion, so only names that lead to a CCFont are
            // remembered and offered, each of them once.
            std::set<std::string> seen;
            for (const std::string& name : map->GetKeys())
                if (dynamic_cast<CCFont*>(local->GetEntry("Font", name.c_str())) && seen.insert(name).second)
                    fonts->AddText(name);
        }
    }
    // Without a font nothing is selected, and OnOK then ends up with an empty name.
    fonts->setCurrentIndex(fonts->count() > 0 ? 0 : -1);
    // Zero lies within all three ranges, so fields left untouched pass FirstBadNumber.
    for (const int id : {IDC_LEFT, IDC_RIGHT, IDC_BASELINE})
        Item<CNumEdit>(id)->SetText("0.0");
    Item<QRadioButton>(IDC_USE_EXISTING)->setChecked(true);
    UseNewFont(false);
    return true;
}

bool CLogoToGlyphDlg::OnCommand(int id)
{
    if (id == IDC_USE_EXISTING || id == IDC_USE_NEW) {
        UseNewFont(id == IDC_USE_NEW);
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

// Keeps the radio buttons and the two inputs in step. OnOK reads the choice from the enabled state
// of the name field, so that state is more than appearance: changing it elsewhere changes which
// name is taken.
void CLogoToGlyphDlg::UseNewFont(bool on)
{
    Item<QRadioButton>(on ? IDC_USE_NEW : IDC_USE_EXISTING)->setChecked(true);
    GetDlgItem(IDC_FONTS)->setEnabled(!on);
    GetDlgItem(IDC_NEW_FONT)->setEnabled(on);
}

// Cuts the input to its first character: "AB" becomes "A". setText raises textChanged and so
// enters this method again; the second run finds nothing left to cut, which ends the recursion.
void CLogoToGlyphDlg::OnCharacterChanged()
{
    auto* edit = Item<QLineEdit>(IDC_CHARACTER);
    const QString text = edit->text();
    if (text.size() > 1) {
        // One character: a pair of surrogates stays whole.
        const int keep = text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate() ? 2 : 1;
        if (text.size() > keep)
            edit->setText(text.left(keep));
    }
}

// Reads the fields in the order left, right, baseline and stores each value as soon as it passes.
// With 12.5 on the left and 120 on the right, m_fLeft becomes 12.5, IDC_RIGHT is returned and the
// baseline is not read. The limits themselves are allowed.
int CLogoToGlyphDlg::FirstBadNumber()
{
    struct Field {
        int id;
        float low, high;
        float* value;
    };
    for (const Field& field : {Field{IDC_LEFT, 0.0f, 100.0f, &m_fLeft}, Field{IDC_RIGHT, 0.0f, 100.0f, &m_fRight},
                               Field{IDC_BASELINE, -100.0f, 100.0f, &m_fBaseline}}) {
        float value = 0.0f;
        bool ok = false;
        Item<CNumEdit>(field.id)->GetValue(value, ok);
        // The comparison is written as a negated "inside the range" so that NaN, for which both
        // comparisons are false, is refused too.
        if (!ok || !(value >= field.low && value <= field.high))
            return field.id;
        *field.value = value;
    }
    return 0;
}

void CLogoToGlyphDlg::SelectNewFontName()
{
    auto* edit = Item<QLineEdit>(IDC_NEW_FONT);
    edit->selectAll();
    edit->setFocus();
}

// Each early return leaves the dialog open for a correction. The members are written before the
// checks, so after a refused OK they hold the refused input; they count only once EndDialog was
// reached.
void CLogoToGlyphDlg::OnOK()
{
    if (const int bad = FirstBadNumber()) {
        GetDlgItem(bad)->setFocus();
        return;
    }
    const bool newFont = GetDlgItem(IDC_NEW_FONT)->isEnabled();
    if (newFont) {
        m_strFontName = Item<QLineEdit>(IDC_NEW_FONT)->text().toStdString();
    } else {
        auto* fonts = Item<CUniComboBox>(IDC_FONTS);
        // Cleared first, so that a name from an earlier, refused OK cannot remain when nothing is
        // selected.
        m_strFontName.clear();
        fonts->GetItemText(m_strFontName, fonts->currentIndex());
    }
    m_strCharacter = Item<QLineEdit>(IDC_CHARACTER)->text().toStdU16String();

    if (m_strCharacter.empty()) {
        UniMessageBoxId(kEmptyCharacter, qx::ui::MB_OK | qx::ui::MB_ICONWARNING);
        GetDlgItem(IDC_CHARACTER)->setFocus();
        return;
    }
    if (m_strFontName.empty()) {
        UniMessageBoxId(kEmptyFontName, qx::ui::MB_OK | qx::ui::MB_ICONWARNING);
        GetDlgItem(IDC_NEW_FONT)->setFocus();
        return;
    }
    if (qx::platform::Utf8ToUtf16(m_strFontName).size() > kLongestFontName) {
        UniMessageBoxId(kNameTooLong, qx::ui::MB_OK | qx::ui::MB_ICONHAND);
        SelectNewFontName();
        return;
    }
    if (HasInvalidFileNameChar(m_strFontName)) {
        UniMessageBoxId(kInvalidName, qx::ui::MB_OK | qx::ui::MB_ICONHAND);
        SelectNewFontName();
        return;
    }
    // A name typed as new may already exist, which needs a first question; a font chosen from the
    // list skips it. The second question applies to both when the character is already taken.
    // front() is valid because an empty character was refused above.
    if (CCFont* font = m_strFontName.empty() ? nullptr : m_Database.FindFont(m_strFontName)) {
        if (newFont && UniMessageBoxId(kFontExists, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
            return;
        if (font->GetElement(m_strCharacter.front()) != nullptr &&
            UniMessageBoxId(kCharacterExists, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
            return;
    }
    EndDialog(qx::ui::IDOK);
}

// Hands out the members as the last OK left them. substr(0, 1) also works on an empty string and
// then gives an empty one.
void CLogoToGlyphDlg::GetResult(std::string& fontName, std::u16string& character, float& left, float& right,
                                float& baseline) const
{
    fontName = m_strFontName;
    character = m_strCharacter.substr(0, 1);
    left = m_fLeft;
    right = m_fRight;
    baseline = m_fBaseline;
}
