#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/componentpages/internal/ClientAreaDrag.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CGraphBarcodeComponent;
class CGraphBarcodeProperties;
class CGraphController;
class CGraphModel;

// "IDMatrix Eigenschaften": what the 2-D code page does not show, the symbol size, the
// rendering of the modules, the fill inversion and the QR values (and in the full dialog
// the quiet zone and the DotCode, micro QR, Aztec and PDF417 values). OK checks the
// values, may check the content against them, and applies them as one undoable property
// command carrying a new default set with the dialog's values and the change mask; a
// refused command keeps the dialog open with its message.
class CGraphIDMatrixSpecBaseDlg : public CUnicodeDialog {
public:
    static constexpr int kCaptionText = 17121;
    enum : int {
        IDC_INVERTED = 14483, IDC_DOTS = 14485, IDC_RASTER = 14486, IDC_MEANDER = 17625, IDC_SWIPE = 17626,
        IDC_OPTIMAL = 14456, IDC_SIZES = 15376, IDC_ROWS = 15231, IDC_COLUMNS = 15236, IDC_LABEL_ROWS = 15302,
        IDC_LABEL_COLUMNS = 15303, IDC_VERSION = 15510, IDC_LABEL_VERSION = 15394, IDC_LEVEL = 15512,
        IDC_LABEL_LEVEL = 15393, IDC_MODE = 15511, IDC_LABEL_MODE = 15392, IDC_CASE = 14994, IDC_QR_GROUP = 15395,
    };
    enum : int { kEccPlain = 6, kEcc200 = 5, kQr = 7, kMicroQr = 8, kDotCode = 9, kAztec = 10, kPdf417 = 11 };
    static constexpr int kMinSize = 8;
    static constexpr int kMaxSize = 144;
    static constexpr int kNoRowsColumns = 16194;
    static constexpr int kTooMuchContent = 16237;
    static constexpr int kRefused = 16200;

    CGraphIDMatrixSpecBaseDlg(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent);
    ~CGraphIDMatrixSpecBaseDlg() override;

    void SetTarget(CGraphBarcodeComponent* component, CGraphModel* model, CGraphController* controller);

    // The QR lists: fill the mode list, select the entry of a mode value, fill the level
    // list, the mode value of the chosen entry.
    virtual void FillModeList();
    virtual void SelectMode(int mode);
    virtual void FillLevelList();
    virtual int GetMode();

    // --- handlers (public for the tests)
    void OnOptimalClicked();
    // An entry of the ECC200 size list: its rows and columns.
    void OnSizeChosen();
    void OnOK() override = 0;

    // The ECC200 sizes, rows x columns, in list order.
    static const std::vector<std::pair<int, int>>& Ecc200Sizes();
    // The catalogue text with each %d or %s replaced by the next value.
    static std::u16string FormatText(int textId, const std::vector<std::string>& values);

    int m_nType = 0;
    int m_nRows = 0, m_nColumns = 0;
    int m_nOptimal = 0;
    int m_nFixedRowsColumns = 0;
    int m_nFillInverted = 0;
    int m_nRendering = 0;
    int m_nVersion = 0;
    int m_nCaseSensitive = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;
    bool OnCommand(int id) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    const CGraphBarcodeProperties* Symbology() const;
    void Show(int id, bool show);
    void Enable(int id, bool enable);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    // The size list's entry for the rows and columns (entry 0 for a pair not in it).
    void SelectSize();
    void ShowRowsColumns();
    // Rows and columns from their fields as whole numbers; false when one is no number.
    bool ReadRowsColumns(int& rows, int& columns) const;
    // Whether the content fits the set (code type 20, the type given); a refusal shows
    // its message.
    bool CheckContent(CGraphBarcodeProperties& set, int type) const;
    // Data Matrix ECC200: the content must fit rows x columns, else 16237.
    bool CheckCapacity(int rows, int columns);
    // One property command with the set and mask; a refusal shows refusalText and
    // leaves the dialog open, else the dialog ends with OK.
    void Apply(const CGraphBarcodeProperties& set, std::uint32_t mask, int refusalText);
    static void Message(int textId);
    static void Message(const std::u16string& text);

    CGraphBarcodeComponent* m_pComponent = nullptr;
    CGraphModel* m_pModel = nullptr;
    CGraphController* m_pController = nullptr;
    qx::pages::ClientAreaDrag m_drag;
};
