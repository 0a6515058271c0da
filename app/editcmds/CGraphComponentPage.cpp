/*
 * Shows one component's position, size, rotation, index and layer, and turns edits into controller
 * or model commands. UpdateData(false) loads the component into the members and fields;
 * UpdateData(true) reads the fields back into the members. The apply methods remember the old
 * members, read the fields, send the difference and load again, so the page ends up showing what
 * the component really has. Lengths are kept in 1/10000 mm and the rotation in tenths of a degree.
 * The component, model and controller are asked of the host at each use, and their absence is
 * handled at each step.
 */
#include "app/editcmds/CGraphComponentPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <string>

#include "app/editcmds/CGraphFillParameterBaseDlg.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editcmds/EditorServices.h"
#include "app/editcmds/IPropertyHost.h"
#include "app/shell/AppServices.h"
#include "app/editcmds/PageControls.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/dbclient/ActualIndexCount.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Node.h"
#include "uikit/FieldExchange.h"

using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::editcmds::CSpinButton;

namespace {

constexpr int kMaxIndexes = 1024;
constexpr int kHandleTopLeft = 6;  // the corner the page shows as X and Y (y up: left, larger y)
constexpr int kHandleCentre = 8;

// Rounds halves away from zero, so both directions behave alike: 2.5 gives 3 and -2.5 gives -3.
int RoundAway(double v) { return static_cast<int>(std::copysign(std::floor(std::fabs(v) + 0.5), v)); }

}  // namespace

CGraphComponentPage::CGraphComponentPage(const qx::appui::DialogTemplate& dialogTemplate, const Ids& ids, QWidget* parent)
    : CUnicodeDialog(dialogTemplate, parent, true), m_ids(ids)
{
    // Qt::Widget drops the dialog window flag, so a page with a parent sits inside it instead of
    // opening as a window.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
    setCursor(Qt::SizeAllCursor);
    resize(DluX(dialogTemplate.cx), DluY(dialogTemplate.cy));
    SetEditorLock(false);
    // Connected in the constructor, not in OnInitDialog, which may run more than once and would
    // then connect the signals twice.
    ConnectControls();
}

CGraphComponentPage::~CGraphComponentPage() = default;

void CGraphComponentPage::ConnectControls()
{
    // An id of 0 marks a control the template does not have; the look-up answers null and nothing
    // is connected. editingFinished also comes when focus leaves an unchanged field, so the apply
    // methods compare old and new values before they send a command.
    for (int id : {m_ids.x, m_ids.y})
        if (CNumEdit* edit = Edit(id))
            QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyPosition(); });
    for (int id : {m_ids.width, m_ids.height})
        if (CNumEdit* edit = Edit(id))
            QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { ApplySize(); });
    if (CNumEdit* edit = Edit(m_ids.rotation))
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { ApplyRotation(); });
    for (int id : {m_ids.spinX, m_ids.spinY, m_ids.spinWidth, m_ids.spinHeight, m_ids.spinRotation}) {
        if (CSpinButton* spin = Spin(id)) {
            // Stepping changes the field's text; the component follows when the release callback
            // applies it.
            spin->onDelta = [this, id](int delta) { return OnSpinDelta(id, delta); };
            spin->onReleased = [this, id](int code) { OnSpinReleased(id, code); };
        }
    }
    // activated comes from a choice by the user, not from code that refills the list or sets its
    // index, so loading the page does not send commands.
    if (QComboBox* index = Combo(m_ids.index))
        QObject::connect(index, &QComboBox::activated, this, [this](int) { OnIndexChanged(); });
    if (QComboBox* layer = Combo(m_ids.layer))
        QObject::connect(layer, &QComboBox::activated, this, [this](int) { OnLayerChanged(); });
}

void CGraphComponentPage::EnsureInitialised()
{
    if (!m_bInitialised)
        OnInitDialog();
}

