#pragma once
#include "core/devices/CLensCompensation.h"
#include "core/geometry/CTransMatrix.h"
#include "core/model/ParamRef.h"

#include <cstdint>
#include <string_view>

class CParameterSet;
class PParameter;
struct CDrawOptions;

// The drawing device: everything that is marked, measured, previewed or exported
// reaches a device through these calls. Coordinates are 1/10000 mm, x to the
// right, y upwards. A polyline is MoveTo (x, y, n) followed by n - 1 LineTo calls;
// AddPoints raises the announced total while the polyline is open.
//
// Nothing the device refers to (parameter set, drawing options, lens table) is
// owned by it; the lens table is shared with the lens compensation.
class PDC {
public:
    // Distance handed to plane projections unless a device says otherwise.
    static constexpr float kDefaultProjectionDistance = 200000.0f;

    PDC();
    virtual ~PDC();
    PDC& operator=(const PDC&) = delete;

    virtual void MoveTo(int32_t x, int32_t y, int32_t pointCount) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void JumpTo(int32_t x, int32_t y) {}
    virtual void JumpTo3D(int32_t x, int32_t y, int32_t z) {}
    virtual void SetZOffset(int32_t z) {}
    // Stores the set and makes parameter 1 current.
    virtual void SetParameterSet(const CParameterSet* set);
    virtual void SetParameter(ParamRef parameter);
    // The object of an object reference, else the set's parameter at the current
    // index; null without a set, for index 0 or an index beyond the set.
    virtual PParameter* GetParameter() const;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual float GetRotation() const { return m_fRotation; }
    // Degrees by which the drawing is turned on the product.
    virtual void SetRotation(float degrees) { m_fRotation = degrees; }
    virtual const CDrawOptions* GetDrawOptions() const { return m_pDrawOptions; }
    virtual void SetDrawOptions(const CDrawOptions* options) { m_pDrawOptions = options; }
    virtual void SetProjectionDistance(float distance) { m_fProjectionDistance = distance; }
    virtual float GetProjectionDistance() const { return m_fProjectionDistance; }
    virtual const CParameterSet* GetParameterSet() const { return m_pParameterSet; }
    // The low byte goes to the marking controller.
    virtual void SendControlByte(uint32_t value) {}
    virtual void SetDrawMode(int32_t mode) {}
    virtual bool IsSimulation() const { return true; }
    // True for a device that keeps what it is given, to give it again later: what is drawn
    // into it need not keep a recording of its own.
    virtual bool IsRecording() const { return false; }
    // True for a device that keeps only the extent of the points it is given: a drawing
    // may then leave out points that cannot lie at the extent's edges.
    virtual bool KeepsExtentOnly() const { return false; }
    // True for a device a raster (a 2-D code's modules, a picture's pixels) is drawn into
    // from its pixels every time, keeping none of its strokes (a screen: the strokes of the
    // codes on show would take far more memory than drawing them again takes time).
    virtual bool DrawsRastersAgain() const { return false; }
    // True when a level piece (upright: an upright one) drawn at the cross coordinate `to`
    // shows exactly as the same piece drawn at `from`, either way round (a screen whose
    // pixel row holds both): a drawing may leave the second out. Asked only for pieces
    // whose ends differ in that coordinate alone.
    virtual bool DrawsAlikeAcross(int32_t from, int32_t to, bool upright) const
    {
        (void)from, (void)to, (void)upright;
        return false;
    }
    // True when a polyline of two points or more inside the box shows as the box's one
    // pixel whatever its points (a screen whose pixel holds the box): a drawing may hand
    // over its first and last point alone.
    virtual bool ShowsAsOnePixel(int32_t left, int32_t top, int32_t right, int32_t bottom) const
    {
        (void)left, (void)top, (void)right, (void)bottom;
        return false;
    }
    virtual float GetMinResolution() const { return 0.0f; }
    virtual float GetMinCurveResolution() const { return 0.0f; }
    virtual void SetLayerDelay(int32_t milliseconds) {}
    virtual void BeginLayer(int32_t layer) {}
    virtual void EndLayer() {}
    virtual void WaitForLayer() {}
    virtual int32_t GetStatus() const { return m_iStatus; }
    virtual void Reserved() {}
    virtual void ReleaseLocks() {}

    // Maps a point through the lens table (no change while the table is the
    // identity table).
    void CompensatePoint(int32_t& x, int32_t& y) const;
    // Takes the table and its identity flag from the process-wide lens compensation.
    void LoadLensTable();
    // Sets the lens members directly (the lens sampling, tests).
    void SetLensTable(CLensCompensation::TablePtr table, bool identity);
    bool IsLensIdentity() const { return m_bLensIdentity; }

    // The item's two identification texts (group id, variable id).
    virtual void SetObjectIds(std::string_view groupId, std::string_view variableId) {}
    // Size in device units of the graphic about to be drawn.
    virtual void SetObjectSize(int32_t width, int32_t height);
    virtual void AddPoints(int32_t count) = 0;

    ParamRef GetCurrentParameter() const { return m_CurrentParameter; }
    int32_t GetObjectWidth() const { return m_iObjectWidth; }
    int32_t GetObjectHeight() const { return m_iObjectHeight; }

    // Device coordinates into the lens table's space and back; identity except for
    // the lens sampling, which scales by a factor of its own.
    CTransMatrix m_ToTable;
    CTransMatrix m_FromTable;

protected:
    // Member by member: the copy shares the set, the options and the lens table.
    PDC(const PDC& other);

    int32_t m_iObjectWidth = 0;
    int32_t m_iObjectHeight = 0;
    const CParameterSet* m_pParameterSet = nullptr;
    float m_fProjectionDistance = kDefaultProjectionDistance;
    int32_t m_iStatus = 0;
    CLensCompensation::TablePtr m_pLensTable;
    bool m_bLensIdentity = true;
    ParamRef m_CurrentParameter;
    float m_fRotation = 0.0f;
    const CDrawOptions* m_pDrawOptions = nullptr;
};
