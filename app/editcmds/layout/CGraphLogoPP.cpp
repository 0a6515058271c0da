/*
 * Runs the property bar page for a selected logo: position, size, rotation, mirroring,
 * proportions, index level, layer, logo name and fill. The host supplies component, model and
 * controller; RefreshPage and UpdateSelection pass them to SetTarget and then call Load, which
 * copies the logo's state into the controls. In the other direction, handlers read the controls
 * and send commands through the controller or the model, then show the geometry again from the
 * logo. Geometry is held in internal units, 10000 to the millimetre, while the fields convert by
 * their display scale. m_bLoading keeps Load from being mistaken for user input.
 */
#include "app/editcmds/layout/CGraphLogoPP.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/components/CGraphLogoComponent.h"
#include "app/editcmds/CGraphFillParameterBaseDlg.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/editcmds/PageControls.h"
#include "app/editcmds/layout/CGraphLogoMoreDlg.h"
#include "app/editcmds/layout/LayoutBitmaps.h"
#include "app/editcmds/layout/LayoutServices.h"
#include "app/editcmds/layout/LogoPageRules.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayerList.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "core/orders/COrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Property.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::editcmds::CBitmapButton;

namespace {

QWidget* MakePageSpin(QWidget*)
{
    auto* spin = new QSpinBox;
    // The spin holds no quantity, only the direction of a click: it rests at 0, goes to 1 or -1,
    // and is put back to 0 by the handler in the constructor.
    spin->setRange(-1, 1);
    spin->setValue(0);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spin->setFixedWidth(16);
    return spin;
}
QWidget* MakeLogoCombo(QWidget*)
{
    auto* combo = new CUniComboBox;
    // Sorting means a row number says nothing about the database's order, so the page selects
    // logos by text and not by index.
    combo->SetSorted(true);
    return combo;
}
QWidget* MakePageButton(QWidget* dialog) { return new CBitmapButton(dialog); }

using LP = CGraphLogoPP;
constexpr DialogItem kLogoPageItems[] = {
    {LP::IDC_X_LABEL, qx::appui::kStatic, 2, 4, 8, 9, LP::IDC_X_LABEL},
    {LP::IDC_X, qx::appui::MakeControl<CNumEdit>, 10, 2, 42, 13, 0},
    {LP::IDC_X_SPIN, MakePageSpin, 52, 2, 9, 13, 0},
    {LP::IDC_Y_LABEL, qx::appui::kStatic, 2, 20, 8, 9, LP::IDC_Y_LABEL},
    {LP::IDC_Y, qx::appui::MakeControl<CNumEdit>, 10, 18, 42, 13, 0},
    {LP::IDC_Y_SPIN, MakePageSpin, 52, 18, 9, 13, 0},
    {LP::IDC_WIDTH_LABEL, qx::appui::kStatic, 65, 4, 8, 9, LP::IDC_WIDTH_LABEL},
    {LP::IDC_WIDTH, qx::appui::MakeControl<CNumEdit>, 73, 2, 42, 13, 0},
    {LP::IDC_WIDTH_SPIN, MakePageSpin, 115, 2, 9, 13, 0},
    {LP::IDC_HEIGHT_LABEL, qx::appui::kStatic, 65, 20, 8, 9, LP::IDC_HEIGHT_LABEL},
    {LP::IDC_HEIGHT, qx::appui::MakeControl<CNumEdit>, 73, 18, 42, 13, 0},
    {LP::IDC_HEIGHT_SPIN, MakePageSpin, 115, 18, 9, 13, 0},
    {LP::IDC_ROTATION, qx::appui::MakeControl<CNumEdit>, 128, 2, 30, 13, 0},
    {LP::IDC_ROTATION_SPIN, MakePageSpin, 158, 2, 9, 13, 0},
    {LP::IDC_TURN_PLUS, MakePageButton, 128, 18, 19, 14, 0},
    {LP::IDC_TURN_MINUS, MakePageButton, 148, 18, 19, 14, 0},
    {LP::IDC_MIRROR_Y, MakePageButton, 171, 2, 19, 14, 0},
    {LP::IDC_MIRROR_X, MakePageButton, 171, 18, 19, 14, 0},
    {LP::IDC_KEEP, qx::appui::kCheckBox, 194, 4, 10, 10, 0},
    {LP::IDC_KEEP_PICTURE, qx::appui::kStatic, 194, 18, 14, 14, 0},
    {LP::IDC_LOGO_LABEL, qx::appui::kStatic, 212, 4, 40, 9, LP::IDC_LOGO_LABEL},
    {LP::IDC_LOGO, MakeLogoCombo, 254, 2, 122, 13, 0},
    {LP::IDC_INDEX_LABEL, qx::appui::kStatic, 212, 20, 40, 9, LP::IDC_INDEX_LABEL},
    {LP::IDC_INDEX, qx::appui::kComboBox, 254, 18, 26, 13, 0},
    {LP::IDC_LAYER_LABEL, qx::appui::kStatic, 283, 20, 22, 9, LP::IDC_LAYER_LABEL},
    {LP::IDC_LAYER, qx::appui::MakeControl<CUniComboBox>, 305, 18, 71, 13, 0},
    {LP::IDC_FILL, qx::appui::MakeControl<CBackgroundButton>, 380, 9, 50, 15, LP::IDC_FILL},
    {LP::IDC_CLOSE, MakePageButton, 436, 2, 12, 12, 0},
};
constexpr qx::appui::DialogTemplate kLogoPageTemplate{0, 451, 34, kLogoPageItems, "MS Shell Dlg", 8};

// Limits in millimetres. 600 bounds the size and also the position in both directions, which is
// 6000000 internal units; 0.01 is the smallest side, 100 internal units.
constexpr float kLimit = 600.0f;
constexpr float kMinimum = 0.01f;

}  // namespace

