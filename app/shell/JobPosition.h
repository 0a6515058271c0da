#pragma once
#include <string>

class COperationJobDialog;
namespace qx::dbclient {
class DbObjectDriver;
}

// The placement of the job panel's shown job (COperationJobPosition.cpp): its offset,
// rotation and scale read from the job, the move and rotate buttons and the three fields,
// stored back into the job and applied to the mark control; the remote adjustment and
// matrix-cell requests. The panel owns one; the fields and buttons are the panel's
// controls.
class CJobPosition {
public:
    explicit CJobPosition(COperationJobDialog& panel) : m_panel(panel) {}
    CJobPosition(const CJobPosition&) = delete;
    CJobPosition& operator=(const CJobPosition&) = delete;

    void ReadJobPosition(const std::string& job, qx::dbclient::DbObjectDriver& object);
    void StorePosition();
    void ApplyPosition();
    void OnMoveUp();
    void OnMoveDown();
    void OnMoveLeft();
    void OnMoveRight();
    void OnRotateCw();
    void OnRotateCcw();
    // Text check, and the store when a field loses the focus (9157, 9161, 9162).
    void OnPositionTextChanged(int id);
    void OnPositionFocusLost(int id);
    int SetTemplateAdjust(const std::string& job, int x, int y, int angle, double scaleX, double scaleY);
    int GetTemplateAdjust(const std::string& job, int& x, int& y, int& angle, double& scaleX,
                          double& scaleY);
    int SetMarkableMatrixCells(const std::string& job, const std::string& cells);
    float GetOffsetX() const { return m_fOffsetX; }
    float GetOffsetY() const { return m_fOffsetY; }
    float GetRotation() const { return m_fRotation; }
    void SetPosition(float x, float y, float rotation);

    // The placement shown (mm and degrees) and the fields being edited.
    float m_fRotation = 0;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fOffsetX = 0;
    float m_fOffsetY = 0;
    bool m_bEditingX = false;
    bool m_bEditingY = false;
    bool m_bEditingRotation = false;

private:
    COperationJobDialog& m_panel;
    // Set while the job is shown again after a store: its placement is the one just stored.
    bool m_bStoring = false;
};
