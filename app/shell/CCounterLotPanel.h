#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CBmpButton;
class CNumEdit;
namespace qx {
class DispatchDriver;
struct UiHooks;
}
namespace qx::ui {
class ScaleLayout;
}

// The production panel's counters and lot: the controller's global, marking, product and
// lot counters with their reset and adjust buttons, and the lot size with its toggle,
// apply and cancel. The counters live in the controller; this panel shows them as the
// laser control reads and reports them and writes resets, offsets and the lot size back as
// laser properties. It is a child of the production panel, which makes it, hands it the
// panel's laser control and operating mode, and passes its buttons' commands on; on its
// own (tests) it needs only a laser control.
class CCounterLotPanel : public QWidget {
public:
    // Controls (ids of the production panel's template).
    static constexpr int IDC_LOT_TOGGLE = 9000;
    static constexpr int IDC_GLOBAL_COUNTER = 9178;
    static constexpr int IDC_PRINT_COUNTER = 9180;
    static constexpr int IDC_PRODUCT_COUNTER = 9182;
    static constexpr int IDC_LOT_COUNTER = 9185;
    static constexpr int IDC_RESET_PRINT = 9287;
    static constexpr int IDC_ADJUST_PRINT = 9288;
    static constexpr int IDC_RESET_PRODUCT = 9289;
    static constexpr int IDC_ADJUST_PRODUCT = 9290;
    static constexpr int IDC_RESET_LOT = 9291;
    static constexpr int IDC_APPLY_LOT_SIZE = 9292;
    static constexpr int IDC_ADJUST_LOT = 9293;
    static constexpr int IDC_CANCEL_LOT_SIZE = 9294;
    static constexpr int IDC_LOT_SIZE = 9295;
    static constexpr int IDC_LOT_LABEL = 9296;
    static constexpr int IDC_LOT_COUNTER_LABEL = 9900;
    static constexpr int IDC_LOT_SIZE_LABEL = 9901;

    // The operating mode (1: direct marking from the PC's database).
    using ModeSource = std::function<int()>;

    // Makes the controls where the panel's template puts them, the lot rows hidden.
    CCounterLotPanel(QWidget& parent, qx::DispatchDriver& laser, ModeSource mode, const qx::UiHooks& hooks);
    ~CCounterLotPanel() override;
    CCounterLotPanel(const CCounterLotPanel&) = delete;
    CCounterLotPanel& operator=(const CCounterLotPanel&) = delete;

    // The laser control's CounterChanged: the five values shown unsigned; a lot size above
    // 0 opens the lot rows and locks the toggle.
    void OnCounterChanged(std::int32_t global, std::int32_t print, std::int32_t product, std::int32_t lot,
                          std::int32_t lotSize);
    // Reads all five from the controller; " " for what cannot be read.
    void ReadCounters();
    // Opens or closes the lot rows (button 9000).
    void ToggleLotRows();
    // 9287, 9289, 9291: the counter becomes 0 (the marking counter not in operating mode 1).
    void OnResetCounter(int id);
    // 9288, 9290, 9293: an offset asked and written, refused while the counter would fall
    // below 0.
    void OnAdjustCounter(int id);
    void OnApplyLotSize();
    void OnCancelLotSize();
    // The lot size edit changed: apply and cancel only while it differs from the shown size.
    void OnLotSizeChanged();
    // Handles the commands of its buttons; false for any other id.
    bool OnCommand(int id);

    // Buttons and lot size edit for the access level (operator level 0: values only).
    void ApplyAccessLevel();
    // No controller: every value " ".
    void ShowNoCounters();

    bool IsLotCollapsed() const { return m_bLotCollapsed; }
    int GetLastLotSize() const { return m_nLastLotSize; }
    CNumEdit& GetLotSizeEdit() const { return *m_LotSizeEdit; }

private:
    QWidget* Control(int id) const;
    void SetValueText(int id, const std::string& utf8);
    // The lot size edit's text; " " (no size known) empties it.
    void ShowLotSize(const std::string& text);
    // Reset and adjust of the lot only while a lot runs; the toggle only while none does.
    void EnableLotButtons(int lotSize, bool toggleToo);

    qx::DispatchDriver& m_laser;
    ModeSource m_mode;
    // Where the access rights are.
    const qx::UiHooks& m_hooks;
    CBmpButton* m_BtnLot = nullptr;
    CNumEdit* m_LotSizeEdit = nullptr;
    bool m_bLotCollapsed = true;
    int m_nLastLotSize = -1;
    // The controls keep their place when the production panel is resized.
    std::unique_ptr<qx::ui::ScaleLayout> m_pLayout;
};