CGraphLogoPP::CGraphLogoPP(QWidget* parent) : CUnicodeDialog(kLogoPageTemplate, parent, true)
{
    qx::editcmds::EnsureLayoutBitmaps();
    // The base is a dialog, which Qt would open as a window of its own; the plain widget flag lets
    // it sit inside the property bar.
    setWindowFlags(Qt::Widget);
    // The view finds the page's fields for its live values by this name.
    setObjectName(QStringLiteral("CGraphLogoPP"));
    // A page of the property bar never locks the editor, shown yet or not.
    SetEditorLock(false);
    m_fMinSize = kMinimum;
    m_fMaxSize = kLimit;
    for (int id : {IDC_X, IDC_Y, IDC_WIDTH, IDC_HEIGHT, IDC_ROTATION})
        if (CNumEdit* field = Field(id))
            QObject::connect(field, &QLineEdit::editingFinished, this, [this, id] {
                // Load rewrites the fields, and an editingFinished raised meanwhile must not be
                // sent back to the logo as a change.
                if (m_bLoading)
                    return;
                if (id == IDC_X || id == IDC_Y)
                    OnApplyPosition();
                else if (id == IDC_ROTATION)
                    OnApplyRotation();
                else
                    OnApplySize();
            });
    // The spins step their field by one click and apply it. The bindings are captured by
    // init-capture: clang before 16 cannot capture a structured binding by name.
    const std::pair<int, int> spins[] = {{IDC_X_SPIN, IDC_X}, {IDC_Y_SPIN, IDC_Y}, {IDC_WIDTH_SPIN, IDC_WIDTH},
                                         {IDC_HEIGHT_SPIN, IDC_HEIGHT}, {IDC_ROTATION_SPIN, IDC_ROTATION}};
    for (const auto& [spinId, fieldId] : spins)
        if (auto* spin = Item<QSpinBox>(spinId))
            QObject::connect(spin, &QSpinBox::valueChanged, this, [this, spin, spinId = spinId, fieldId = fieldId](int value) {
                // Zero is the resting position and stands for no click.
                if (value == 0)
                    return;
                CNumEdit* field = Field(fieldId);
                if (field != nullptr) {
                    const int delta = value > 0 ? 1 : -1;
                    if (spinId == IDC_ROTATION_SPIN)
                        OnRotationSpin(delta, *field);
                    else if (spinId == IDC_WIDTH_SPIN || spinId == IDC_HEIGHT_SPIN)
                        OnSizeSpin(delta, *field);
                    else
                        OnPositionSpin(delta, *field);
                    // The step above works on the field alone. Applying it here takes the same
                    // path as typed input, with the same checks and limits.
                    if (fieldId == IDC_X || fieldId == IDC_Y)
                        OnApplyPosition();
                    else if (fieldId == IDC_ROTATION)
                        OnApplyRotation();
                    else
                        OnApplySize();
                }
                // Without the reset the spin would stay at its end value 1, and a second click
                // upwards would change nothing. The blocker keeps the reset from raising
                // valueChanged again.
                const QSignalBlocker block(spin);
                spin->setValue(0);
            });
    if (auto* logos = Item<CUniComboBox>(IDC_LOGO))
        QObject::connect(logos, &QComboBox::activated, this, [this] { OnNewLogo(); });
    if (auto* index = Item<QComboBox>(IDC_INDEX))
        QObject::connect(index, &QComboBox::activated, this, [this] { Save(); });
    if (auto* layer = Item<CUniComboBox>(IDC_LAYER))
        QObject::connect(layer, &QComboBox::activated, this, [this] { OnLayer(); });
    if (auto* keep = Item<QCheckBox>(IDC_KEEP))
        QObject::connect(keep, &QCheckBox::toggled, this, [this] { OnKeepProportions(); });
}

