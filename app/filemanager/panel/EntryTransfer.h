#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/CQuorvantixOleDataSource.h"

class CCorrectionMatrixSet;
class CQuorvantixFileDialog;
class CQuorvantixFileTransferDialog;
class PPersistent;
namespace qx::shell {
class CActiveDatabaseControl;
}

// Copying entries between the file manager's panes (and within one database), and the
// entries dragged out of a tree as files. A job travels with everything it needs; entries
// the target holds already are asked about once per kind (the answers and the entries
// handled in this run are the transfer's state); the receiving pane's local copy and the
// own files of fonts and logos follow. The panel owns one and hands out its interface to
// the importer and the remote requests.
class CEntryTransfer {
public:
    explicit CEntryTransfer(CQuorvantixFileDialog& panel);
    ~CEntryTransfer();
    CEntryTransfer(const CEntryTransfer&) = delete;
    CEntryTransfer& operator=(const CEntryTransfer&) = delete;

    // Button 11107 and command 50502: the active pane's selection into the other pane.
    void OnTransfer();
    void TransferSelectedEntries(std::string selection);
    void CopyEntry(const std::string& category, const std::string& name, qx::shell::CActiveDatabaseControl& source,
                   qx::shell::CActiveDatabaseControl& target, bool ask, bool templateIdentity);
    // A job with everything it needs; newName in: the job's name in the target (empty: its
    // own), out: the name it was stored under.
    void CopyEntryWithDependencies(const std::string& category, const std::string& name,
                                   qx::shell::CActiveDatabaseControl& source, qx::shell::CActiveDatabaseControl& target,
                                   bool templateIdentity, bool ask, std::string& newName);
    bool CopySingleEntry(const std::string& category, const std::string& name, std::string& targetName,
                         qx::shell::CActiveDatabaseControl& source, qx::shell::CActiveDatabaseControl& target, bool ask);
    // 0 absent from the target, else an answer of the transfer dialog (10..16); -1 when the
    // target cannot be asked.
    int ResolveNameConflict(const std::string& category, std::string& targetName,
                            qx::shell::CActiveDatabaseControl& source, qx::shell::CActiveDatabaseControl& target, bool ask);
    // templateTarget: the name a copied job's template is stored under (empty: targetName).
    bool CopyDbObject(const std::string& category, const std::string& name, const std::string& targetName,
                      qx::shell::CActiveDatabaseControl& source, qx::shell::CActiveDatabaseControl& target,
                      bool templateIdentity, bool orderPass, const std::string& templateTarget = {});
    // The entry as the control (the client's when none) holds it, into the receiving pane's
    // local copy under targetName.
    bool FetchEntryIntoLocalDatabase(const std::string& category, const std::string& name, std::string targetName,
                                     bool writeFiles, const std::string& newTemplateId,
                                     qx::shell::CActiveDatabaseControl* from = nullptr);
    bool WriteOfflineObjectFile(PPersistent& object, const std::string& category, const std::string& name);
    bool RenewTemplateText(const std::string& name, std::string& text);
    // The trees' BeginDrag: the selected entries dragged out as files written on demand.
    void BeginDragEntries(bool left);
    // The drag's data of the tree's selection (the drag takes it; tests read it).
    CQuorvantixOleDataSource* MakeDragData(bool left);
    // Entries a transfer left out because the target could not be asked about them.
    const std::vector<std::string>& GetUncheckedNames() const { return m_uncheckedNames; }
    // A new run: no answers given, nothing handled.
    void ResetTransferFlags();
    // Closes the question of a run the controller's loss ends.
    void CloseQuestion();
    // Where an import in maintenance mode puts the correction files it reads (the main
    // window's set, which the layout editor loads from); none until the panel is given one.
    void SetCorrectionMatrices(CCorrectionMatrixSet* set) { m_pCorrectionMatrices = set; }
    CCorrectionMatrixSet* GetCorrectionMatrices() const { return m_pCorrectionMatrices; }

    // The run's state (the remote requests preset the answers; tests read it).
    std::uint8_t m_bCopyToOtherPane = 0;
    std::uint8_t m_bOverwriteAll = 0;
    std::uint8_t m_bSkipAll = 0;
    std::uint8_t m_bTransferCancelled = 0;
    std::string m_strHandledEntries;
    std::array<int, 5> m_nTransferAnswer{-1, -1, -1, -1, -1};
    std::vector<std::string> m_uncheckedCategories, m_uncheckedNames;

    // The slot of a kind's answer in m_nTransferAnswer (-1 for kinds not asked about).
    static int PresetAnswerIndex(const std::string& category);

private:
    bool IsHandled(const std::string& category, const std::string& name) const;
    void MarkHandled(const std::string& category, const std::string& name);
    bool AskNewName(std::string& name);
    int AskTransferQuestion(const std::string& category, const std::string& name);
    void GiveNewIdentity(const std::string& category, const std::string& name);
    void NoteUnchecked(const std::string& category, const std::string& name)
    {
        m_uncheckedCategories.push_back(category);
        m_uncheckedNames.push_back(name);
    }
    void ShowUncheckedEntries();

    CQuorvantixFileDialog& m_panel;
    std::unique_ptr<CQuorvantixFileTransferDialog> m_pTransferDialog;
    // The entries of the drag running now (its data source reads them).
    CQuorvantixOleDataSource::Items m_dragItems;
    CCorrectionMatrixSet* m_pCorrectionMatrices = nullptr;
};