bool CGraphComponentPage::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    // The base part and the lock run at each call, the set-up below once. The flag is set before
    // that set-up, so an EnsureInitialised call made during it does not start it again.
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    using qx::editcmds::SetBitmap;
    // Each mirror button shows the flip it makes: 17311 top to bottom, 17489 left to right.
    // (A template whose first button flips left to right showed the other picture on it.)
    const auto mirrorPicture = [](double sx) { return sx < 0 ? 17489 : 17311; };
    SetBitmap(GetDlgItem(m_ids.mirrorA), mirrorPicture(m_ids.ax));
    SetBitmap(GetDlgItem(m_ids.mirrorB), mirrorPicture(m_ids.bx));
    SetBitmap(GetDlgItem(m_ids.turnPlus), 17568);
    SetBitmap(GetDlgItem(m_ids.turnMinus), 17569);
    // The picture buttons and the keep-proportions box have no text; named for screen readers.
    const auto name = [this](int id, const char16_t* text) {
        if (QWidget* control = id != 0 ? GetDlgItem(id) : nullptr)
            control->setAccessibleName(QString::fromUtf16(text));
    };
    const auto mirrorName = [](double sx) { return sx < 0 ? u"Horizontal spiegeln" : u"Vertikal spiegeln"; };
    name(m_ids.mirrorA, mirrorName(m_ids.ax));
    name(m_ids.mirrorB, mirrorName(m_ids.bx));
    // A positive quarter turn turns to the left (the drawing's y axis points up).
    name(m_ids.turnPlus, u"Um 90° nach links drehen");
    name(m_ids.turnMinus, u"Um 90° nach rechts drehen");
    name(m_ids.keepRatio, u"Proportionen beibehalten");
    if (CSpinButton* s = Spin(m_ids.spinX))
        s->SetRange(-600, 600);
    if (CSpinButton* s = Spin(m_ids.spinY))
        s->SetRange(-600, 600);
    // The spin range is in whole display units; the cast drops the fraction, so a least size of
    // 0.5 would give 0.
    for (int id : {m_ids.spinWidth, m_ids.spinHeight})
        if (CSpinButton* s = Spin(id))
            s->SetRange(static_cast<int>(m_fMinPageSize), static_cast<int>(m_fMaxPageSize));
    if (CSpinButton* s = Spin(m_ids.spinRotation))
        s->SetRange(-360, 360);
    if (QWidget* hide = GetDlgItem(m_ids.hide))
        hide->hide();
    if (auto* fill = Item<CBackgroundButton>(m_ids.fill))
        fill->SetBackgroundColor(kFillFace);
    // The decimals set here are a start value: showEvent sets 4 or 5 by the unit whenever the page
    // is shown. Empty text is allowed while typing and is refused when the fields are saved.
    for (int id : {m_ids.x, m_ids.y}) {
        if (CNumEdit* e = Edit(id)) {
            e->setMaxLength(10);
            e->SetDecimals(5);
            e->SetAllowEmpty(true);
        }
    }
    for (int id : {m_ids.width, m_ids.height}) {
        if (CNumEdit* e = Edit(id)) {
            e->setMaxLength(9);
            e->SetNoNegative(true);
            e->SetDecimals(5);
            e->SetAllowEmpty(true);
        }
    }
    if (CNumEdit* e = Edit(m_ids.rotation)) {
        e->setMaxLength(6);
        e->SetDecimals(1);
        e->SetAllowEmpty(true);
    }
    SetKeepImage();
    UpdateData(false);
    return true;
}

void CGraphComponentPage::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // The unit of the moment: 4 decimals in millimetre, 5 in inch.
    int decimals = 4;
    float scale = 1.0f;
    GetDisplayPrecision(decimals, scale);
    for (int id : {m_ids.x, m_ids.y, m_ids.width, m_ids.height}) {
        if (CNumEdit* e = Edit(id)) {
            e->SetDecimals(decimals);
            e->SetScale(scale);
        }
    }
}

// ---------------------------------------------------------------- lookups

Node* CGraphComponentPage::FindComponent() const
{
    Node* component = m_pHost != nullptr ? m_pHost->GetComponent() : nullptr;
    // A component this page does not accept counts as none, so callers need a single null check.
    return component != nullptr && Accepts(*component) ? component : nullptr;
}

CGraphController* CGraphComponentPage::Controller() const { return m_pHost ? m_pHost->GetController() : nullptr; }
CGraphModel* CGraphComponentPage::Model() const { return m_pHost ? m_pHost->GetModel() : nullptr; }

float CGraphComponentPage::UnitScale() const
{
    int decimals = 4;
    float scale = 1.0f;
    GetDisplayPrecision(decimals, scale);
    return scale;
}

// Id 0 is never looked up: it stands for a control missing from the template, and callers must
// expect null.
CNumEdit* CGraphComponentPage::Edit(int id) const { return id != 0 ? Item<CNumEdit>(id) : nullptr; }
QComboBox* CGraphComponentPage::Combo(int id) const { return id != 0 ? Item<QComboBox>(id) : nullptr; }
CSpinButton* CGraphComponentPage::Spin(int id) const { return id != 0 ? Item<CSpinButton>(id) : nullptr; }