CGraphLogoPP::~CGraphLogoPP() = default;

CNumEdit* CGraphLogoPP::Field(int id) const { return Item<CNumEdit>(id); }

void CGraphLogoPP::SetHost(IPropertyHost* host)
{
    // The host is borrowed and may be null; the page then has no host window to hide, and
    // RefreshPage does nothing.
    m_pHost = host;
    SetHostWindow(host != nullptr ? host->GetWindow() : nullptr);
}

void CGraphLogoPP::RefreshPage()
{
    if (m_pHost == nullptr)
        return;
    // A selected component that is not a logo becomes a null target. Load then refreshes the lists
    // but leaves the geometry fields alone, and the handlers that change the logo return early.
    SetTarget(dynamic_cast<CGraphLogoComponent*>(m_pHost->GetComponent()), m_pHost->GetModel(),
              m_pHost->GetController());
    Load();
}

void CGraphLogoPP::UpdateSelection()
{
    // Unlike RefreshPage, this goes on without a host and reloads the target set earlier through
    // SetTarget.
    if (m_pHost != nullptr)
        SetTarget(dynamic_cast<CGraphLogoComponent*>(m_pHost->GetComponent()), m_pHost->GetModel(),
                  m_pHost->GetController());
    OnUpdateSelection();
}

// Reading the flag also clears it, so one request from the host suppresses exactly one apply.
// OnApplyPosition and OnApplySize test it first, which uses it up even when there is no logo.
bool CGraphLogoPP::TakeSkipFlag()
{
    if (m_pHost == nullptr || m_pHost->GetSkipNextApply() == 0)
        return false;
    m_pHost->SetSkipNextApply(0);
    return true;
}

void CGraphLogoPP::SetTarget(CGraphLogoComponent* logo, CGraphModel* model, CGraphController* controller)
{
    // Borrowed pointers, replaced at each selection change. No values are copied here, so Load has
    // to follow before the controls match the new logo.
    m_pLogo = logo;
    m_pModel = model;
    m_pController = controller;
}

