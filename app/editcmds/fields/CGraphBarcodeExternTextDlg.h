#pragma once
#include <string>

#include "app/editcmds/fields/FieldDialogBase.h"

class QSpinBox;

// "Externer Text": the values of an operator prompt (name, standard text, length,
// behaviour, encoding). It builds no field: the caller reads the values after OK. In
// binary mode the standard text takes hexadecimal digits only and the length is even.
class CGraphBarcodeExternTextDlg : public qx::editcmds::CFieldDialogBase {
public:
    static constexpr int kTemplateId = 17123;
    static constexpr int kMaxLength = 512;
    enum : int {
        IDC_NAME_LABEL = 14494,
        IDC_TEXT_LABEL = 14495,
        IDC_LENGTH_LABEL = 14496,
        IDC_BEHAVIOUR_GROUP = 14499,
        IDC_ENCODING_GROUP = 14501,
        IDC_NAME = 14458,
        IDC_TEXT = 14467,
        IDC_LENGTH = 14329,
        IDC_LENGTH_SPIN = 14500,
        IDC_STANDARD = 15386,
        IDC_ONCE_WARNING = 15387,
        IDC_ONCE_ERROR = 15388,
        IDC_PLAIN = 15389,
        IDC_BINARY = 15390,
    };

    explicit CGraphBarcodeExternTextDlg(QWidget* parent = nullptr);
    ~CGraphBarcodeExternTextDlg() override;

    void SetFieldName(const std::string& name) { m_strName = name; }
    const std::string& GetFieldName() const { return m_strName; }
    void SetStandardText(const std::u16string& text) { m_strText = text; }
    const std::u16string& GetStandardText() const { return m_strText; }
    void SetLength(int length) { m_nLength = length; }
    int GetLength() const { return m_nLength; }
    void SetOnceFlag(unsigned char once) { m_bOnce = once; }
    unsigned char GetOnceFlag() const { return m_bOnce; }
    void SetOnceMode(int mode) { m_nOnceMode = mode; }
    int GetOnceMode() const { return m_nOnceMode; }
    // Hexadecimal input on or off, the spin's steps and range with it; an odd length is
    // raised by one in binary mode.
    void SetBinary(bool binary);
    bool IsBinary() const { return m_nBinary != 0; }

    void OnStandardTextChange();
    void ConfigureSpin();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnControlNotify(int id, int code) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ReadControls();
    void WriteControls();
    std::u16string EditText() const;
    void OnLengthKillFocus();

    std::string m_strName;
    std::u16string m_strText;
    int m_nLength = 1;
    unsigned char m_bOnce = 0;
    int m_nOnceMode = 0;
    int m_nBinary = 0;
    bool m_bInitialised = false;
    bool m_bWriting = false;
};
