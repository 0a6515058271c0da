#pragma once
#include "core/orders/POrder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDbIntMap;
class COrder;

// A job list: maps integer indices to names of other orders ("Order") and acts
// as the order under its current index. Preparing it prepares every listed
// order with an index 0..255; every other order operation goes to the order
// under the current index (when that is a COrder).
//
// Assign's result is that of the HIGHEST stored index below 256, even when the
// order under the current index failed: front ends read the failure lines (and
// each order's "LastError") to learn which job could not be prepared.
//
// Record "V1": count, then per index "<index>:<name>:", then "<uuid>:" and the
// persistent base record. Job names must not hold ':'.
class COrderMap : public POrder {
public:
    static constexpr const char* kClassName = "COrderMap";
    static constexpr std::int32_t kMaxPreparedIndex = 255;

    explicit COrderMap(CPerDatabase* database = nullptr);
    ~COrderMap() override;

    // --- persistent slots ----------------------------------------------------------------
    void Store(COStream& os) override;
    // A cut or garbled record sets fail; the entries read so far stay.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    // "Template", "Config", "Parameter" of the current order ("" without one).
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // "Insert" with "<index>:<name>"; false without ':' or for a name holding
    // one. Other names as the persistent base ("UUID").
    bool SetAttribute(std::string_view name, const char* text) override;
    // Base data, a copy of the other's index map and its UUID.
    void Assign(const PPersistent& other) override;

    // --- jobs --------------------------------------------------------------------------------
    int GetJobCount() const;
    // Null when the index holds no name.
    const char* GetJobName(std::int32_t index) const;
    // False (nothing changed) for a null name or one holding ':'.
    bool SetJobName(std::int32_t index, const char* name);
    // Stored indices in ascending order; empty without any.
    std::vector<std::int32_t> GetIndexList() const;
    // The pos-th stored index, or -1.
    std::int32_t GetIndexAt(int pos) const;
    // The order named under the index, or null.
    POrder* GetOrderAt(std::int32_t index) const;
    POrder* GetCurrentOrder() const;

    // --- order slots ------------------------------------------------------------------------
    int Assign(bool force, bool keepValues, int buildMode, bool resetPlacement) override;
    void SetupDevice(PDC* device) override;
    bool Draw(PDC* device) override;
    bool GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device) override;
    void MarkingDone(bool countJob) override;
    void PrimeDevice(PDC* device) override;
    void CheckConfig() override;
    void RecalculateHead() override;
    // Prepares the list first when not all prepared; null without current order.
    const char* GetConfigName() const override;
    void NotifyHead() override;
    int GetCount() const override;
    bool IsRenderComplete() const override { return true; }
    bool GetReferencePoint(std::int32_t& x, std::int32_t& y) const override;
    void SetRunOption(int value) override;
    PHead* GetHead() const override;
    const char* GetParameterName() const override;
    const char* GetTemplateName() const override;
    bool IsStopRequested() const override;
    CParameterSet* GetParameterSet() override;
    CProductConf* GetProductConf() const override;
    CInfoDC* GetInfoDevice() override;
    void ForceUnlock() override;
    std::unique_ptr<std::vector<CPromptCheckResult>> GetPromptResults() const override;
    void MeasureBounds() override {}
    void Refresh() override {}
    void MeasureReferencePoint() override;
    bool CheckDynamics(int mode) override;
    void UpdatePaths(int mode, float value, void* data) override;
    bool IsPrepared() const override { return m_bAllPrepared != 0; }

    // Clears all prepared, tells the own observers and prepares again.
    void Update(CSubject* subject) override;

    // --- members nothing in the program calls -------------------------------------------------
    void SelectIndex(std::int32_t index);
    bool IsSelectionChanged() const { return m_bSelectionChanged; }
    std::int32_t GetCurrentIndex() const { return m_iCurrentIndex; }
    bool IsIndexReset() const { return m_bIndexReset; }
    void ClearIndexReset() { m_bIndexReset = false; }
    // SetAttribute on the current order; false without one.
    bool SetCurrentOrderAttribute(std::string_view name, const char* text);

private:
    // The current order when it is a COrder.
    COrder* CurrentCOrder() const;
    void PrepareIfNeeded() const;
    void StopObservingAll();

    std::unique_ptr<CDbIntMap> m_pIndexMap;
    std::int32_t m_iCurrentIndex = 0;
    std::uint8_t m_bAllPrepared = 0;
    bool m_bSelectionChanged = false;
    bool m_bIndexReset = false;
};

namespace qx::order {

// The template-adjustment values written into a template's SRAM text block:
// offsets, rotation and scales, then resolution, range and factor.
struct TemplateAdjustment {
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    std::int32_t rotation = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double resolution = 0.0001;
    double range = 1000.0;
    double factor = 1.0;
};

// The process-wide record, made on first use.
TemplateAdjustment& GetTemplateAdjustment();
// Writes templateName and the default adjustment fields behind the first ':'
// of the block when they fit (else a line on the standard output and false);
// the record goes back to its defaults either way. A block without ':' gets
// nothing and gives false.
bool WriteTemplateAdjustment(char* block, std::size_t blockSize, const char* templateName);
// seconds + 61 x minutes + 3721 x hours + 93025 x days + 2976800 x months + 35721600 x years.
std::int64_t PackDateTime(int years, int months, int days, int hours, int minutes, int seconds);

}  // namespace qx::order
