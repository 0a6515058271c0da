/*
 * Edits the job lists, batches or sequences of the order database in a modal dialog; the mode
 * picks the kind. LoadLists copies the entries of that kind into m_Jobs, the handlers edit this
 * copy and note deleted names, and SaveLists writes it on OK, to the controller first and then to
 * the local database. Row i of the job box stands for m_Jobs[i], so a changed copy needs its
 * controls refilled before the buttons are updated from the selection. StoreJobMap writes a single
 * map without the dialog.
 */
#include "app/shell/COperationJoblistDlg.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/shell/CDirtyFlags.h"
#include "app/shell/COperationJobNewDlg.h"
#include "app/shell/HostedControls.h"
#include "app/shell/internal/JobPanelBitmaps.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/CUnicodeListCtrl.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dialogs/CAddBatchSeqTemplateDlg.h"
#include "app/ui/dialogs/CAddModifyTemplateListItem.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;
using JoblistDlg = COperationJoblistDlg;

namespace {

// Highest element number, itself allowed. Elements keep their number in eight bits, so raising
// this needs a wider type there as well.
constexpr int kMaxNumber = 255;
constexpr int kJobImage = 1;
constexpr int kImageWidth = 24;
constexpr unsigned kTextNumber = 9329, kTextTemplate = 9330;
constexpr unsigned kTextUniqueNumber = 9345, kTextNameExists = 9351, kTextDeleteQuestion = 9358;
constexpr unsigned kTextActualJob = 11340, kTextNotStored = 9609;
// Caption and group box text by mode: lists, batches, sequences.
constexpr unsigned kCaptions[] = {9604, 9611, 9606};
// Indexed directly with m_nMode, like the captions, which is why the constructor limits the mode
// to 0 to 2.
constexpr unsigned kGroupTexts[] = {9346, 9350, 9355};
// The written mode value by mode (a batch steps, a sequence does not).
constexpr int kModeValues[] = {0, 0, 1};
// Controls whose text is the catalogue text of their id.
constexpr unsigned kLocalised[] = {9348, 9356, 9277, 9278, 9279, 1, 2, 4244, 9225, 9281, 9227};

// 345 × 266 dialog units.
constexpr DialogItem kItems[] = {
    {JoblistDlg::IDC_JOB_FRAME, qx::appui::kGroupBox, 7, 3, 331, 172, 0},
    {JoblistDlg::IDC_JOB, MakeControl<CUnicodeComboboxEx>, 14, 15, 196, 14, 0},
    {JoblistDlg::IDC_NEW_JOB, qx::appui::kPushButton, 216, 15, 55, 14, JoblistDlg::IDC_NEW_JOB},
    {JoblistDlg::IDC_DELETE_JOB, qx::appui::kPushButton, 276, 15, 55, 14, JoblistDlg::IDC_DELETE_JOB},
    {JoblistDlg::IDC_ELEMENTS, MakeControl<CUnicodeListCtrl>, 14, 35, 294, 116, 0},
    {JoblistDlg::IDC_UPDOWN, MakeControl<JobListUpDown>, 313, 74, 14, 30, 0},
    {JoblistDlg::IDC_ADD, qx::appui::kPushButton, 14, 155, 70, 14, JoblistDlg::IDC_ADD},
    {JoblistDlg::IDC_REMOVE, qx::appui::kPushButton, 90, 155, 70, 14, JoblistDlg::IDC_REMOVE},
    {JoblistDlg::IDC_EDIT, qx::appui::kPushButton, 166, 155, 70, 14, JoblistDlg::IDC_EDIT},
    {JoblistDlg::IDC_INFO_FRAME, qx::appui::kGroupBox, 7, 179, 331, 60, JoblistDlg::IDC_INFO_FRAME},
    {JoblistDlg::IDC_TEMPLATE_LABEL, qx::appui::kStatic, 14, 193, 80, 9, JoblistDlg::IDC_TEMPLATE_LABEL},
    {JoblistDlg::IDC_TEMPLATE_VALUE, qx::appui::kEdit, 98, 191, 233, 12, 0},
    {JoblistDlg::IDC_PARAMETER_LABEL, qx::appui::kStatic, 14, 208, 80, 9, JoblistDlg::IDC_PARAMETER_LABEL},
    {JoblistDlg::IDC_PARAMETER_VALUE, qx::appui::kEdit, 98, 206, 233, 12, 0},
    {JoblistDlg::IDC_CONFIG_LABEL, qx::appui::kStatic, 14, 223, 80, 9, JoblistDlg::IDC_CONFIG_LABEL},
    {JoblistDlg::IDC_CONFIG_VALUE, qx::appui::kEdit, 98, 221, 233, 12, 0},
    {1, qx::appui::kPushButton, 226, 246, 53, 14, 1},
    {2, qx::appui::kPushButton, 285, 246, 53, 14, 2},
};
constexpr qx::appui::DialogTemplate kTemplate{JoblistDlg::kTemplateId, 345, 266, kItems, "MS Shell JoblistDlg", 8};

// The catalogue text with its one "%s" replaced.
std::u16string JlFormat(unsigned id, std::u16string_view argument)
{
    std::u16string text = qx::appui::LoadTextW(id);
    if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos)
        text.replace(at, 2, argument);
    return text;
}