bool CGraphComponentPage::CanScaleFreely(const Node& component) const
{
    return CGraphTemplateComponent::CanScaleFreely(component, false);
}

int CGraphComponentPage::ParameterIndexCount(const IPropertyHost* host)
{
    // Without services the reader gets a null database. A count that could not be read gives 1, a
    // stored 0 is raised to 1 and 5000000 is cut to 1024, so the list has at least one entry.
    const qx::shell::AppServices* services = qx::editcmds::ServicesOf(host);
    const qx::dbclient::ActualIndexCount read =
        qx::dbclient::ReadActualIndexCount(services != nullptr ? &services->database : nullptr);
    // A damaged value must not fill the list with millions of entries.
    return read.count ? std::clamp(*read.count, 1, kMaxIndexes) : 1;
}

// Answers tenths of a degree from 0 to 3599. With a scale of 1, m11 = 0 and m12 = -1 give an arc
// cosine of 90 degrees, the negative sine makes it -900, and adding 3600 gives 2700.
int CGraphComponentPage::RotationAngle(const qx::diagram::Xform& t)
{
    const double sx = t.GetScaleX();
    // A scale of 0 has no direction and would divide by zero below.
    if (sx == 0.0)
        return 0;
    double a00 = t.m11 / sx;
    double a01 = t.m12 / sx;
    // A mirrored transform: the rotation of its unmirrored part.
    if (double(t.m11) * t.m22 - double(t.m12) * t.m21 < 0)
        a00 = -a00;
    // Rounding can push the quotient slightly past 1, where acos and asin would answer NaN.
    a00 = std::clamp(a00, -1.0, 1.0);
    a01 = std::clamp(a01, -1.0, 1.0);
    double a = std::acos(a00);
    // acos covers only 0 to 180 degrees; the sign of the sine tells which half of the circle is
    // meant.
    if (std::asin(a01) < 0)
        a = -a;
    constexpr float kDegrees = 57.295826f;
    int tenths = RoundAway(a * 10.0 * double(kDegrees));
    if (tenths < 0)
        tenths += 3600;
    return tenths % 3600;
}

// ---------------------------------------------------------------- data exchange

void CGraphComponentPage::DoDataExchange(qx::ui::FieldExchange& dx)
{
    // The hook runs before anything of the component is read or changed, and a failure in it ends
    // the exchange.
    ExchangeFirst(dx);
    if (dx.Failed())
        return;
    Node* component = FindComponent();
    const float unit = UnitScale();
    // The unit may have changed since the last exchange, so the scale is set before lengths are
    // written to or read from the fields.
    for (int id : {m_ids.x, m_ids.y, m_ids.width, m_ids.height})
        if (CNumEdit* e = Edit(id))
            e->SetScale(unit);
    if (component != nullptr && !dx.IsSaving()) {
        // The index list comes before the property is read, because filling it can reset an index
        // that is too large; the level taken below is then the corrected one.
        FillIndexList(component);
        FillLayerList(component);
        LoadKeepRatio(CanScaleFreely(*component));
        // The property counts from 1 and the list from 0: a stored 3 selects row 2.
        if (const auto* index = dynamic_cast<const CGraphTwoIntProperty*>(
                component->GetProperties().Find(CGraphTemplateComponent::kParameterProperty)))
            m_nIndexLevel = index->GetInt() - 1;
        LoadProperties(*component);
        LoadGeometry(*component);
    }
    if (QComboBox* list = Combo(m_ids.index)) {
        if (dx.IsSaving()) {
            // With nothing selected the level keeps its earlier value instead of becoming -1.
            if (list->currentIndex() >= 0)
                m_nIndexLevel = list->currentIndex();
        } else {
            // A level outside the list shows no selection rather than a wrong entry.
            list->setCurrentIndex(m_nIndexLevel >= 0 && m_nIndexLevel < list->count() ? m_nIndexLevel : -1);
        }
    }
    if (component != nullptr && dx.IsSaving()) {
        // Geometry goes first: if a field is refused, neither the index nor the page's own
        // properties are sent.
        if (!SaveGeometry(dx))
            return;
        const auto* index = dynamic_cast<const CGraphTwoIntProperty*>(
            component->GetProperties().Find(CGraphTemplateComponent::kParameterProperty));
        // Each apply method saves the whole page, so without this comparison a mere move would
        // also send an index command.
        if (index != nullptr && index->GetInt() != m_nIndexLevel + 1)
            SendProperty(*component,
                         std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty,
                                                                m_nIndexLevel + 1, 0),
                         CGraphTemplateComponent::kParameterProperty);
        SaveProperties(*component);
    }
    ExchangeLast(dx);
}