bool CGraphLogoPP::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    for (unsigned id : {14628u, 14629u, 14632u, 14634u, 14637u, 14639u, 15306u})
        SetDlgItemTextFromId(this, id);
    if (QWidget* close = GetDlgItem(IDC_CLOSE)) {
        // The static_cast depends on the template creating IDC_CLOSE through MakePageButton; the
        // two must change together.
        static_cast<CBitmapButton*>(close)->LoadBitmaps(17317);
        close->hide();
    }
    const std::pair<int, int> images[] = {
        {IDC_MIRROR_Y, 17311}, {IDC_MIRROR_X, 17489}, {IDC_TURN_PLUS, 17568}, {IDC_TURN_MINUS, 17569}};
    for (const auto& [id, bitmap] : images)
        if (auto* button = Item<CBitmapButton>(id))
            button->LoadBitmaps(bitmap);
    if (auto* fill = Item<CBackgroundButton>(IDC_FILL))
        fill->SetBackgroundColor(0xE3E3E3);
    // Scale and decimals must be set before Load writes values, since SetScaledValue converts by
    // them.
    SetPrecision();
    for (int id : {IDC_X, IDC_Y})
        if (CNumEdit* field = Field(id)) {
            field->setMaxLength(10);
            // The field may be left empty while typing; FieldsHoldNumbers rejects the empty text
            // when it is applied.
            field->SetAllowEmpty(true);
        }
    for (int id : {IDC_WIDTH, IDC_HEIGHT})
        if (CNumEdit* field = Field(id)) {
            field->setMaxLength(9);
            field->SetNoNegative(true);
            field->SetAllowEmpty(true);
        }
    if (CNumEdit* rotation = Field(IDC_ROTATION)) {
        rotation->setMaxLength(6);
        rotation->SetDecimals(1);
        rotation->SetAllowEmpty(true);
    }
    // Load fills the logo list only when there is a logo, so this call provides the names for a
    // page that starts without one.
    FillLogoList();
    Load();
    return true;
}

void CGraphLogoPP::SetPrecision()
{
    int decimals = 4;
    float scale = 1.0f;
    GetDisplayPrecision(decimals, scale);
    // Rotation is left out because it is an angle: OnInitDialog gives it one decimal and no length
    // scale. For lengths the decimals are capped at 5, so a display precision of 6 still shows 5.
    for (int id : {IDC_X, IDC_Y, IDC_WIDTH, IDC_HEIGHT})
        if (CNumEdit* field = Field(id)) {
            field->SetDecimals(std::min(decimals, 5));
            field->SetScale(scale);
        }
}

// --- lists --------------------------------------------------------------------------------------

void CGraphLogoPP::FillLogoList()
{
    auto* logos = Item<CUniComboBox>(IDC_LOGO);
    if (logos == nullptr)
        return;
    // Cleared before the checks, so names from a database that is no longer selected do not
    // remain.
    logos->clear();
    const auto& services = qx::editcmds::GetLayoutServices();
    CPerDatabase* database = qx::editcmds::SelectedDatabase();
    if (database == nullptr || !services.entryCount || services.entryCount("Logo") < 1)
        return;
    if (CDbMap* category = database->GetCategory("Logo"))
        for (const std::string& name : category->GetKeys())
            logos->AddText(name);
}

void CGraphLogoPP::FillIndexList()
{
    auto* index = Item<QComboBox>(IDC_INDEX);
    if (index == nullptr)
        return;
    index->clear();
    // At least one level is offered, even if the job reports none. Row 0 stands for level 1, so
    // Load subtracts one and Save adds one.
    const int levels = std::max(1, qx::editcmds::ActualIndexLevels());
    for (int level = 1; level <= levels; ++level)
        index->addItem(QString::number(level));
}

void CGraphLogoPP::FillLayerList()
{
    auto* layer = Item<CUniComboBox>(IDC_LAYER);
    if (layer == nullptr)
        return;
    layer->clear();
    // The item data of the filled entries is the layer id; Load searches by it and OnLayer sends
    // it.
    if (m_pModel != nullptr && m_pModel->GetLayerList() != nullptr)
        m_pModel->GetLayerList()->FillListControl(layer);
}

PPersistent* CGraphLogoPP::LogoObject() const
{
    CPerDatabase* database = qx::editcmds::SelectedDatabase();
    if (database == nullptr || m_strLogoName.empty())
        return nullptr;
    // The object is looked up afresh on each call, by the page's name and not the component's, so
    // a newly picked logo counts before it has been saved.
    return database->GetEntry("Logo", m_strLogoName.c_str());
}

