#pragma once
#include <QString>

#include "uikit/IdDialog.h"

class CTreeDialog;
class QComboBox;
class QTableWidget;
class QTreeWidgetItem;

namespace qx::platform {
class ProfileStore;
}

// The tree's search dialog (template 207): a name pattern with '*' and '?', the last
// seven patterns from the control library's profile, the matching items with their
// category, size and date, sortable by header; a double-click on a result ends it
// with OK and names what to open.
class CSearchDialog : public qx::ui::IdDialog {
public:
    static constexpr int kTemplateId = 207;
    static constexpr int kSearchText = 202;   // combo box: history and pattern
    static constexpr int kStartButton = 203;  // default button
    static constexpr int kCancelButton = 204;
    static constexpr int kResultList = 205;
    static constexpr int kSearchLabel = 206;
    static constexpr int kHistorySize = 7;
    static constexpr const char* kHistorySection = "File\\SearchItems";

    explicit CSearchDialog(CTreeDialog& owner);
    ~CSearchDialog() override;

    // What a double-click chose: the result's name and category (empty when none).
    const QString& GetFoundName() const { return m_strFoundName; }
    const QString& GetFoundCategory() const { return m_strFoundCategory; }
    bool HasResults() const { return m_bResults; }

    // Button 203: searches for the combo box's text.
    void StartSearch();
    // A click on a result column's header.
    void SortResults(int column);
    // A double-click in the result list at a point of its viewport.
    void OpenResultAt(const QPoint& viewportPos);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillHistory(qx::platform::ProfileStore& profile);
    void UpdateHistory(const QString& text);
    void Walk(const QTreeWidgetItem* parent);
    void AddResult(const QString& name, const QString& category, const QString& size, const QString& date);

    CTreeDialog& m_owner;
    QComboBox* m_pSearch;
    QTableWidget* m_pResults;
    QString m_strSearch;
    QString m_strFoundName;
    QString m_strFoundCategory;
    bool m_bResults = false;
};
