#pragma once
#include <cstdint>

#include "app/ui/controls/CUnicodeDialog.h"

// "Ringbeschriftung": switches ring marking of a text field on or off and sets its
// circle: the radius, the centre (display unit) and the start and end angles (whole
// degrees), with the text inside ("innen") or outside ("außen") the circle. The text page
// fills it with the field's values (lengths divided by the unit factor) and reads the
// results after OK; with ring marking off the radius and angle getters answer -1.
class CGraphTextRingmarking : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17154;
    static constexpr int IDC_RING_ON = 14837;
    static constexpr int IDC_RADIUS = 14980;
    static constexpr int IDC_RADIUS_SPIN = 14982;
    static constexpr int IDC_START = 14974;
    static constexpr int IDC_START_SPIN = 14975;
    static constexpr int IDC_END = 14976;
    static constexpr int IDC_END_SPIN = 14978;
    static constexpr int IDC_INSIDE = 14984;
    static constexpr int IDC_OUTSIDE = 14986;
    static constexpr int IDC_CENTRE_X = 15245;
    static constexpr int IDC_CENTRE_X_SPIN = 15241;
    static constexpr int IDC_CENTRE_Y = 15246;
    static constexpr int IDC_CENTRE_Y_SPIN = 15242;
    // The editor's working area is 2250 mm by 1500 mm; the larger side bounds the radius
    // and the centre, as numbers in the display unit.
    static constexpr float kWorkingAreaLimit = 22500000.0f / 10000.0f;

    CGraphTextRingmarking(float unitFactor, QWidget* parent = nullptr);

    // Before the dialog runs.
    void SetRadius(float radius) { m_fRadius = radius; }
    void SetStartAngle(int angle) { m_nStartAngle = angle; }
    void SetEndAngle(int angle) { m_nEndAngle = angle; }
    void SetRingType(int type) { m_nRingType = type; }
    void SetCentre(float x, float y)
    {
        m_fCentreX = x;
        m_fCentreY = y;
    }
    void SetRingOn() { m_bRingGiven = 1; }

    // After OK.
    std::uint8_t IsRingOn() const { return m_bRingOn; }
    float GetRadius() const { return m_bRingOn ? m_fRadius : -1.0f; }
    int GetStartAngle() const { return m_bRingOn ? m_nStartAngle : -1; }
    int GetEndAngle() const { return m_bRingOn ? m_nEndAngle : -1; }
    int GetRingType() const { return m_nRingType; }
    float GetCentreX() const { return m_fCentreX; }
    float GetCentreY() const { return m_fCentreY; }

    // The handlers (public for the tests): the ring box, one up-down click (+1 up) on the
    // radius or a centre up-down, the number check of an edit, OK.
    void OnRingClicked();
    int OnStep(int spinId, int delta);
    void OnNumberCheck(int editId);
    void OnOK() override;

    const float m_fMinRadius = 0.0001f;
    const float m_fMaxRadius = kWorkingAreaLimit;
    const float m_fMinCoordinate = -kWorkingAreaLimit;
    const float m_fMaxCoordinate = kWorkingAreaLimit;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void showEvent(QShowEvent* event) override;
    void DoDataExchange(qx::ui::FieldExchange& dx) override;

private:
    void EnableRingControls(bool on);
    int UnitCode() const;

    float m_fCentreX = 0.0f;
    float m_fCentreY = 0.0f;
    float m_fRadius;
    int m_nStartAngle = 180;
    int m_nEndAngle = 180;
    int m_nRingType = 0;
    std::uint8_t m_bRingGiven = 0;
    std::uint8_t m_bRingOn = 0;
};