// The result may be null, and the users in this code test for that before they touch an entry.
CPerDatabase* JlDatabase(const CDatabaseClient& client)
{
    return client.GetDatabase();
}

// A job map of the pairs, into the object control (for the server) and as the local copy;
// null when the control refused an entry.
std::unique_ptr<PPersistent> FillJobMap(qx::shell::CActiveDbObject& object, CPerDatabase* database,
                                        const std::vector<std::pair<int, std::string>>& entries)
{
    // Both copies are filled in the same loop, so the controller and the local database get the
    // same entries. Dispatch errors are left to the callers, which catch them.
    auto list = std::make_unique<COrderMap>(database);
    object.CreateDbObject("COrderMap");
    for (const auto& [number, templ] : entries) {
        // The control takes number and template as one text: number 7 with template "Box" goes in
        // as "7:Box". A refused entry ends the whole map, and the half-filled local copy is
        // deleted with its pointer.
        if (!object.SetPropertyW("Insert", std::to_string(number) + ":" + templ))
            return nullptr;
        list->SetJobName(number, templ.c_str());
    }
    return list;
}

}  // namespace

// Two stacked arrow buttons that report a click as a step, -1 for up and 1 for down. Without a
// handler a click does nothing.
JobListUpDown::JobListUpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {m_up, m_down}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    QObject::connect(m_up, &QToolButton::clicked, this, [this] {
        if (m_handler)
            m_handler(-1);
    });
    QObject::connect(m_down, &QToolButton::clicked, this, [this] {
        if (m_handler)
            m_handler(1);
    });
}

COperationJoblistDlg::COperationJoblistDlg(QWidget* parent, const qx::shell::AppServices& services, int mode,
                                           qx::shell::CActiveLaserControl* laser)
    : CUnicodeDialog(kTemplate, parent), m_Services(services), m_nMode(std::clamp(mode, 0, 2)), m_pLaserControl(laser)
{
    m_ElementList = Item<CUnicodeListCtrl>(IDC_ELEMENTS);
    m_JobCombo = Item<CUnicodeComboboxEx>(IDC_JOB);
    m_SpinButton = Item<JobListUpDown>(IDC_UPDOWN);
    // Several rows can be selected for removal. Editing, moving and the info fields use the
    // topmost one.
    m_ElementList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int id : {IDC_TEMPLATE_VALUE, IDC_PARAMETER_VALUE, IDC_CONFIG_VALUE})
        if (auto* edit = Item<QLineEdit>(id))
            edit->setReadOnly(true);
    // This signal comes from a choice of the user and not from setCurrentIndex. Code that changes
    // the row itself therefore has to refresh the element list and the buttons on its own.
    QObject::connect(m_JobCombo, &QComboBox::activated, this, [this] { OnJobSelected(); });
    QObject::connect(m_ElementList, &QTableWidget::itemSelectionChanged, this, [this] { OnElementClicked(); });
    QObject::connect(m_ElementList, &QTableWidget::cellDoubleClicked, this, [this] { OnEditElement(); });
    m_SpinButton->SetHandler([this](int delta) { OnMoveElement(delta); });
}