void CGraphComponentPage::FillIndexList(Node* component)
{
    QComboBox* list = Combo(m_ids.index);
    if (list == nullptr)
        return;
    list->clear();
    const int count = ParameterIndexCount(m_pHost);
    for (int i = 1; i <= count; ++i)
        list->addItem(QString::number(i));
    auto* templ = dynamic_cast<CGraphTemplateComponent*>(component);
    // An index beyond the present count falls back to 1 and the second index is kept: index 7 with
    // 4 available becomes 1. This is written straight to the component while loading, not through
    // a command.
    if (templ != nullptr && templ->GetParameterIndex() > count) {
        templ->SetParameterIndex(1, templ->GetSecondParameterIndex());
        templ->OnPropertyChanged(CGraphTemplateComponent::kParameterProperty);
    }
}

void CGraphComponentPage::FillLayerList(const Node* component)
{
    auto* list = dynamic_cast<CUniComboBox*>(Combo(m_ids.layer));
    CGraphModel* model = Model();
    if (list == nullptr || model == nullptr || model->GetLayerList() == nullptr)
        return;
    // The list is filled for other kinds of component too; selecting the current layer needs a
    // template component.
    model->GetLayerList()->FillListControl(list);
    const auto* templ = dynamic_cast<const CGraphTemplateComponent*>(component);
    if (templ == nullptr)
        return;
    if (const CLayer* layer = templ->GetLayer(model->GetLayerList()))
        list->SelectText(layer->m_strName);
}

void CGraphComponentPage::LoadKeepRatio(bool canScaleFreely)
{
    auto* box = Item<QCheckBox>(m_ids.keepRatio);
    // A component that cannot be scaled freely forces the ratio on and locks the box.
    // m_bKeepRatioByUser is left alone by this, so on return to a freely scalable component a tick
    // set by the user survives and a forced one is cleared.
    if (canScaleFreely) {
        if (box != nullptr)
            box->setEnabled(true);
        if (!m_bKeepRatioByUser) {
            if (box != nullptr)
                box->setChecked(false);
            m_bKeepRatio = false;
        }
        m_bFreeResize = true;
    } else {
        if (box != nullptr) {
            box->setChecked(true);
            box->setEnabled(false);
        }
        m_bKeepRatio = true;
        m_bFreeResize = false;
    }
    SetKeepImage();
}

void CGraphComponentPage::SetKeepImage()
{
    qx::editcmds::SetBitmap(GetDlgItem(m_ids.keepRatioImage), m_bKeepRatio ? kImageKeepOn : kImageKeepOff);
}

void CGraphComponentPage::SetSpinPos(int spinId, double value)
{
    if (CSpinButton* spin = Spin(spinId))
        spin->SetPos(RoundAway(value));
}

void CGraphComponentPage::LoadGeometry(const Node& component)
{
    // A point node that has no points and is no group has no geometry to show; the members and
    // fields keep their earlier values.
    if (const auto* points = dynamic_cast<const qx::diagram::PointNode*>(&component);
        points != nullptr && points->GetPoints().empty() && !component.IsGroup())
        return;
    m_nRotation = component.GetTransform() ? RotationAngle(*component.GetTransform()) : 0;
    if (CNumEdit* e = Edit(m_ids.rotation))
        e->SetText(qx::FormatFixed(m_nRotation / 10.0, 1));
    // A component without extent (a group emptied by an ungroup) has empty bounds, whose
    // sentinel corners would overflow the width: it shows as a point at the origin.
    const IntRect bounds = component.GetBounds();
    const IntRect b = bounds.IsEmpty() ? IntRect{} : bounds;
    m_nPosX = b.left;
    m_nPosY = b.bottom;  // y up: the top the page shows is the larger y
    m_nWidth = b.right - b.left;
    m_nHeight = b.bottom - b.top;
    // Internal units per display unit. The fields keep the decimals, while the spin positions are
    // whole units: 125000 in millimetre is 12.5 and sets the spin to 13.
    const double f = 10000.0 * UnitScale();
    const std::pair<int, int> fields[] = {{m_ids.x, m_nPosX}, {m_ids.y, m_nPosY}, {m_ids.width, m_nWidth}, {m_ids.height, m_nHeight}};
    for (const auto& [id, value] : fields)
        if (CNumEdit* e = Edit(id))
            e->SetScaledValue(value);
    SetSpinPos(m_ids.spinX, m_nPosX / f);
    SetSpinPos(m_ids.spinY, m_nPosY / f);
    SetSpinPos(m_ids.spinWidth, m_nWidth / f);
    SetSpinPos(m_ids.spinHeight, m_nHeight / f);
    SetSpinPos(m_ids.spinRotation, m_nRotation / 10.0);
}

