#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CUnicodeComboboxEx;
class CUnicodeListCtrl;
class QToolButton;

namespace qx::shell {
class CActiveLaserControl;
}

// The up-down control beside the element list: two arrows, each press a position change
// (-1 up, +1 down).
class JobListUpDown : public QWidget {
public:
    explicit JobListUpDown(QWidget* parent = nullptr);
    void SetHandler(std::function<void(int)> handler) { m_handler = std::move(handler); }
    QToolButton* GetButton(int delta) const { return delta < 0 ? m_up : m_down; }

private:
    std::function<void(int)> m_handler;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

// The job-lists dialog of the job panel: the operator creates, edits and deletes the
// template lists (mode 0), batches (1) or sequences (2) of the selected database. It works
// on a copy of the local database's jobs; OK writes every job of its kind to the controller's
// database and the local one, Cancel writes nothing. The controller's actual job cannot be
// changed here.
class COperationJoblistDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 9604;
    static constexpr int IDC_ELEMENTS = 9195;
    static constexpr int IDC_TEMPLATE_LABEL = 9225;
    static constexpr int IDC_CONFIG_LABEL = 9227;
    static constexpr int IDC_TEMPLATE_VALUE = 9228;
    static constexpr int IDC_PARAMETER_VALUE = 9229;
    static constexpr int IDC_CONFIG_VALUE = 9230;
    static constexpr int IDC_ADD = 9277;
    static constexpr int IDC_REMOVE = 9278;
    static constexpr int IDC_EDIT = 9279;
    static constexpr int IDC_JOB = 9280;
    static constexpr int IDC_PARAMETER_LABEL = 9281;
    static constexpr int IDC_UPDOWN = 9284;
    static constexpr int IDC_DELETE_JOB = 9348;
    static constexpr int IDC_NEW_JOB = 9356;
    static constexpr int IDC_INFO_FRAME = 4244;
    static constexpr int IDC_JOB_FRAME = 4246;
    static constexpr int kNumberColumnWidth = 60;

    struct Element {
        std::u16string templateName;
        std::uint8_t number = 0;
    };
    struct Job {
        std::u16string name;
        std::vector<Element> elements;
    };

    COperationJoblistDlg(QWidget* parent, const qx::shell::AppServices& services, int mode, qx::shell::CActiveLaserControl* laser);
    ~COperationJoblistDlg() override;

    // The dialog modally over the job panel (parent); true on OK.
    static bool Run(QWidget* parent, const qx::shell::AppServices& services, int mode, qx::shell::CActiveLaserControl& laser);
    // Writes one job map (select code and job pairs) under the name as the dialog stores its
    // lists: on the database client's side first, then into its local copy, which a failed
    // write leaves as it was. False when the database did not take it.
    static bool StoreJobMap(CDatabaseClient& database, CDirtyFlagRegistry& dirtyFlags, const std::string& name,
                            const std::vector<std::pair<int, std::string>>& entries);

    void LoadLists();
    void FillListCombo();
    void FillElementList();
    void UpdateActualJobFlag();
    void UpdateButtons();
    void UpdateInfo();
    void SetUpColumns();
    // Writes the jobs of the dialog's kind; false when a job could not be written (its old
    // entry stays).
    bool SaveLists();

    void OnDeleteJob();
    void OnNewJob();
    void OnRemoveElements();
    void OnAddElement();
    void OnEditElement();
    void OnJobSelected();
    void OnElementClicked();
    void OnMoveElement(int delta);

    // For tests.
    const std::vector<Job>& GetJobs() const { return m_Jobs; }
    const std::vector<std::u16string>& GetTemplates() const { return m_Templates; }
    CUnicodeListCtrl* GetElementList() const { return m_ElementList; }
    CUnicodeComboboxEx* GetJobCombo() const { return m_JobCombo; }
    bool IsModified() const { return m_bModified != 0; }
    bool IsActualJobShown() const { return m_bActualJobShown != 0; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id) override;

private:
    const qx::shell::AppServices m_Services;
    Job* SelectedJob();
    // The selected rows, ascending.
    std::vector<int> SelectedRows() const;
    void SelectRow(int row);
    // The laser control's "ActualJob"; false when it cannot be read.
    bool ReadActualJob(std::u16string& job);
    // Whether the local database holds an entry of the dialog's kind under the name.
    bool HasOwnKindEntry(const std::string& name) const;

    int m_nMode = 0;
    CUnicodeListCtrl* m_ElementList = nullptr;
    CUnicodeComboboxEx* m_JobCombo = nullptr;
    std::uint8_t m_bModified = 0;
    CImageList m_ImageList;
    JobListUpDown* m_SpinButton = nullptr;
    qx::shell::CActiveLaserControl* m_pLaserControl = nullptr;
    std::vector<Job> m_Jobs;
    std::vector<std::u16string> m_Templates;
    std::vector<std::u16string> m_NamesToErase;
    std::uint8_t m_bActualJobShown = 0;
};
