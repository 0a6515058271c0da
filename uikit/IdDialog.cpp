#include "uikit/IdDialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimerEvent>
#include <typeinfo>
#include <vector>

#include "uikit/FieldExchange.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"
#include "platform/sys/Faults.h"

namespace qx::ui {

IdDialog::IdDialog(QWidget* parent) : QDialog(parent)
{
    m_nTargetId = MessageHub::Instance().Register(
        [this](unsigned msg, std::uintptr_t w, std::intptr_t l) { return OnMessage(msg, w, l); });
}

IdDialog::~IdDialog()
{
    MessageHub::Instance().Unregister(m_nTargetId);
    // QDialog's destructor hides the window, which takes the focus from a field: its
    // editingFinished (or any other signal the hiding raises) must not reach this dialog,
    // whose derived part is gone by now, nor a page inside it, whose host may be.
    std::vector<QObject*> receivers{this};
    for (IdDialog* inner : findChildren<IdDialog*>())
        receivers.push_back(inner);
    for (QObject* receiver : receivers)
        for (QObject* sender : receiver->findChildren<QObject*>())
            QObject::disconnect(sender, nullptr, receiver, nullptr);
}

int IdDialog::DoModal()
{
    m_bInitDone = false;
    ModalRequest request{ModalKind::Dialog, ToUtf8(windowTitle()), typeid(*this).name()};
    return ModalHost::RunDialog(*this, request, [this](int id) { DispatchCommand(id); });
}

void IdDialog::EndDialog(int result)
{
    QDialog::done(result);
}

QWidget* IdDialog::GetDlgItem(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void IdDialog::Place(QWidget* control, int id, int x, int y, int cx, int cy)
{
    control->setParent(this);
    control->setObjectName(QString::number(id));
    control->setGeometry(Dlu(x, y, cx, cy));
}

void IdDialog::SetDlgItemText(int id, const std::string& utf8)
{
    if (QWidget* item = GetDlgItem(id))
        SetWindowText(*item, ToQString(utf8));
}

std::string IdDialog::GetDlgItemText(int id) const
{
    const QWidget* item = GetDlgItem(id);
    return item ? ToUtf8(GetWindowText(*item)) : std::string();
}

bool IdDialog::UpdateData(bool save)
{
    FieldExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void IdDialog::SetTimer(int id, int milliseconds)
{
    KillTimer(id);
    m_timers[id] = startTimer(milliseconds);
}

void IdDialog::KillTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    killTimer(it->second);
    m_timers.erase(it);
}

namespace {

IdDialog::CommandObserver& Observer()
{
    static IdDialog::CommandObserver observer;
    return observer;
}

}  // namespace

IdDialog::CommandObserver IdDialog::SetCommandObserver(CommandObserver observer)
{
    std::swap(Observer(), observer);
    return observer;
}

IdDialog* IdDialog::OwnerOf(const QWidget& control)
{
    for (QWidget* parent = control.parentWidget(); parent; parent = parent->parentWidget())
        if (auto* dialog = dynamic_cast<IdDialog*>(parent))
            return dialog;
    return nullptr;
}

bool IdDialog::DispatchCommand(int id)
{
    return Dispatch(id, true);
}

bool IdDialog::Dispatch(int id, bool reportUnhandled)
{
    if (const CommandObserver& observer = Observer(); observer && observer(*this, id))
        return true;
    if (id == 1)
        OnOK();
    else if (id == 2)
        OnCancel();
    else if (!OnCommand(id)) {
        if (reportUnhandled)
            qx::platform::ReportFault("unhandled command " + std::to_string(id) + " in " +
                                      qx::platform::ReadableTypeName(typeid(*this).name()));
        return false;
    }
    return true;
}

int IdDialog::DluX(int x)
{
    return (x * 6 + (x >= 0 ? 2 : -2)) / 4;
}

int IdDialog::DluY(int y)
{
    return (y * 13 + (y >= 0 ? 4 : -4)) / 8;
}

QRect IdDialog::Dlu(int x, int y, int cx, int cy)
{
    return QRect(DluX(x), DluY(y), DluX(cx), DluY(cy));
}

bool IdDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void IdDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(1);
}

void IdDialog::OnCancel()
{
    EndDialog(2);
}

bool IdDialog::OnCommand(int)
{
    return false;
}

std::intptr_t IdDialog::OnMessage(unsigned, std::uintptr_t, std::intptr_t)
{
    return 0;
}

void IdDialog::OnTimer(int) {}

void IdDialog::DoDataExchange(FieldExchange&) {}

void IdDialog::ConnectButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        bool ok = false;
        const int id = button->objectName().toInt(&ok);
        // A button inside a page or a tool window that is an IdDialog of its own is that
        // dialog's, even when this one is shown first.
        if (!ok || button->property("qxCommand").isValid() || OwnerOf(*button) != this)
            continue;
        // The command id and the dialog it goes to, for whoever looks (the workflow tests).
        button->setProperty("qxCommand", id);
        button->setProperty("qxCommandTarget", QVariant::fromValue<QObject*>(this));
        // Our own handling of Enter; Qt's default-button handling would bypass it.
        if (auto* push = dynamic_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
        // A check box or radio button needs no handler: its state is read later.
        connect(button, &QAbstractButton::clicked, this, [this, id, button] { Dispatch(id, !button->isCheckable()); });
    }
}

void IdDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Buttons made since the last showing (by OnInitDialog, or a page added later) are
    // connected now.
    ConnectButtons();
    if (m_bInitDone)
        return;
    m_bInitDone = true;
    OnInitDialog();
    ConnectButtons();
}

void IdDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DispatchCommand(m_nDefId);
            return;
        case Qt::Key_Escape:
            DispatchCommand(2);
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void IdDialog::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : m_timers) {
        if (qtId == event->timerId()) {
            OnTimer(id);
            return;
        }
    }
    QDialog::timerEvent(event);
}

void IdDialog::accept()
{
    DispatchCommand(1);
}

void IdDialog::reject()
{
    DispatchCommand(2);
}

}  // namespace qx::ui