void CGraphLogoPP::UpdateFillButton()
{
    if (QWidget* fill = GetDlgItem(IDC_FILL))
        fill->setEnabled(qx::editcmds::GetLogoFillKind(LogoObject()) != qx::editcmds::LogoFillKind::None);
}

// --- data exchange --------------------------------------------------------------------------------

void CGraphLogoPP::ShowGeometry()
{
    if (m_pLogo == nullptr)
        return;
    // The fields are always filled from the logo's bounds, not from what was typed. Called after
    // an apply, this shows the real outcome, including a value that was clamped or refused. Width
    // and height are differences of the edges.
    const qx::diagram::IntRect bounds = m_pLogo->GetBounds();
    if (CNumEdit* x = Field(IDC_X))
        x->SetScaledValue(bounds.left);
    if (CNumEdit* y = Field(IDC_Y))
        y->SetScaledValue(bounds.top);
    if (CNumEdit* w = Field(IDC_WIDTH))
        w->SetScaledValue(bounds.right - bounds.left);
    if (CNumEdit* h = Field(IDC_HEIGHT))
        h->SetScaledValue(bounds.bottom - bounds.top);
    if (CNumEdit* rotation = Field(IDC_ROTATION))
        rotation->SetText(qx::FormatFixed(m_pLogo->GetRotation(false, false), 1));
}

void CGraphLogoPP::Load()
{
    // Set for the whole reload and cleared on the last line. An early return added in between
    // would leave the flag on, and the fields would stop applying their input.
    m_bLoading = true;
    FillIndexList();
    FillLayerList();
    if (m_pLogo != nullptr) {
        // Where both sides may change apart the box is the user's; elsewhere it is locked on.
        m_bFreeResize = CGraphTemplateComponent::CanScaleFreely(*m_pLogo, false);
        // A logo that cannot scale freely forces the lock on. When the next one can, the lock goes
        // off again unless the user had set it: with m_bKeepByUser false, going from a locked logo
        // to a free one ends with the box unticked; with it true, the box stays ticked.
        if (!m_bFreeResize)
            m_bKeepProportions = true;
        else if (!m_bKeepByUser)
            m_bKeepProportions = false;
        if (auto* keep = Item<QCheckBox>(IDC_KEEP))
            keep->setEnabled(m_bFreeResize);
        ShowKeepProportions();
        if (const auto* index = m_pLogo->GetProperties().Find(CGraphTwoIntProperty::kParameterId))
            if (auto* box = Item<QComboBox>(IDC_INDEX))
                box->setCurrentIndex(std::clamp(index->GetInt() - 1, 0, std::max(0, box->count() - 1)));
        if (auto* layer = Item<CUniComboBox>(IDC_LAYER))
            for (int i = 0; i < layer->count(); ++i)
                if (layer->itemData(i).toInt() == m_pLogo->GetLayerId())
                    layer->setCurrentIndex(i);
        // The name is taken first, then the list is rebuilt, then the name selected; rebuilding
        // clears the combo and would lose an earlier selection.
        m_strLogoName = m_pLogo->GetLogoName();
        FillLogoList();
        if (auto* logos = Item<CUniComboBox>(IDC_LOGO))
            logos->SelectText(m_strLogoName);
        ShowGeometry();
    }
    UpdateFillButton();
    m_bLoading = false;
}

double CGraphLogoPP::FieldMillimetres(int id, double fallback) const
{
    CNumEdit* field = Field(id);
    // A missing, empty or unreadable field gives the fallback, for which callers pass the logo's
    // present value, so that side stays unchanged.
    if (field == nullptr || field->text().isEmpty())
        return fallback;
    int internal = 0;
    bool ok = false;
    field->GetScaledValue(internal, ok);
    // Internal units become millimetres here: 123456 gives 12.3456.
    return ok ? internal / 10000.0 : fallback;
}

