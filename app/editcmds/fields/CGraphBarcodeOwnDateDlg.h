#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

// "Selbstdefinierte Bezeichner": the user's own names for days, weekdays, months and
// years, one row each (type, name, identifiers ended by ':'). OK is enabled only while
// every row is valid; on OK the four parallel lists hold one entry per named row.
class CGraphBarcodeOwnDateDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17125;
    enum : int {
        IDC_HINT = 14518,
        IDC_GROUP = 15304,
        IDC_TYPE_HEADER = 14520,
        IDC_NAME_HEADER = 14521,
        IDC_IDENTIFIERS_HEADER = 14522,
        IDC_COUNT_NOTE = 15305,
    };
    // By row (day, weekday, month, year).
    static constexpr int kTypeIds[4] = {14332, 14334, 14336, 14338};
    static constexpr int kNameIds[4] = {14331, 14333, 14335, 14337};
    static constexpr int kIdentifierIds[4] = {14460, 14461, 14462, 14463};

    explicit CGraphBarcodeOwnDateDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeOwnDateDlg() override;

    void GetStatements(std::vector<std::string>& out) const { out = m_Statements; }
    void GetKinds(std::vector<std::string>& out) const { out = m_Kinds; }
    void GetNames(std::vector<std::string>& out) const { out = m_Names; }
    void GetIdentifiers(std::vector<std::string>& out) const { out = m_Identifiers; }
    void SetStatements(const std::vector<std::string>& in) { m_Statements = in; }
    void SetKinds(const std::vector<std::string>& in) { m_Kinds = in; }
    void SetNames(const std::vector<std::string>& in) { m_Names = in; }
    void SetIdentifiers(const std::vector<std::string>& in) { m_Identifiers = in; }

    // Enables OK when all four rows pass; whether they do.
    bool ValidateRows();
    // OK: the four lists from the named rows, then closed (no data exchange).
    void OnOkButton();

protected:
    bool OnInitDialog() override;
    bool OnControlNotify(int id, int code) override;
    void OnOK() override;

private:
    std::string RowText(int id) const;

    std::vector<std::string> m_Statements;
    std::vector<std::string> m_Kinds;
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Identifiers;
};