COperationJoblistDlg::~COperationJoblistDlg() = default;

// True means the dialog was closed with OK. Whether every job could be stored is not part of the
// result.
bool COperationJoblistDlg::Run(QWidget* parent, const qx::shell::AppServices& services, int mode,
                               qx::shell::CActiveLaserControl& laser)
{
    COperationJoblistDlg dialog(parent, services, mode, &laser);
    return dialog.DoModal() == 1;
}

bool COperationJoblistDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    for (unsigned id : kLocalised)
        SetDlgItemTextFromId(this, id);
    // Elements of a list are ordered by number, so they get the edit button; batches and sequences
    // are ordered by position, so they get the arrows instead.
    if (m_nMode == 0)
        m_SpinButton->hide();
    else
        GetDlgItem(IDC_EDIT)->hide();
    SetUnicodeTitle(qx::appui::LoadTextW(kCaptions[m_nMode]));
    // The list of lists is named by the frame around it (list, sequence or batch).
    const QString group = QString::fromStdU16String(qx::appui::LoadTextW(kGroupTexts[m_nMode]));
    if (auto* frame = Item<QGroupBox>(IDC_JOB_FRAME))
        frame->setTitle(group);
    m_JobCombo->setAccessibleName(group);
    SetUpColumns();
    m_ImageList.Create(qx::shell::LoadJobImages(11501), kImageWidth, 2, 0xFFFFFF);
    m_JobCombo->SetImageList(&m_ImageList);
    GetDlgItem(1)->setEnabled(false);
    // The order matters from here on: the job box is filled from the loaded jobs, the element list
    // from the selected job, and the buttons need the actual job flag.
    LoadLists();
    FillListCombo();
    FillElementList();
    UpdateInfo();
    UpdateActualJobFlag();
    UpdateButtons();
    return true;
}

void COperationJoblistDlg::SetUpColumns()
{
    // Batches and sequences have no numbers, so their first column gets width 0 and the template
    // column takes the whole list. With numbers, a client width of 300 and a number column of 60
    // leave 240.
    const int numberWidth = m_nMode == 0 ? kNumberColumnWidth : 0;
    const int client = m_ElementList->width() - 2 * m_ElementList->frameWidth();
    m_ElementList->InsertColumnW(0, qx::appui::LoadTextW(kTextNumber), qx::appui::LVCFMT_LEFT, numberWidth);
    m_ElementList->InsertColumnW(1, qx::appui::LoadTextW(kTextTemplate), qx::appui::LVCFMT_LEFT,
                                 std::max(0, client - numberWidth));
    m_ElementList->setColumnWidth(0, numberWidth);
}

// Copies the orders of the dialog's kind and the template names out of the database. Nothing is
// written back here, so cancelling the dialog drops the edits with the copy.
void COperationJoblistDlg::LoadLists()
{
    m_Jobs.clear();
    m_Templates.clear();
    CPerDatabase* database = JlDatabase(m_Services.database);
    if (!database)
        return;
    if (CDbMap* orders = database->GetCategory("Order")) {
        for (const char* name : orders->GetNames()) {
            PPersistent* entry = database->GetEntry("Order", name);
            Job job{Utf8ToCStringW(name), {}};
            if (m_nMode == 0) {
                // The three kinds share the "Order" category, so the class of the entry decides
                // whether it belongs to this mode.
                auto* list = dynamic_cast<COrderMap*>(entry);
                if (!list)
                    continue;
                // Walks the whole number range, because used numbers may have gaps. The elements
                // come out in ascending order; numbers 3 and 10 give two elements.
                for (int index = 0; index <= kMaxNumber; ++index)
                    if (const char* templ = list->GetJobName(index))
                        job.elements.push_back({Utf8ToCStringW(templ), std::uint8_t(index)});
            } else {
                auto* sequence = dynamic_cast<CSequentialOrder*>(entry);
                if (!sequence || sequence->GetMode() != (m_nMode == 1))
                    continue;
                for (int i = 0; i < sequence->GetOrderCount(); ++i)
                    if (const char* templ = sequence->GetOrderName(i))
                        job.elements.push_back({Utf8ToCStringW(templ), 0});
            }
            m_Jobs.push_back(std::move(job));
        }
    }
    // Entries that are no CTemplate are left out. These names fill the pickers, whose selection is
    // an index into m_Templates.
    if (CDbMap* templates = database->GetCategory("Template"))
        for (const char* name : templates->GetNames())
            if (dynamic_cast<CTemplate*>(database->GetEntry("Template", name)))
                m_Templates.push_back(Utf8ToCStringW(name));
}

