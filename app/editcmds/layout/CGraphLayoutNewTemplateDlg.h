#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

// "Vorlage erstellen": the name under which a new or saved template is stored, with a
// free name proposed ("Vorlage neu_1", "_2", ... the first no job has). The name edit
// refuses the characters names cannot hold, and OK wants 1 to 29 bytes; whether a job of
// that name exists is the opener's question.
class CGraphLayoutNewTemplateDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17137;
    static constexpr int IDC_LABEL = 15308;
    static constexpr int IDC_NAME = 14900;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;
    static constexpr unsigned kStem = 16003;

    explicit CGraphLayoutNewTemplateDlg(QWidget* parent = nullptr);
    ~CGraphLayoutNewTemplateDlg() override;

    void SetName(const std::string& utf8) { m_strName = utf8; }
    const std::string& GetName() const { return m_strName; }
    // The caption; empty keeps "Vorlage erstellen".
    void SetCaption(std::u16string caption) { m_strCaption = std::move(caption); }
    const std::vector<std::string>& GetJobNames() const { return m_jobNames; }

    // The first "<stem>_<n>" (n from 1) that none of the names equals exactly.
    static std::string ProposeName(const std::string& stem, const std::vector<std::string>& taken);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_strName;
    std::u16string m_strCaption;
    std::vector<std::string> m_jobNames;
};
