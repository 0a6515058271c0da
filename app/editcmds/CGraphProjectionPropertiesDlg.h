#pragma once
#include <cstdint>

#include "app/ui/controls/CUnicodeDialog.h"

class CGraphComponentProperties;

// "Projektion Eigenschaften": whether a component's marking is projected onto a plane or
// a sphere (or not at all), with the centre, the sphere's radii and three angles. The
// dialog works on its own copy of the ten values and writes them into the given record
// only when OK follows a change; the editor controller then applies the record as one
// undoable property change. OK without a change ends as Cancel does, so that no command
// is built.
class CGraphProjectionPropertiesDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17126;
    static constexpr int IDC_TYPE = 14553;
    static constexpr int IDC_CENTRE_X = 14461;
    static constexpr int IDC_CENTRE_Y = 14469;
    static constexpr int IDC_CENTRE_Z = 14332;
    static constexpr int IDC_RADIUS_X = 14394;
    static constexpr int IDC_RADIUS_Y = 14421;
    static constexpr int IDC_RADIUS_Z = 14534;
    static constexpr int IDC_ANGLE_X = 14537;
    static constexpr int IDC_ANGLE_Y = 14539;
    static constexpr int IDC_ANGLE_Z = 14541;
    static constexpr int IDC_OK = 49112;
    static constexpr int IDC_CANCEL = 49113;
    // The nine value edits and their up-downs, in the order centre, radii, angles.
    static constexpr int kEdits[9] = {IDC_CENTRE_X, IDC_CENTRE_Y, IDC_CENTRE_Z, IDC_RADIUS_X, IDC_RADIUS_Y,
                                      IDC_RADIUS_Z, IDC_ANGLE_X,  IDC_ANGLE_Y,  IDC_ANGLE_Z};
    static constexpr int kSpins[9] = {14529, 14530, 14531, 14532, 14533, 14535, 14538, 14540, 14542};
    enum Kind : int { kNone = 0, kPlane = 1, kSphere = 2 };

    // All values 0; OK changes no record.
    explicit CGraphProjectionPropertiesDlg(QWidget* parent = nullptr);
    // The record's type; its centre and angles unless the type is none; its radii for a
    // sphere. OK after a change writes into it.
    CGraphProjectionPropertiesDlg(CGraphComponentProperties* record, QWidget* parent = nullptr);

    int GetType() const { return m_nType; }
    bool IsModified() const { return m_bModified; }

    // The handlers (public for the tests): a new list entry, OK.
    void OnTypeChanged();
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;

private:
    void EnableEdits(int type);
    void SetModified() { if (!m_bLoading) m_bModified = true; }

    CGraphComponentProperties* m_pRecord = nullptr;
    int m_nType = kNone;
    float m_fCentre[3] = {0, 0, 0};
    float m_fRadius[3] = {0, 0, 0};
    float m_fAngle[3] = {0, 0, 0};
    bool m_bModified = false;
    bool m_bLoading = false;
};
