#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

// Asks for the name of a new layer, or the new name of a layer: the caller may set the
// caption and the label before running it. On OK the name holds what was entered
// (UTF-8); a name that is empty, 30 bytes or longer or holds a colon is refused with a
// message and the dialog stays.
class CNewLayerDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17146;
    static constexpr int IDC_LABEL = 15186;
    static constexpr int IDC_NAME = 15113;
    static constexpr int IDC_OK = 1;
    static constexpr int IDC_CANCEL = 2;
    static constexpr unsigned kCaptionAdd = 16170;
    static constexpr unsigned kCaptionRename = 16171;
    static constexpr unsigned kLabel = 16172;
    // Names of this many bytes or more are too long.
    static constexpr std::size_t kTooLongBytes = 30;

    explicit CNewLayerDlg(QWidget* parent = nullptr);
    ~CNewLayerDlg() override;

    // The text id of the message that refuses the name (7301, 7426, 7300); 0 when valid.
    static unsigned CheckName(const std::string& name);

    std::string m_strName;
    std::u16string m_strCaption;
    std::u16string m_strLabel;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    void OnOK() override;
};
