#pragma once
#include <array>
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CDatabaseClient;

// Edits the three database-wide defaults of the layer scripts: the text at the start and
// at the end of every generated script and the scripts' file extension, the text entries
// "LayerScript"/"Header", "Footer" and "Extension" of the selected database. OK writes
// each one whose text changed (CDatabaseClient::CreateTextEntry) and ends with IDOK; an
// extension that could not be part of a file name is refused first (7391).
class CScriptingDefaultsDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17621;
    static constexpr int IDC_HEADER = 15379;
    static constexpr int IDC_FOOTER = 15380;
    static constexpr int IDC_EXTENSION = 15381;
    static constexpr int IDC_EXTENSION_LABEL = 15382;
    static constexpr int IDC_FOOTER_LABEL = 15383;
    static constexpr int IDC_HEADER_LABEL = 15384;

    // database: the client whose selected database holds the entries.
    explicit CScriptingDefaultsDlg(CDatabaseClient& database, QWidget* parent = nullptr);
    ~CScriptingDefaultsDlg() override;

    // The entry names in the order they are written.
    static constexpr std::array<const char*, 3> kEntries = {"Header", "Footer", "Extension"};
    static constexpr const char* kCategory = "LayerScript";

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDatabaseClient& m_Database;
    std::array<std::string, 3> m_values;
    std::array<std::string, 3> m_read;
    std::array<std::string, 3> m_shown;
};