bool CGraphComponentPage::RefuseUnreadableFields(qx::ui::FieldExchange& dx)
{
    // A field read as a length takes an empty text or a lone sign for 0: the component would
    // shrink to its least size or jump to the origin. The exchange's own number check refuses
    // such a text with the message every refused entry gets, and the field shows the value
    // the component keeps.
    const int fields[] = {m_ids.x, m_ids.y, m_ids.width, m_ids.height, m_ids.rotation};
    for (int id : fields) {
        CNumEdit* e = Edit(id);
        // A field the user cannot reach is no entry of theirs.
        if (e == nullptr || !e->isEnabled())
            continue;
        // The loop stops at the first field that fails, so one save attempt reports one field.
        if (qx::editcmds::FieldHoldsNumber(dx, *this, id))
            continue;
        const std::pair<int, int> lengths[] = {{m_ids.x, m_nPosX}, {m_ids.y, m_nPosY}, {m_ids.width, m_nWidth}, {m_ids.height, m_nHeight}};
        if (id == m_ids.rotation) {
            // The members still hold the values from before the entry, because SaveGeometry runs
            // this check before it reads any field.
            e->SetText(qx::FormatFixed(m_nRotation / 10.0, 1));
        } else {
            for (const auto& [field, value] : lengths)
                if (field == id)
                    e->SetScaledValue(value);
        }
        // With the restored text selected, the next typing replaces it.
        e->selectAll();
        return false;
    }
    return true;
}

bool CGraphComponentPage::SaveGeometry(qx::ui::FieldExchange& dx)
{
    if (!RefuseUnreadableFields(dx))
        return false;
    const float f = static_cast<float>(UnitScale() * 10000.0);
    // The page's limits are in display units, so the same 600 means millimetres or inches by the
    // current unit.
    const int minPos = static_cast<int>(-600.0f * f), maxPos = static_cast<int>(600.0f * f);
    const int minSize = static_cast<int>(m_fMinPageSize * f), maxSize = static_cast<int>(m_fMaxPageSize * f);
    // A field shows its length rounded to its decimals; read back within half a shown
    // digit it is the value it was given (in inch a digit is 2.54 units), not a change.
    int decimals = 4;
    float scale = 1.0f;
    GetDisplayPrecision(decimals, scale);
    // This is 0.5 internal units in millimetre and 0.5 * 0.00001 * 254000 = 1.27 in inch.
    const double halfDigit = 0.5 * std::pow(10.0, -decimals) * double(f);
    auto read = [this, halfDigit](int id, int& member, int lo, int hi) {
        CNumEdit* e = Edit(id);
        if (e == nullptr)
            return;
        int value = 0;
        bool ok = false;
        e->GetScaledValue(value, ok);
        // 100000 units show as 0.39370 in and read back as about 99999.8, less than 1.27 away, so
        // the member stays exact. Without this test, leaving an untouched field would shift the
        // component. The clamp applies to real changes only, so a loaded value outside the limits
        // is kept until it is edited.
        if (ok && std::fabs(double(value) - member) >= halfDigit)
            member = std::clamp(value, lo, hi);
    };
    read(m_ids.x, m_nPosX, minPos, maxPos);
    read(m_ids.y, m_nPosY, minPos, maxPos);
    read(m_ids.width, m_nWidth, minSize, maxSize);
    read(m_ids.height, m_nHeight, minSize, maxSize);
    SetSpinPos(m_ids.spinX, m_nPosX / double(f));
    SetSpinPos(m_ids.spinY, m_nPosY / double(f));
    SetSpinPos(m_ids.spinWidth, m_nWidth / double(f));
    SetSpinPos(m_ids.spinHeight, m_nHeight / double(f));
    if (CNumEdit* e = Edit(m_ids.rotation)) {
        float degrees = 0.0f;
        bool ok = false;
        e->GetValue(degrees, ok);
        // Typed angles may be negative or a full turn, though loading yields 0 to 3599; the member
        // keeps the sign so that the difference sent by ApplyRotation matches the entry.
        if (ok && !e->text().isEmpty())
            m_nRotation = std::clamp(RoundAway(double(degrees) * 10.0), -3600, 3600);
        SetSpinPos(m_ids.spinRotation, m_nRotation / 10.0);
    }
    return true;
}

