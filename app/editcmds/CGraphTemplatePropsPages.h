#pragma once
#include <string>

#include "app/ui/controls/CUnicodeDialog.h"

class CUnitSettings;

// A page of the template property dialog: a child dialog that shows its share of the
// editor model's unit settings (Load), reads its controls (ReadControls: false when a
// check stopped the exchange) and writes them back (Store). Lengths show divided by the
// unit factor of the record's present unit ("%.5f") and are stored multiplied by it. Any
// change on a page enables the dialog's "Übernehmen".
class CGraphTemplatePropsPage : public CUnicodeDialog {
public:
    CGraphTemplatePropsPage(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent);
    virtual void Load(CUnitSettings* settings) = 0;
    virtual bool ReadControls() { return true; }
    virtual void Store() = 0;
    // The unit labels ("mm" or "in") of the page, where it has them.
    virtual void SetUnitLabels(const std::u16string& label) { (void)label; }
    CUnitSettings* GetSettings() const { return m_pSettings; }

protected:
    void OnOK() override { focusNextChild(); }
    void OnCancel() override {}
    // Enables "Übernehmen" of the dialog that holds the page.
    void Changed();
    double Factor() const;
    // The edit's text as a number; false when it is none.
    bool ReadNumber(int id, double& value) const;
    void ShowNumber(int id, double value);
    void ConnectEdits(std::initializer_list<int> ids);

    CUnitSettings* m_pSettings = nullptr;
};

// "Allgemein": the centring point and the display unit.
class CGraphTemplatePropsGeneralPage : public CGraphTemplatePropsPage {
public:
    static constexpr int kTemplateId = 17165;
    static constexpr int IDC_X = 15191, IDC_Y = 15193, IDC_UNIT = 15195;
    static constexpr int IDC_X_UNIT = 15208, IDC_Y_UNIT = 15209;
    explicit CGraphTemplatePropsGeneralPage(QWidget* parent = nullptr);
    void Load(CUnitSettings* settings) override;
    bool ReadControls() override;
    void Store() override;
    void SetUnitLabels(const std::u16string& label) override;
    void OnUnitSelected();
    int GetUnit() const { return m_iUnit; }

private:
    double m_fX = 0.0, m_fY = 0.0;
    int m_iUnit = 0;
};

// "Umschreibendes Rechteck": bounds at the line centre or at the outer line edge.
class CGraphTemplatePropsBoundPage : public CGraphTemplatePropsPage {
public:
    static constexpr int kTemplateId = 17162;
    static constexpr int IDC_CENTRE = 15178, IDC_OUTER = 15180;
    static constexpr int IDC_CENTRE_PICTURE = 17467, IDC_OUTER_PICTURE = 17465;
    explicit CGraphTemplatePropsBoundPage(QWidget* parent = nullptr);
    void Load(CUnitSettings* settings) override;
    void Store() override;
    void OnMode(int mode);

private:
    int m_iMode = 0;
};

// "Gitter": grid spacing and grid centre, each checked against its range when read.
class CGraphTemplatePropsGridPage : public CGraphTemplatePropsPage {
public:
    static constexpr int kTemplateId = 17164;
    static constexpr int IDC_SPACING_X = 15182, IDC_SPACING_Y = 15184, IDC_CENTRE_X = 14341, IDC_CENTRE_Y = 14400;
    static constexpr int IDC_UNIT_1 = 15208, IDC_UNIT_2 = 15209, IDC_UNIT_3 = 15211, IDC_UNIT_4 = 15212;
    static constexpr int kRangeMessage = 16139;
    explicit CGraphTemplatePropsGridPage(QWidget* parent = nullptr);
    void Load(CUnitSettings* settings) override;
    bool ReadControls() override;
    void Store() override;
    void SetUnitLabels(const std::u16string& label) override;

private:
    double m_fSpacingX = 2.0, m_fSpacingY = 2.0, m_fCentreX = 0.0, m_fCentreY = 0.0;
};

// "Sortierung": the sort angle in whole degrees, or the static sort ("wie stehende
// Markierung"), which takes the angle's controls out of use.
class CGraphTemplatePropsSortPage : public CGraphTemplatePropsPage {
public:
    static constexpr int kTemplateId = 17149;
    static constexpr int IDC_ANGLE = 15197, IDC_STATIC_SORT = 15006, IDC_MOVING_SORT = 14843;
    static constexpr int IDC_ANGLE_LABEL = 15324, IDC_DEGREES = 15238, IDC_STANDARD = 14921, IDC_NOTE = 15325;
    explicit CGraphTemplatePropsSortPage(QWidget* parent = nullptr);
    void Load(CUnitSettings* settings) override;
    bool ReadControls() override;
    void Store() override;
    // A click on one of the two boxes (its id).
    void OnSortBox(int id);
    void OnStandard();
    int GetAngle() const { return m_iAngle; }
    bool IsStaticSort() const { return m_bStatic; }

protected:
    bool OnCommand(int id) override;

private:
    void UpdateControls();

    int m_iAngle = 1;
    bool m_bStatic = false;
};
