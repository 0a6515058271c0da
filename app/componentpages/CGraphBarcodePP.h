#pragma once
#include "app/componentpages/CGraphCodePage.h"


// The property page of a linear barcode (template 17102): the common geometry, index
// and layer controls, the code type (with "RSSLIMGP", RSS Limited with the GP flag),
// where the human-readable text stands, "mehr..." for the barcode properties dialog, and
// the in-place editing of the content in the floating text-edit window.
class CGraphBarcodePP : public CGraphCodePage {
public:
    static constexpr int kTemplateId = 17102;
    enum : int {
        IDC_X = 14386, IDC_Y = 14387, IDC_WIDTH = 14326, IDC_HEIGHT = 14391, IDC_ROTATION = 14401,
        IDC_SPIN_X = 14402, IDC_SPIN_Y = 14403, IDC_SPIN_WIDTH = 14404, IDC_SPIN_HEIGHT = 14405,
        IDC_SPIN_ROTATION = 14406, IDC_KEEP = 14998, IDC_KEEP_IMAGE = 15102, IDC_TURN_PLUS = 15083,
        IDC_TURN_MINUS = 15082, IDC_MIRROR_A = 15081, IDC_MIRROR_B = 15080, IDC_CODE_TYPE = 14408,
        IDC_TEXT_POSITION = 14407, IDC_MORE = 14374, IDC_INDEX = 14819, IDC_LAYER = 15143, IDC_HIDE = 14865,
    };
    // List position 17 is RSS Limited (16) with the GP flag on.
    static constexpr int kGpPosition = 17;
    static constexpr int kRssLimited = 16;
    static constexpr int kCannotShow = 16004;

    explicit CGraphBarcodePP(QWidget* parent = nullptr);
    ~CGraphBarcodePP() override;

    // EAN8, EAN13, SCC14, UPC_A, UPC_E: their text stands below or nowhere.
    static bool IsEanFamily(int codeType);

    // --- handlers
    void OnCodeTypeChanged();
    void OnTextPositionChanged();
    // Empties and refills the text-position list for the code type (the component's when
    // -1), selecting the page's text position.
    void RebuildTextPositionList(int codeType = -1);
    void OnMore();
    void EditContentInPlace() override { OpenTextEdit(false); }

    int GetCodeTypeIndex() const { return m_nCodeTypeIndex; }
    int GetTextPosition() const { return m_nTextPosition; }

protected:
    bool OnInitDialog() override;
    bool Accepts(const Node& component) const override;
    void LoadProperties(Node& component) override;
    void SaveProperties(Node& component) override;
    void BeforeScale(Node& component) override;
    bool OnCommand(int id) override;

private:
    // The text position the list's choice stands for with that code type.
    int ListToTextPosition(int listPosition, int codeType) const;
    int SelectedCodeType(bool* gp = nullptr) const;

    int m_nCodeTypeIndex = 8;
    int m_nTextPosition = 2;
};