bool CGraphComponentPage::SendProperty(Node& component, std::shared_ptr<qx::diagram::Property> property, std::uint32_t mask)
{
    return SendProperties(component, {{std::move(property), mask}});
}

bool CGraphComponentPage::SendProperties(
    Node& component, const std::vector<std::pair<std::shared_ptr<qx::diagram::Property>, std::uint32_t>>& list)
{
    CGraphModel* model = Model();
    if (model == nullptr || list.empty())
        return false;
    // Several properties go into one command, so the model accepts or refuses them together.
    std::unique_ptr<CGraphPropertyCommand> command;
    if (list.size() == 1) {
        command = std::make_unique<CGraphPropertyCommand>(*model, list.front().first, list.front().second);
    } else {
        command = std::make_unique<CGraphPropertyCommand>(*model);
        for (const auto& [property, mask] : list)
            command->AddProperty(property, mask);
    }
    CGraphController* controller = Controller();
    // With an elliptic field the marking rectangle is handed to the command as well; in other
    // cases the command keeps the rectangle it was made with.
    if (controller != nullptr && controller->Commands().IsEllipticField()) {
        IntRect r{};
        controller->Commands().GetMarkingRect(r);
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    command->AddComponents({&component});
    // A refused command comes back from the model and is freed here.
    return model->ExecuteCommand(std::move(command)) != 0;
}

// ---------------------------------------------------------------- applies

void CGraphComponentPage::ApplyPosition()
{
    // The flag works once: it is cleared here, so the next apply runs normally. The fields are not
    // read on the skipped call.
    if (m_pHost != nullptr && m_pHost->GetSkipNextApply() != 0) {
        m_pHost->SetSkipNextApply(0);
        return;
    }
    // Taken before UpdateData(true), which overwrites the members; the move below needs the
    // difference.
    const int oldX = m_nPosX, oldY = m_nPosY;
    if (!UpdateData(true)) {
        // A later part of the exchange can fail after the geometry was read. Without putting the
        // old values back, the next apply would measure from a position the component does not
        // have.
        m_nPosX = oldX;
        m_nPosY = oldY;
        return;
    }
    Node* component = FindComponent();
    if (component == nullptr || (m_nPosX == oldX && m_nPosY == oldY))
        return;
    // The move is relative: X going from 100000 to 150000 sends 50000. Subtracting in double
    // avoids an int overflow.
    if (CGraphController* controller = Controller())
        controller->Commands().MoveComponents(Set(*component), double(m_nPosX) - oldX, double(m_nPosY) - oldY);
    UpdateData(false);
}

void CGraphComponentPage::ApplySize()
{
    if (m_pHost != nullptr && m_pHost->GetSkipNextApply() != 0) {
        m_pHost->SetSkipNextApply(0);
        return;
    }
    const int oldW = m_nWidth, oldH = m_nHeight;
    // A zero never becomes the previous size (it would divide), except on the line page,
    // where a flat line keeps the factor 1 on its flat side.
    if (m_nWidth != 0 || m_bTakeZeroSize)
        m_nPrevWidth = m_nWidth;
    if (m_nHeight != 0 || m_bTakeZeroSize)
        m_nPrevHeight = m_nHeight;
    if (!UpdateData(true)) {
        m_nWidth = oldW;
        m_nHeight = oldH;
        return;
    }
    Node* component = FindComponent();
    // Both sides unchanged means no command; this also filters the signal from a field that was
    // left without an edit.
    if (component == nullptr || (m_nWidth == m_nPrevWidth && m_nHeight == m_nPrevHeight)) {
        if (m_bTakeZeroSize)
            UpdateData(false);
        return;
    }
    // A previous size of 0 gives the factor 1 for that side. Equal sizes divide to exactly 1.0,
    // which the comparisons below rely on.
    double fx = m_nPrevWidth != 0 ? double(float(m_nWidth) / float(m_nPrevWidth)) : 1.0;
    double fy = m_nPrevHeight != 0 ? double(float(m_nHeight) / float(m_nPrevHeight)) : 1.0;
    // One factor serves both sides, taken from the side that changed. 200000 x 100000 with the
    // width set to 300000 gives 1.5, so the height becomes 150000. If both sides changed, the
    // width's factor wins, except on the line page.
    if (m_bKeepRatio) {
        bool widthFactor = fx != 1.0;
        if (m_bTakeZeroSize)  // the line page prefers the height's factor
            widthFactor = fy == 1.0;
        const double factor = widthFactor ? fx : fy;
        const double other = widthFactor ? m_nPrevHeight : m_nPrevWidth;
        // The side that was not edited must not fall below the least size. With a minimum of
        // 10000, a height of 12000 and a factor of 0.5 it would become 6000, so the factor is
        // raised to 10000 / 12000, about 0.83, for both sides.
        const double minimum = static_cast<int>(m_fMinPageSize * 10000.0f * UnitScale());
        double f = factor;
        // No correction against a dimension of 0 (a flat line or ellipse): it would divide.
        if (other != 0.0 && minimum > factor * other)
            f = minimum / other;
        fx = fy = f;
    }
    if (CGraphController* controller = Controller()) {
        // The hook runs directly before the scaling and not at all when there is no controller.
        BeforeScale(*component);
        // Scaling from the top left handle keeps the corner shown as X and Y in place.
        controller->Commands().ScaleComponents(Set(*component), fx, fy, kHandleTopLeft);
    }
    UpdateData(false);
}

void CGraphComponentPage::ApplyRotation()
{
    const int old = m_nRotation;
    if (!UpdateData(true)) {
        m_nRotation = old;
        return;
    }
    Node* component = FindComponent();
    if (component == nullptr || m_nRotation == old)
        return;
    // The command takes a turn relative to the present angle, in tenths of a degree: from 45 to 90
    // degrees it gets 450.
    if (CGraphController* controller = Controller())
        controller->Commands().RotateComponents(Set(*component), m_nRotation - old);
    UpdateData(false);
}

void CGraphComponentPage::QuarterTurn(bool plus)
{
    Node* component = FindComponent();
    if (component == nullptr)
        return;
    int step = 0;
    // Keeps the total inside a full turn by going the other way round when needed: at 2700 a
    // further 900 would reach 3600, so -2700 is sent, which ends at 0 with the same picture.
    if (plus)
        step = std::abs(m_nRotation + 900) < 3600 ? 900 : -2700;
    else
        step = std::abs(m_nRotation - 900) < 3600 ? -900 : 2700;
    if (CGraphController* controller = Controller())
        controller->Commands().RotateComponents(Set(*component), step);
    m_nRotation += step;
    UpdateData(false);
}

void CGraphComponentPage::Mirror(double sx, double sy)
{
    Node* component = FindComponent();
    if (component == nullptr)
        return;
    if (CGraphController* controller = Controller())
        controller->Commands().ScaleComponents(Set(*component), sx, sy, kHandleCentre);
    UpdateData(false);
}

void CGraphComponentPage::OnKeepRatio(bool checked)
{
    m_bKeepRatio = checked;
    // Remembered apart from m_bKeepRatio, which loading may overwrite, so that LoadKeepRatio can
    // tell a user's tick from a forced one.
    m_bKeepRatioByUser = checked;
    SetKeepImage();
}

// Saving the page is enough: DoDataExchange takes the new row and sends the index property if it
// differs from the component's.
void CGraphComponentPage::OnIndexChanged() { UpdateData(true); }

void CGraphComponentPage::OnLayerChanged()
{
    Node* component = FindComponent();
    auto* list = dynamic_cast<CUniComboBox*>(Combo(m_ids.layer));
    CGraphController* controller = Controller();
    if (component == nullptr || list == nullptr || controller == nullptr || list->currentIndex() < 0)
        return;
    // The item pointer carries a layer number, not an address, so it is converted back to an
    // integer and must not be dereferenced.
    const int layer = static_cast<int>(reinterpret_cast<std::intptr_t>(list->GetItemPtr(list->currentIndex())));
    controller->Commands().CreateSetLayerCommand(Set(*component), layer, true);
}

void CGraphComponentPage::OnFill()
{
    Node* component = FindComponent();
    if (component == nullptr)
        return;
    // The page is loaded again only when the fill dialog reports success.
    if (qx::editcmds::RunFillDialog(m_pHost, *component, Model(), Controller()))
        UpdateData(false);
}

int CGraphComponentPage::OnSpinDelta(int spinId, int delta)
{
    // A missing edit answers 1, the same as a field that cannot be read, while an unknown spin
    // answers 0.
    if (spinId == m_ids.spinX || spinId == m_ids.spinY) {
        CNumEdit* e = Edit(spinId == m_ids.spinX ? m_ids.x : m_ids.y);
        return e != nullptr ? OnPositionSpin(delta, *e) : 1;
    }
    if (spinId == m_ids.spinWidth || spinId == m_ids.spinHeight) {
        CNumEdit* e = Edit(spinId == m_ids.spinWidth ? m_ids.width : m_ids.height);
        return e != nullptr ? OnSizeSpin(delta, *e) : 1;
    }
    if (spinId == m_ids.spinRotation) {
        CNumEdit* e = Edit(m_ids.rotation);
        return e != nullptr ? OnRotationSpin(delta, *e) : 1;
    }
    return 0;
}

void CGraphComponentPage::OnSpinReleased(int spinId, int code)
{
    // A thumb position code applies whichever value the spin belongs to; an end of scrolling
    // applies the rotation alone.
    if (code == qx::editcmds::kThumbPosition) {
        if (spinId == m_ids.spinX || spinId == m_ids.spinY)
            ApplyPosition();
        else if (spinId == m_ids.spinWidth || spinId == m_ids.spinHeight)
            ApplySize();
        else if (spinId == m_ids.spinRotation)
            ApplyRotation();
    } else if (code == qx::editcmds::kEndScroll && spinId == m_ids.spinRotation) {
        ApplyRotation();
    }
}

void CGraphComponentPage::UpdateSelection() { UpdateData(false); }

// ---------------------------------------------------------------- commands and messages

void CGraphComponentPage::OnOK()
{
    // Enter moves the focus on; the field left applies itself.
    focusNextChild();
}

bool CGraphComponentPage::OnCommand(int id)
{
    // Controls missing from the template have id 0, so without this check a command with id 0
    // would match the first of them and could mirror or turn the component.
    if (id == 0)
        return false;
    if (id == m_ids.mirrorA)
        Mirror(m_ids.ax, m_ids.ay);
    else if (id == m_ids.mirrorB)
        Mirror(m_ids.bx, m_ids.by);
    else if (id == m_ids.turnPlus)
        QuarterTurn(true);
    else if (id == m_ids.turnMinus)
        QuarterTurn(false);
    else if (id == m_ids.fill)
        OnFill();
    else if (id == m_ids.keepRatio) {
        // The state is read from the box itself; a missing box counts as unticked.
        auto* box = Item<QCheckBox>(id);
        OnKeepRatio(box != nullptr && box->isChecked());
    } else
        return CUnicodeDialog::OnCommand(id);
    return true;
}

std::intptr_t CGraphComponentPage::OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (msg == kUpdateSelection) {
        UpdateSelection();
        return 0;
    }
    return CUnicodeDialog::OnMessage(msg, wParam, lParam);
}