// Has to run after any change to the number or order of m_Jobs, since SelectedJob uses the row as
// an index into it. It selects the first job, so a caller that wants another one sets the row
// afterwards.
void COperationJoblistDlg::FillListCombo()
{
    m_JobCombo->clear();
    for (std::size_t i = 0; i < m_Jobs.size(); ++i) {
        qx::appui::ComboBoxExItemW item;
        item.mask = qx::appui::CBEIF_TEXT | qx::appui::CBEIF_IMAGE | qx::appui::CBEIF_SELECTEDIMAGE;
        item.iItem = int(i);
        item.text = m_Jobs[i].name;
        item.iImage = item.iSelectedImage = kJobImage;
        m_JobCombo->InsertItemW(item);
    }
    if (!m_Jobs.empty())
        m_JobCombo->setCurrentIndex(0);
}

// Null when nothing is selected. The pointer leads into m_Jobs and becomes invalid once a job is
// added or removed.
COperationJoblistDlg::Job* COperationJoblistDlg::SelectedJob()
{
    const int index = m_JobCombo->currentIndex();
    return index >= 0 && index < int(m_Jobs.size()) ? &m_Jobs[std::size_t(index)] : nullptr;
}

void COperationJoblistDlg::FillElementList()
{
    // Without this, clearing the list could run OnElementClicked while it is half filled. Callers
    // update the buttons themselves for the same reason.
    QSignalBlocker blocker(m_ElementList);
    m_ElementList->DeleteAllItems();
    const Job* job = SelectedJob();
    if (!job)
        return;
    for (std::size_t i = 0; i < job->elements.size(); ++i) {
        const Element& element = job->elements[i];
        // A number of 0 in a batch or sequence is just a filler, so its cell stays empty.
        const int row = m_ElementList->InsertItemW(int(i), m_nMode == 0 ? Utf8ToCStringW(std::to_string(element.number))
                                                                          : std::u16string());
        m_ElementList->SetItemTextW(row, 1, element.templateName);
    }
}

std::vector<int> COperationJoblistDlg::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_ElementList->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model gives no fixed order. Sorted rows make front() the topmost row and let
    // OnRemoveElements work from the bottom up.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A row out of range leaves nothing selected. The signals are not blocked here, so the selection
// also runs OnElementClicked and with it the info fields.
void COperationJoblistDlg::SelectRow(int row)
{
    m_ElementList->clearSelection();
    if (row >= 0 && row < m_ElementList->GetItemCount())
        m_ElementList->selectRow(row);
}