bool CGraphLogoPP::FieldsHoldNumbers(std::initializer_list<int> ids)
{
    // An empty field or a lone sign would read as 0 (a rotation to 0, a move to the origin):
    // refused with the exchange's number message, the field showing the logo's value again.
    for (int id : ids) {
        CNumEdit* field = Field(id);
        // A disabled field is skipped, since the user could not correct it.
        if (field == nullptr || !field->isEnabled())
            continue;
        // The exchange object is built in saving direction, from control to data, because the
        // field's text is what needs checking.
        qx::ui::FieldExchange dx(*this, true);
        if (!qx::editcmds::FieldHoldsNumber(dx, *this, id)) {
            ShowGeometry();
            field->selectAll();
            return false;
        }
    }
    return true;
}

void CGraphLogoPP::Save()
{
    if (m_pLogo == nullptr || m_pModel == nullptr)
        return;
    // Both changes below take this path. The limit is set and the logo added before the model
    // takes ownership of the command.
    auto execute = [this](std::shared_ptr<qx::diagram::Property> property) {
        auto command = std::make_unique<CGraphPropertyCommand>(*m_pModel, std::move(property));
        qx::editcmds::SetLogoCommandLimit(*command, m_pController);
        command->AddComponents({m_pLogo});
        m_pModel->ExecuteCommand(std::move(command));
    };
    if (auto* box = Item<QComboBox>(IDC_INDEX); box != nullptr && box->currentIndex() >= 0)
        if (const auto* index = m_pLogo->GetProperties().Find(CGraphTwoIntProperty::kParameterId);
            index != nullptr && index->GetInt() != box->currentIndex() + 1) {
            std::shared_ptr<qx::diagram::Property> copy(index->Clone());
            copy->SetInt(box->currentIndex() + 1);
            execute(std::move(copy));
        }
    // An empty name means no logo was chosen and is not written over the component's name.
    if (!m_strLogoName.empty() && m_strLogoName != m_pLogo->GetLogoName())
        execute(std::make_shared<qx::diagram::StringProperty>(CGraphLogoComponent::kLogoNameProperty, m_strLogoName));
}

// --- handlers -----------------------------------------------------------------------------------

void CGraphLogoPP::OnNewLogo()
{
    if (m_pLogo == nullptr)
        return;
    if (auto* logos = Item<CUniComboBox>(IDC_LOGO); logos != nullptr && logos->currentIndex() >= 0)
        logos->GetItemText(m_strLogoName, logos->currentIndex());
    COrder* job = qx::editcmds::ActualJob();
    if (job == nullptr)
        return;  // the name goes with the next apply
    int width = 0, height = 0;
    // The measurement depends on the job's parameter set. If it fails, the box keeps its size and
    // only the name changes.
    if (qx::editcmds::MeasureLogoMillimetres(m_strLogoName, job->GetParameterName(), width, height))
        qx::editcmds::SizeLogoBox(*m_pLogo, width, height);
    // Save has to come before Load, because Load overwrites m_strLogoName with the component's
    // name and would discard the new choice.
    Save();
    Load();
    UpdateFillButton();
}

void CGraphLogoPP::OnFill()
{
    if (m_pLogo == nullptr || m_pModel == nullptr)
        return;
    PPersistent* logo = LogoObject();
    // The kind of the logo object decides the dialog: bitmaps get the display settings, vector
    // logos the general fill dialog, and None opens nothing. After OK the page is loaded again, as
    // the dialog may have changed the component.
    switch (qx::editcmds::GetLogoFillKind(logo)) {
    case qx::editcmds::LogoFillKind::Bitmap: {
        CGraphLogoMoreDlg dialog;
        dialog.SetTarget(m_pLogo, m_pModel, m_pController);
        if (dialog.DoModal() == qx::ui::IDOK)
            Load();
        break;
    }
    case qx::editcmds::LogoFillKind::Vector: {
        std::unique_ptr<CGraphFillParameterBaseDlg> dialog = qx::editcmds::MakeFillDialog();
        // Host, permission and target must be in place before DoModal, which runs the dialog to
        // its end.
        dialog->m_pHost = m_pHost;
        dialog->m_bFillAllowed = qx::editcmds::IsLogoFillAllowed(logo);
        dialog->SetTarget(m_pLogo, m_pModel, m_pController);
        const bool ok = dialog->DoModal() == qx::ui::IDOK;
        // The result is kept in ok, so the dialog can be destroyed before the page reloads.
        dialog.reset();
        if (ok)
            Load();
        break;
    }
    case qx::editcmds::LogoFillKind::None:
        break;
    }
}

