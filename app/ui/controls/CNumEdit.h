#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/controls/CSKPEdit.h"

// The numeric edit: it repairs its text after every change (a refused change puts the last
// valid text back), keeps a given number of decimals, may check a range, refuse negative
// values or an empty field, and converts between the text (millimetres or inches) and the
// model's lengths in 1/10000 mm. Numbers are read in the C locale's form; a decimal field
// takes a typed comma as its point, and a separator a field cannot take (any in a whole-number
// field, a second one in a decimal field) is refused with the number message. A double-click
// opens the decimal keypad when the application's soft-keyboard setting is on.
class CNumEdit : public CSKPEdit {
public:
    explicit CNumEdit(QWidget* parent = nullptr);
    ~CNumEdit() override;

    // 1 decimal numbers (the default), 0 whole base-10 numbers.
    void SetNumberType(int type) { m_nNumberType = type; }
    int GetNumberType() const { return m_nNumberType; }
    void SetRange(float minimum, float maximum);
    void GetRange(float& minimum, float& maximum) const;
    void SetRangeInt(int minimum, int maximum);
    void GetRangeInt(int& minimum, int& maximum) const;
    void SetRangeByte(std::uint8_t minimum, std::uint8_t maximum);
    void GetRangeByte(std::uint8_t& minimum, std::uint8_t& maximum) const;
    void EnableRangeCheck(bool on) { m_bRangeCheck = on; }
    void SetNoNegative(bool on) { m_bNoNegative = on; }
    void SetAllowEmpty(bool on) { m_bAllowEmpty = on; }
    // Digits kept after the point; -1 any.
    void SetDecimals(int decimals) { m_nDecimals = decimals; }
    int GetDecimals() const { return m_nDecimals; }
    // Unit factor between lengths and the text: 1 for millimetres, 25.4 for inches.
    void SetScale(float scale) { m_fScale = scale; }
    float GetScale() const { return m_fScale; }

    // Shows a number text in normal form: a point always, the decimals cut, zeros at the end
    // dropped down to one digit after the point ("1.500" → "1.5", "10" → "10.0").
    void SetText(std::string_view text);
    // The whole text as a number; ok false (value unchanged) when anything follows it or it
    // is out of range.
    void GetValue(float& value, bool& ok) const;
    void GetIntValue(int& value, bool& ok) const;
    // Shows the length (1/10000 mm) in the edit's unit.
    void SetScaledValue(int internal);
    // The length for the text, halves away from zero; beyond the int range the nearest
    // limit and ok false.
    void GetScaledValue(int& internal, bool& ok) const;

    bool IsTyped() const { return m_bTyped; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void OnLButtonDblClk(QMouseEvent* event) override;
    void TakeKeypadText(const QString& text) override;
    // The repair after a change of the text (EN_UPDATE).
    void OnUpdate();
    // A decimal comma becomes the point; true when a separator the user gave that the field
    // cannot take was refused (the last valid text back, the number message shown). The
    // program's own texts ("3.0" in a whole-number field) are left to the silent repair.
    bool RefuseSeparator(std::string& text);

    void Replace(const std::string& text);

    int m_nNumberType = 1;
    std::string m_strLastValid;
    std::uint32_t m_dwSavedSel = 0;  // start in the low, end in the high 16 bits
    bool m_bUpdating = false;
    float m_fMax = 0;
    float m_fMin = 0;
    bool m_bRangeCheck = false;
    bool m_bNoNegative = false;
    bool m_bAllowEmpty = false;
    int m_nDecimals = -1;
    float m_fScale = 1.0f;
    bool m_bTyped = false;
    bool m_bUserEdit = false;  // the change under way comes from a key or the keypad
};

// The numeric edit that lets the focus go whatever its text.
class CNumerEdit : public CNumEdit {
public:
    explicit CNumerEdit(QWidget* parent = nullptr) : CNumEdit(parent) {}

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
