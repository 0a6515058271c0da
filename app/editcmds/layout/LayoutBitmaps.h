#pragma once
#include <QPushButton>
#include <array>

// The pictures of the layer dialog, the palette and the logo page, drawn by the program
// and registered as resource bitmaps on first use; and the bitmap button of the class
// library (four pictures: normal, selected (pressed), focus, disabled).

namespace qx::editcmds {

// Registers every picture once (later calls do nothing).
void EnsureLayoutBitmaps();

// Resource ids.
inline constexpr int kHeaderImages = 17457;  // 3 x 16 px: descending, ascending, current column
inline constexpr int kArrowUpNormal = 17462, kArrowUpPressed = 17464, kArrowUpDisabled = 17461;
inline constexpr int kArrowDownNormal = 17458, kArrowDownPressed = 17460, kArrowDownDisabled = 17459;
inline constexpr int kLaserPicture = 17571;

class CBitmapButton : public QPushButton {
public:
    explicit CBitmapButton(QWidget* parent = nullptr);

    // Resource ids; 0: none (the normal one is shown instead).
    void LoadBitmaps(int normal, int selected = 0, int focus = 0, int disabled = 0);
    const std::array<int, 4>& GetBitmaps() const { return m_ids; }
    // The id of the picture drawn in the present state.
    int ShownBitmap() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<int, 4> m_ids{};
};

}  // namespace qx::editcmds
