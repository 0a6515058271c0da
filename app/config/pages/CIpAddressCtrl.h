#pragma once
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QLineEdit;

// The IPv4 address field: four parts of 0 to 255 separated by dots, as the address
// control of the dialogs showed it. A typed "." or a third digit moves on to the next part;
// an empty part reads as 0, so an empty field is "0.0.0.0".
class CIpAddressCtrl : public QWidget {
public:
    explicit CIpAddressCtrl(QWidget* parent = nullptr);
    ~CIpAddressCtrl() override;

    // Dotted text; a text that is not four parts of 0 to 255 empties the field (false).
    bool SetAddress(std::string_view dotted);
    // The dotted text, each empty part as 0.
    std::string GetAddress() const;
    void ClearAddress();
    bool IsBlank() const;
    // The part's edit (0 to 3).
    QLineEdit* Part(int index) const { return m_parts[static_cast<std::size_t>(index)]; }

    // Called on every change of a part and when the focus enters the field.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    std::array<QLineEdit*, 4> m_parts{};
    std::function<void()> m_onChange;
};
