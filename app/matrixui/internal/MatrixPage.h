#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/matrixui/IMatrixTabPage.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CNumEdit;

namespace qx::matrixui {

class CMatrixSpin;

// The background of the matrix windows.
inline constexpr qx::ui::COLORREF kMatrixBackground = qx::ui::RGB(234, 234, 234);
// Message 16223: the matrix would grow beyond the layout.
inline constexpr int kMsgMatrixTooBig = 16223;
inline constexpr int kTextMillimetre = 16185;
inline constexpr int kTextInch = 16186;

// Whether the editor shows inches (its model's unit setting).
bool IsInchDisplay();
// The display unit factor of the editor: 25.4 in inch display, else 1.
float DisplayFactor();
// One spin step of a length: 1 mm, or 0.1 in as 25399 units.
int LengthStep();
// value / 10000 / factor, halves away from zero: a spin position.
int SpinPosition(int internal, float factor);
// Message 16223 once.
void ShowTooBigMessage();

// A value of a page with its field and spin, as the value pages' tables give them.
struct MatrixValueField {
    enum Kind : int {
        kLength,      // 1/10000 mm, shown in the display unit with 5 decimals
        kCount,       // a whole number the spin writes into the field itself
        kGroupCount,  // a whole number 0..300, checked on apply, repaired while typing
    };
    int editId = 0;
    int spinId = 0;
    Kind kind = kLength;
    bool noNegative = true;
    std::uint32_t commandType = 0;
    // Limits of the spin (and of a spin step): 1/10000 mm for lengths, else counts.
    int minimum = 0;
    int maximum = 0;
};

// A tab page of the matrix property dialog: a child dialog from its own table on the
// light grey, Enter moving the focus on and Escape doing nothing.
class CMatrixTabPage : public CUnicodeDialog, public IMatrixTabPage {
public:
    CMatrixTabPage(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent);

    QWidget* GetWindow() override { return this; }
    void SetController(CGraphController* controller) override { m_pController = controller; }
    void SetComponent(CGraphMatrixComponent* matrix) override;
    void EnableControls(bool on) override;
    void ShowValues() override {}
    void ApplyValues() override {}

    CGraphMatrixComponent* GetMatrix() const { return m_pMatrix; }
    CGraphController* GetController() const { return m_pController; }
    bool IsPageEnabled() const { return m_bEnabled; }

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void keyPressEvent(QKeyEvent* event) override;
    // Forgets a matrix that is no longer in the controller's model (deleted meanwhile).
    void DropStaleMatrix();

    CGraphMatrixComponent* m_pMatrix = nullptr;
    CGraphController* m_pController = nullptr;
    bool m_bEnabled = true;
};

// A page of values, each a field with a spin and a matrix command: shows the matrix's
// values and reads them back as shown, and on apply issues one command per value that
// differs from its shown value and passes its check; refused changes give message
// 16223 once and stay typed in their fields until the next showing.
class CMatrixValuePage : public CMatrixTabPage {
public:
    CMatrixValuePage(const qx::appui::DialogTemplate& dialogTemplate, std::span<const MatrixValueField> fields,
                     std::span<const int> unitLabels, QWidget* parent);

    void ShowValues() override;
    void ApplyValues() override;
    void SetUnits(float factor, const std::u16string& label) override;
    void EnableControls(bool on) override;

    // The values as edited and as last shown, in table order.
    const std::vector<int>& GetValues() const { return m_Values; }
    const std::vector<int>& GetShownValues() const { return m_Shown; }
    float GetFactor() const { return m_fFactor; }

    // A spin of the field at index stepped (delta +1 / -1); false when refused.
    bool OnSpinStep(std::size_t index, int delta);
    // A field left or a spin released: apply, then show again unless a change was
    // refused (the typed values stay).
    void OnFieldDone();
    // The apply; false when a field could not be read or a change was refused.
    bool ApplyChanges();

protected:
    // The matrix's values in table order (none: zeros).
    virtual std::vector<int> ReadMatrix() const = 0;
    // Whether the matrix may take the value; true when the value needs no check.
    virtual bool Check(std::size_t index, int value) const = 0;
    // The value of the command: millimetres for lengths, the count for counts.
    virtual float CommandValue(std::size_t index, int value) const;
    // A typed value brought within its limits (the field shows the result when it
    // changed); default: unchanged.
    virtual int LimitTyped(std::size_t index, int value) const;
    // The lower limit of a length's spin step; default: the table's.
    virtual int StepMinimum(std::size_t index) const { return m_Fields[index].minimum; }
    // After the values went into the fields.
    virtual void AfterShow() {}
    // Reads every field into the values; false stops the apply (the message was shown).
    virtual bool ReadFields();

    CNumEdit* Edit(std::size_t index) const;
    CMatrixSpin* Spin(std::size_t index) const;
    void WriteField(std::size_t index, int value);
    int ReadBack(std::size_t index) const;
    void SetSpinPositions();

    std::span<const MatrixValueField> m_Fields;
    std::span<const int> m_UnitLabels;
    std::vector<int> m_Values;
    std::vector<int> m_Shown;
    float m_fFactor = 1.0f;
    bool m_bApplying = false;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qx::matrixui