// Asks the laser control which job is active. Without a control, with an unreadable property or
// after a dispatch error the result is false and the argument is untouched.
bool COperationJoblistDlg::ReadActualJob(std::u16string& job)
{
    if (!m_pLaserControl)
        return false;
    try {
        std::string actual;
        if (!m_pLaserControl->GetPropertyW("ActualJob", actual))
            return false;
        job = Utf8ToCStringW(actual);
        return true;
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// Remembers whether the selected job is the one active on the laser. UpdateButtons reads this flag
// instead of asking the control at each click on an element.
void COperationJoblistDlg::UpdateActualJobFlag()
{
    m_bActualJobShown = 0;
    std::u16string actual;
    if (const Job* job = SelectedJob(); job && ReadActualJob(actual) && actual == job->name)
        m_bActualJobShown = 1;
}

void COperationJoblistDlg::UpdateButtons()
{
    auto enable = [this](int id, bool on) {
        if (QWidget* item = GetDlgItem(id))
            item->setEnabled(on);
    };
    // Stands before the early return below, so changes to other jobs can still be stored while the
    // active job is selected.
    enable(1, m_bModified != 0);
    // The active job may be looked at but not deleted or changed through these buttons.
    if (m_bActualJobShown) {
        for (int id : {IDC_DELETE_JOB, IDC_ADD, IDC_REMOVE, IDC_EDIT})
            enable(id, false);
        return;
    }
    const bool shown = SelectedJob() != nullptr;
    enable(IDC_DELETE_JOB, shown);
    // Without templates the picker would have nothing to offer.
    enable(IDC_ADD, shown && !m_Templates.empty());
    const bool rowSelected = !SelectedRows().empty();
    enable(IDC_REMOVE, rowSelected);
    if (m_nMode == 0)
        enable(IDC_EDIT, rowSelected);
    else
        m_SpinButton->setEnabled(true);
}

// Shows template, parameter set and configuration of the topmost selected element. The template
// name is read from the list cell and is the key for both queries; with no selection the three
// fields are emptied.
void COperationJoblistDlg::UpdateInfo()
{
    const std::vector<int> rows = SelectedRows();
    std::u16string name;
    if (!rows.empty())
        m_ElementList->GetItemTextW(rows.front(), 1, name);
    std::string parameterSet, config;
    if (!name.empty())
        if (CDatabaseClient* client = &m_Services.database) {
            parameterSet = client->GetJobParameterSet(CStringWToUtf8(name));
            config = client->GetJobConfig(CStringWToUtf8(name));
        }
    const std::pair<int, QString> values[] = {{IDC_TEMPLATE_VALUE, QString::fromStdU16String(name)},
                                              {IDC_PARAMETER_VALUE, QString::fromStdString(parameterSet)},
                                              {IDC_CONFIG_VALUE, QString::fromStdString(config)}};
    for (const auto& [id, text] : values)
        if (auto* edit = Item<QLineEdit>(id))
            edit->setText(name.empty() ? QString() : text);
    update();
}

void COperationJoblistDlg::OnJobSelected()
{
    // Comes first because UpdateButtons depends on the flag. The elements are refilled before the
    // buttons and the info fields, which both read the selected rows.
    UpdateActualJobFlag();
    FillElementList();
    UpdateButtons();
    UpdateInfo();
}

void COperationJoblistDlg::OnElementClicked()
{
    UpdateButtons();
    UpdateInfo();
}

bool COperationJoblistDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_DELETE_JOB:
        OnDeleteJob();
        return true;
    case IDC_NEW_JOB:
        OnNewJob();
        return true;
    case IDC_REMOVE:
        OnRemoveElements();
        return true;
    case IDC_ADD:
        OnAddElement();
        return true;
    case IDC_EDIT:
        OnEditElement();
        return true;
    default:
        // Ids 1 and 2 and whatever else is not listed go to the base class.
        return CUnicodeDialog::OnCommand(id);
    }
}

// Asks for a name until it is free or the user cancels. The new job exists only in m_Jobs until
// SaveLists, which drops it again if it has no elements by then.
void COperationJoblistDlg::OnNewJob()
{
    CPerDatabase* database = JlDatabase(m_Services.database);
    for (;;) {
        COperationJobNewDlg ask(this, m_nMode);
        if (ask.DoModal() != 1)
            return;
        const std::u16string name = ask.GetName();
        const bool listed =
            std::any_of(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return job.name == name; });
        // The first test finds jobs not yet stored, the second one orders of the other kinds,
        // which are not in m_Jobs but share the category. A name deleted in this dialog counts as
        // taken until the deletion is stored.
        if (listed || (database && database->GetEntry("Order", CStringWToUtf8(name).c_str()))) {
            UniMessageBoxId(kTextNameExists, qx::ui::MB_OK | qx::ui::MB_ICONSTOP);
            continue;
        }
        m_Jobs.push_back({name, {}});
        m_bModified = 1;
        FillListCombo();
        // FillListCombo has selected the first row; the new job is the last one.
        m_JobCombo->setCurrentIndex(int(m_Jobs.size()) - 1);
        FillElementList();
        UpdateActualJobFlag();
        UpdateButtons();
        return;
    }
}