void CGraphLogoPP::OnQuarterTurn(bool plus)
{
    if (m_pLogo == nullptr || m_pController == nullptr)
        return;
    // The angle is rounded to whole tenths of a degree, so 45.0 becomes 450. QuarterTurnStep
    // receives it together with the direction and supplies the step for the command.
    const int rotation = static_cast<int>(std::lround(m_pLogo->GetRotation(false, false) * 10.0));
    const qx::diagram::IntRect b = m_pLogo->GetBounds();
    // Dividing by 2.0 keeps half units: edges 100001 and 300000 give 200000.5, so the logo turns
    // about its true centre.
    const qx::diagram::PointF centre{(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0};
    m_pController->Commands().CreateRotateCommand({m_pLogo}, qx::editcmds::QuarterTurnStep(rotation, plus), centre);
    ShowGeometry();
}

void CGraphLogoPP::OnMirror(bool horizontal)
{
    if (m_pLogo == nullptr || m_pController == nullptr)
        return;
    // Mirroring is a scaling by -1 on one axis. Horizontal gives the factors -1 and 1, which swaps
    // left and right and keeps the size.
    m_pController->Commands().CreateScaleCommand({m_pLogo}, horizontal ? -1.0 : 1.0, horizontal ? 1.0 : -1.0, 8);
    ShowGeometry();
}

void CGraphLogoPP::OnApplyPosition()
{
    // The order of tests matters: the skip flag is used up first, and the fields are checked last,
    // so a number message can only appear when there is a logo to move.
    if (TakeSkipFlag() || m_pLogo == nullptr || m_pController == nullptr || !FieldsHoldNumbers({IDC_X, IDC_Y}))
        return;
    const qx::diagram::IntRect b = m_pLogo->GetBounds();
    const double limit = kLimit * 10000.0;
    // An entry of 700 mm is clamped to 600 mm, or 6000000 units. The command gets the distance
    // from the present corner, not the target: from left edge 1000000 to 1500000 it moves by
    // 500000.
    const double x = std::clamp(FieldMillimetres(IDC_X, b.left / 10000.0) * 10000.0, -limit, limit);
    const double y = std::clamp(FieldMillimetres(IDC_Y, b.top / 10000.0) * 10000.0, -limit, limit);
    if (x != b.left || y != b.top)
        m_pController->Commands().CreateMoveCommand({m_pLogo}, x - b.left, y - b.top);
    ShowGeometry();
}

void CGraphLogoPP::OnApplySize()
{
    if (TakeSkipFlag() || m_pLogo == nullptr || m_pController == nullptr || !FieldsHoldNumbers({IDC_WIDTH, IDC_HEIGHT}))
        return;
    const qx::diagram::IntRect b = m_pLogo->GetBounds();
    const double oldWidth = b.right - b.left, oldHeight = b.bottom - b.top;
    const double newWidth =
        std::clamp(FieldMillimetres(IDC_WIDTH, oldWidth / 10000.0), double(kMinimum), double(kLimit)) * 10000.0;
    const double newHeight =
        std::clamp(FieldMillimetres(IDC_HEIGHT, oldHeight / 10000.0), double(kMinimum), double(kLimit)) * 10000.0;
    double fx = 1.0, fy = 1.0;
    // The scale command takes factors, not lengths, so old and new sides are handed over together
    // with the lock. If both factors stay 1, no command is made and the undo history gets no empty
    // step.
    qx::editcmds::ProportionalFactors(newWidth, oldWidth, newHeight, oldHeight, m_bKeepProportions, fx, fy);
    if (fx != 1.0 || fy != 1.0)
        m_pController->Commands().CreateScaleCommand({m_pLogo}, fx, fy, 0);
    ShowGeometry();
}

void CGraphLogoPP::OnApplyRotation()
{
    if (m_pLogo == nullptr || m_pController == nullptr || !FieldsHoldNumbers({IDC_ROTATION}))
        return;
    CNumEdit* field = Field(IDC_ROTATION);
    float degrees = 0.0f;
    bool ok = false;
    if (field != nullptr)
        field->GetValue(degrees, ok);
    if (ok) {
        // Tenths, halves away from zero, within one turn either way.
        const int wanted = std::clamp(static_cast<int>(std::lround(degrees * 10.0)), -3600, 3600);
        const int now = static_cast<int>(std::lround(m_pLogo->GetRotation(false, false) * 10.0));
        if (wanted != now) {
            const qx::diagram::IntRect b = m_pLogo->GetBounds();
            // The command expects the difference to the present angle, so passing the wanted angle
            // itself would add it to the existing rotation.
            m_pController->Commands().CreateRotateCommand({m_pLogo}, wanted - now,
                                               {(b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0});
        }
    }
    ShowGeometry();
}

void CGraphLogoPP::OnLayer()
{
    auto* layer = Item<CUniComboBox>(IDC_LAYER);
    if (m_pLogo == nullptr || m_pController == nullptr || layer == nullptr || layer->currentIndex() < 0)
        return;
    // The layer is named by the id in the item data, since row numbers need not match ids.
    m_pController->Commands().CreateSetLayerCommand({m_pLogo}, layer->itemData(layer->currentIndex()).toInt(), true);
}

void CGraphLogoPP::OnKeepProportions()
{
    if (auto* keep = Item<QCheckBox>(IDC_KEEP))
        m_bKeepProportions = m_bKeepByUser = keep->isChecked();
    ShowKeepProportions();
}

void CGraphLogoPP::SetProportionLock(bool on)
{
    // Does from code what a click does, so the setting outlasts a change of selection too.
    m_bKeepProportions = m_bKeepByUser = on;
    ShowKeepProportions();
}

void CGraphLogoPP::ShowKeepProportions()
{
    if (auto* keep = Item<QCheckBox>(IDC_KEEP)) {
        // Without the blocker, setChecked would raise toggled and run OnKeepProportions, which
        // would record a lock forced by Load as the user's own wish and keep it on for later
        // logos.
        const QSignalBlocker block(keep);
        keep->setChecked(m_bKeepProportions);
    }
    if (auto* picture = Item<QLabel>(IDC_KEEP_PICTURE))
        picture->setPixmap(QPixmap::fromImage(qx::appui::LoadBitmapResource(m_bKeepProportions ? 17572 : 17573)));
}

void CGraphLogoPP::OnUpdateSelection()
{
    FillLayerList();
    Load();
}

bool CGraphLogoPP::OnCommand(int id)
{
    switch (id) {
    case IDC_FILL:
        OnFill();
        return true;
    case IDC_TURN_PLUS:
    case IDC_TURN_MINUS:
        // Both turn buttons share one handler, and the comparison supplies the direction; the
        // mirror buttons below work alike.
        OnQuarterTurn(id == IDC_TURN_PLUS);
        return true;
    case IDC_MIRROR_X:
    case IDC_MIRROR_Y:
        OnMirror(id == IDC_MIRROR_X);
        return true;
    case IDC_CLOSE:
        if (m_pHostWindow != nullptr)
            m_pHostWindow->hide();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

bool CGraphLogoPP::OnControlNotify(int id, int code) { return CUnicodeDialog::OnControlNotify(id, code); }

void CGraphLogoPP::OnOK()
{
    // Enter moves on to the next field (which applies the one left).
    focusNextChild();
}

// Deliberately empty: Escape must not end the page, which lives as long as the property bar shows
// it.
void CGraphLogoPP::OnCancel() {}
