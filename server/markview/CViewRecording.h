#pragma once
#include "core/devices/PDC.h"
#include "core/persist/CDrawOptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The view's picture: the calls a job drew, kept to be replayed into the painting device
// (and the extent's), passed on to a target while they are drawn as a CCacheDC does. A large
// job's picture is millions of short strokes, so it is kept compact: one byte names a call,
// points are their difference from the point before as variable-length numbers (a glyph's
// stroke fits in a few bytes a coordinate), and the bytes lie in blocks of a fixed size, so
// that the picture never stands twice in memory while it grows or is painted. A full block
// is compressed (zlib): a text's strokes repeat, and its picture shrinks to a tenth or less;
// a replay unpacks one block at a time. A parameter
// level or drawing options equal to the ones recorded last are left out (the target still
// hears every call): every record of a job gives both before it draws. A parameter object is
// always recorded (another object may come at the same address).
class CViewRecording : public PDC {
public:
    CViewRecording();
    ~CViewRecording() override;
    CViewRecording(const CViewRecording&) = delete;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void JumpTo3D(int32_t x, int32_t y, int32_t z) override;
    void SetZOffset(int32_t z) override;
    void SetParameterSet(const CParameterSet* set) override;
    void SetParameter(ParamRef parameter) override;
    void SetRotation(float degrees) override;
    void SetDrawOptions(const CDrawOptions* options) override;
    void SetProjectionDistance(float distance) override;
    void AddPoints(int32_t count) override;

    bool IsRecording() const override { return true; }

    // Passed on, not recorded.
    void Begin() override;
    void End() override;
    void SetObjectSize(int32_t width, int32_t height) override;

    // The target's answers; without a target null or 0 (the projection distance: the
    // recording's own).
    PParameter* GetParameter() const override;
    float GetRotation() const override;
    const CDrawOptions* GetDrawOptions() const override;
    const CParameterSet* GetParameterSet() const override;
    float GetProjectionDistance() const override;
    float GetMinResolution() const override;
    float GetMinCurveResolution() const override;

    void SetTarget(PDC* target) { m_pTarget = target; }
    PDC* GetTarget() const { return m_pTarget; }

    // Empties the recording and clears the failed state; the next parameter and options are
    // recorded whatever they are.
    void Reset();
    // Calls the recorded operations on the device in order. False for no device, a failed
    // or an empty recording.
    bool Replay(PDC* device) const;

    bool IsFailed() const { return m_bFailed; }
    std::size_t GetOperationCount() const { return m_uOperations; }
    // Bytes the recorded calls take as they are kept, compressed blocks and the open one (the
    // owned objects aside).
    std::size_t GetRecordedBytes() const;

private:
    // An object argument: a parameter set, drawing options or a parameter, owned copies.
    using Object = std::variant<std::unique_ptr<CParameterSet>, std::unique_ptr<CDrawOptions>,
                                std::unique_ptr<PParameter>>;
    class Writer;

    // Appends one encoded call; on running out of memory the recording is dropped and
    // stays failed until Reset.
    void Append(const Writer& call);
    void AppendObject(uint8_t code, Object object);
    void Fail();

    // A full block: its bytes compressed, or as they are where that does not make them
    // fewer.
    struct Block {
        std::vector<uint8_t> bytes;
        std::size_t size = 0;  // the calls' bytes unpacked
    };
    // Packs the open block into the full ones.
    void Close();
    // Where a replay stands: the last point and the next owned object.
    struct State {
        int32_t x = 0;
        int32_t y = 0;
        std::size_t object = 0;
    };
    void ReplayBytes(const uint8_t* begin, const uint8_t* end, PDC& device, State& state) const;

    PDC* m_pTarget = nullptr;
    std::vector<Block> m_full;
    std::vector<uint8_t> m_open;  // the block being written, as it is
    std::vector<Object> m_objects;
    std::size_t m_uOperations = 0;
    // The point the next one is recorded against.
    int32_t m_iLastX = 0;
    int32_t m_iLastY = 0;
    bool m_bFailed = false;
    std::optional<int> m_lastLevel;  // the index last recorded, 0 for none
    bool m_bOptionsRecorded = false;
    std::optional<CDrawOptions> m_lastOptions;  // nullopt: none
};