// ---------------------------------------------------------------- dragging the floating window

void CGraphComponentPage::BeginDrag(QPoint global)
{
    m_bDragging = true;
    // The grab point is kept in page coordinates, so DragTo can hold the same spot of the page
    // under the pointer.
    m_ptGrab = mapFromGlobal(global);
}

void CGraphComponentPage::DragTo(QPoint global)
{
    if (!m_bDragging)
        return;
    // The host's window is moved when it has one; otherwise the top-level window that contains the
    // page.
    QWidget* window = m_pHost != nullptr && m_pHost->GetWindow() != nullptr ? m_pHost->GetWindow() : this->window();
    qx::editcmds::DragFloatingWindow(*window, *this, global, m_ptGrab);
}

void CGraphComponentPage::EndDrag() { m_bDragging = false; }

void CGraphComponentPage::mousePressEvent(QMouseEvent* event)
{
    // The base class gets the event in either case, so dragging does not replace its own handling.
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->globalPosition().toPoint());
    CUnicodeDialog::mousePressEvent(event);
}

void CGraphComponentPage::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging)
        DragTo(event->globalPosition().toPoint());
    CUnicodeDialog::mouseMoveEvent(event);
}

void CGraphComponentPage::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag, not just the left one that began it.
    EndDrag();
    CUnicodeDialog::mouseReleaseEvent(event);
}