// Takes the job out of the copy and notes its name. The database entry is erased later, by
// SaveLists.
void COperationJoblistDlg::OnDeleteJob()
{
    const Job* job = SelectedJob();
    if (!job)
        return;
    if (UniMessageBoxId(kTextDeleteQuestion, qx::ui::MB_YESNO | qx::ui::MB_ICONEXCLAMATION) != qx::ui::IDYES)
        return;
    std::u16string actual;
    // Asked anew, because the laser may have changed to this job since it was selected and the
    // remembered flag would not show that.
    if (ReadActualJob(actual) && actual == job->name) {
        UniMessageBoxId(kTextActualJob, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        return;
    }
    // The name is saved first, as the erase below invalidates the pointer.
    m_NamesToErase.push_back(job->name);
    // The distance from the start of the array is the index of the job: a pointer to the third job
    // gives 2.
    m_Jobs.erase(m_Jobs.begin() + (job - m_Jobs.data()));
    m_bModified = 1;
    FillListCombo();
    FillElementList();
    UpdateButtons();
}

void COperationJoblistDlg::OnAddElement()
{
    Job* job = SelectedJob();
    if (!job)
        return;
    if (m_nMode == 0) {
        int proposed = 0;
        // Proposes one more than the highest number in use: 1 and 5 give 6, and an empty list
        // gives 0. With 255 in use the proposal is 256, which the range test below does not
        // accept.
        for (const Element& element : job->elements)
            proposed = std::max(proposed, element.number + 1);
        CAddModifyTemplateListItem pick(this);
        pick.SetTemplateNames(&m_Templates);
        pick.SetNumber(proposed);
        if (pick.DoModal() != 1)
            return;
        const int index = pick.GetSelection();
        const int number = pick.GetNumber();
        // Besides the template index this protects the cast to eight bits, where 256 would turn
        // into 0.
        if (index < 0 || index >= int(m_Templates.size()) || number < 0 || number > kMaxNumber)
            return;
        // The number is the key of an entry in the job map, so two elements of a list cannot share
        // it.
        if (std::any_of(job->elements.begin(), job->elements.end(),
                        [&](const Element& element) { return element.number == number; })) {
            UniMessageBoxId(kTextUniqueNumber, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            return;
        }
        job->elements.push_back({m_Templates[std::size_t(index)], std::uint8_t(number)});
    } else {
        CAddBatchSeqTemplateDlg pick(this);
        pick.SetTemplateNames(&m_Templates);
        if (pick.DoModal() != 1)
            return;
        const int index = pick.GetSelection();
        if (index < 0 || index >= int(m_Templates.size()))
            return;
        // The position is what counts here, so the number stays 0 and the same template may be
        // added more than once.
        job->elements.push_back({m_Templates[std::size_t(index)], 0});
    }
    m_bModified = 1;
    FillElementList();
    UpdateButtons();
}

void COperationJoblistDlg::OnEditElement()
{
    Job* job = SelectedJob();
    const std::vector<int> rows = SelectedRows();
    if (!job || rows.empty() || rows.front() >= int(job->elements.size()))
        return;
    const int row = rows.front();
    Element& element = job->elements[std::size_t(row)];
    // The picker is preset by an index, so an element whose template is no longer in the database
    // cannot be edited.
    const auto found = std::find(m_Templates.begin(), m_Templates.end(), element.templateName);
    if (found == m_Templates.end())
        return;
    const int index = int(found - m_Templates.begin());
    CAddModifyTemplateListItem pick(this);
    pick.SetTemplateNames(&m_Templates);
    pick.SetModifyMode();
    pick.SetSelection(index, element.number);
    if (pick.DoModal() != 1)
        return;
    const int chosen = pick.GetSelection();
    const int number = pick.GetNumber();
    if (chosen < 0 || chosen >= int(m_Templates.size()) || number < 0 || number > kMaxNumber)
        return;
    // Confirming without a change does not mark the lists as modified.
    if (chosen == index && number == element.number)
        return;
    element = {m_Templates[std::size_t(chosen)], std::uint8_t(number)};
    m_bModified = 1;
    FillElementList();
    // The refill has dropped the selection; restoring it keeps the edited element in view of the
    // buttons and info fields.
    SelectRow(row);
    UpdateButtons();
}

void COperationJoblistDlg::OnRemoveElements()
{
    Job* job = SelectedJob();
    if (!job)
        return;
    const std::vector<int> rows = SelectedRows();
    // From the bottom up, so that an erase does not shift rows still to come: for rows 1 and 3,
    // element 3 goes first and element 1 keeps its place.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it < int(job->elements.size()))
            job->elements.erase(job->elements.begin() + *it);
    m_bModified = 1;
    FillElementList();
    UpdateButtons();
}

// Swaps the topmost selected element with its neighbour. Only the sign of the step counts, and at
// either end of the list nothing happens.
void COperationJoblistDlg::OnMoveElement(int delta)
{
    Job* job = SelectedJob();
    const std::vector<int> rows = SelectedRows();
    if (!job || job->elements.size() < 2 || rows.empty() || delta == 0)
        return;
    const int row = rows.front();
    const int target = delta < 0 ? row - 1 : row + 1;
    if (target < 0 || target >= int(job->elements.size()))
        return;
    std::swap(job->elements[std::size_t(row)], job->elements[std::size_t(target)]);
    m_bModified = 1;
    FillElementList();
    // The selection follows the moved element, so repeated clicks carry the same one further.
    SelectRow(target);
    UpdateButtons();
    UpdateInfo();
}

// Guards the deletion in SaveLists: names are looked up in a category shared by the kinds, and an
// order of another class with the same name must stay. A missing entry gives false as well.
bool COperationJoblistDlg::HasOwnKindEntry(const std::string& name) const
{
    CPerDatabase* database = JlDatabase(m_Services.database);
    PPersistent* entry = database ? database->GetEntry("Order", name.c_str()) : nullptr;
    if (m_nMode == 0)
        return dynamic_cast<COrderMap*>(entry) != nullptr;
    auto* sequence = dynamic_cast<CSequentialOrder*>(entry);
    return sequence && (m_nMode == 2 || sequence->GetMode());
}

// Writes the jobs, then carries out the deletions, then has the file database saved and the tree
// refreshed. Without a database or a hosted object it returns false before anything is stored;
// otherwise false means that at least one job was not written.
bool COperationJoblistDlg::SaveLists()
{
    CDatabaseClient* client = &m_Services.database;
    CPerDatabase* database = JlDatabase(m_Services.database);
    if (!client || !database)
        return false;
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(client->GetDatabaseControl());

    // A job left without elements goes.
    for (auto it = m_Jobs.begin(); it != m_Jobs.end();) {
        if (it->elements.empty()) {
            // Noting the name also removes an older stored version. For a job that was never
            // stored, the deletion below finds no entry and passes over it.
            m_NamesToErase.push_back(it->name);
            it = m_Jobs.erase(it);
        } else {
            ++it;
        }
    }
    qx::shell::CActiveDbObject object;
    try {
        if (!qx::shell::CreateHostedControl(object, qx::dbclient::DbObjectDriver::kProgId))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    // Each job is written over its old entry; only a job written on the controller replaces
    // the local one, so a failed write keeps the old entry on both sides.
    bool allStored = true;
    const int modeValue = kModeValues[m_nMode];
    for (const Job& job : m_Jobs) {
        const std::string name = CStringWToUtf8(job.name);
        std::unique_ptr<PPersistent> local;
        bool stored = false;
        try {
            if (m_nMode == 0) {
                std::vector<std::pair<int, std::string>> entries;
                for (const Element& element : job.elements)
                    entries.emplace_back(element.number, CStringWToUtf8(element.templateName));
                local = FillJobMap(object, database, entries);
            } else {
                auto sequence = std::make_unique<CSequentialOrder>(database);
                object.CreateDbObject("CSequentialOrder");
                object.SetPropertyW("Mode", std::to_string(modeValue));
                sequence->SetMode(modeValue);
                for (std::size_t i = 0; i < job.elements.size(); ++i) {
                    const std::string templ = CStringWToUtf8(job.elements[i].templateName);
                    if (!object.SetPropertyW("Insert", "1:" + templ))
                        break;
                    sequence->InsertOrder(std::int32_t(i), templ);
                }
                local = std::move(sequence);
            }
            // A map refused by the control is null here, and the test keeps the incomplete object
            // from being sent.
            stored = local && control.InsertDbObjectW(object, "Job", name);
        } catch (const qx::DispatchException&) {
            stored = false;
        }
        // On success the database owns the object, so the pointer lets go of it; otherwise the
        // local copy is deleted at the end of this pass.
        if (stored && database->InsertEntry(local.get(), "Order", name.c_str(), true))
            local.release();
        if (!stored) {
            allStored = false;
            UniMessageBox(JlFormat(kTextNotStored, job.name), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        }
    }
    // The deleted jobs go once the others are written; a name written anew stays.
    for (const std::u16string& erased : m_NamesToErase) {
        // A job of that name has been kept or written above, and erasing it now would remove the
        // new entry.
        if (std::any_of(m_Jobs.begin(), m_Jobs.end(), [&](const Job& job) { return job.name == erased; }))
            continue;
        const std::string name = CStringWToUtf8(erased);
        if (!HasOwnKindEntry(name))
            continue;
        // The local entry goes first. An error from the controller is swallowed, so the remaining
        // names are still handled.
        database->EraseEntry("Order", name.c_str(), true);
        try {
            control.EraseEntryW("Order", name);
        } catch (const qx::DispatchException&) {
        }
    }
    object.ReleaseDispatch();
    m_Services.dirtyFlags.MarkAll(2);
    if (qx::IFileManager* files = client->GetFileManager()) {
        files->AutoSave(true);
        files->RefreshDatabaseTree(files->IsFilePaneActive());  // the pane shown holds what was stored
    }
    return allStored;
}

// Stores one job map for callers that do not open the dialog. The result follows the controller:
// once it has accepted the map this is true, whatever the local insert returns.
bool COperationJoblistDlg::StoreJobMap(CDatabaseClient& databaseClient, CDirtyFlagRegistry& dirtyFlags,
                                       const std::string& name, const std::vector<std::pair<int, std::string>>& entries)
{
    CDatabaseClient* client = &databaseClient;
    CPerDatabase* database = JlDatabase(databaseClient);
    if (!client || !database)
        return false;
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(client->GetDatabaseControl());
    qx::shell::CActiveDbObject object;
    bool stored = false;
    std::unique_ptr<PPersistent> local;
    try {
        if (!qx::shell::CreateHostedControl(object, qx::dbclient::DbObjectDriver::kProgId))
            return false;
        local = FillJobMap(object, database, entries);
        stored = local && control.InsertDbObjectW(object, "Job", name);
    } catch (const qx::DispatchException&) {
        stored = false;
    }
    object.ReleaseDispatch();
    // Leaves the local database as it was when the controller did not take the map.
    if (!stored)
        return false;
    // Same rule of ownership as in SaveLists: released on success, otherwise deleted with the
    // pointer.
    if (database->InsertEntry(local.get(), "Order", name.c_str(), true))
        local.release();
    dirtyFlags.MarkAll(2);
    if (qx::IFileManager* files = client->GetFileManager()) {
        files->AutoSave(true);
        files->RefreshDatabaseTree(files->IsFilePaneActive());  // the pane shown holds what was stored
    }
    return true;
}

void COperationJoblistDlg::OnOK()
{
    // The dialog closes whatever the result is. Jobs that could not be written have been named in
    // message boxes by then.
    SaveLists();
    EndDialog(1);
}
