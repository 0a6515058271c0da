#pragma once
#include "core/devices/CInfoDC.h"
#include "core/orders/POrder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A job sequence: other orders by name, each with a repeat count, marked one
// after another, one element per Draw. Mode 0 (single-step) steps through and
// starts again silently; mode 1 reports when the last element was drawn and
// treats the elements as one job for time estimates and marking counts.
//
// Record "V5": mode, count, per name "<length>:<name>:<repeat>:", "<uuid>:",
// then the persistent base record.
class CSequentialOrder : public POrder {
public:
    static constexpr const char* kClassName = "CSequentialOrder";
    static constexpr int kNoData = 37633;
    static constexpr int kOrderMissing = 37634;
    static constexpr int kElementFailed = 37638;
    static constexpr std::size_t kElementCapacity = 128;

    explicit CSequentialOrder(CPerDatabase* database = nullptr);
    ~CSequentialOrder() override;

    // --- persistent slots ----------------------------------------------------------------
    void Store(COStream& os) override;
    // A cut or garbled record sets fail; the entries read so far stay.
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    // "Config", "Parameter" ("" when the answer is null).
    bool GetAttribute(std::string_view name, std::string& value) const override;
    // "Mode", "Insert" ("<repeat>:<name>"), "DeleteLists"; others as the base ("UUID").
    bool SetAttribute(std::string_view name, const char* text) override;
    // Base data, mode, names, repeat counts and UUID; the elements are dropped.
    void Assign(const PPersistent& other) override;

    // --- list ----------------------------------------------------------------------------------
    // Single-step := (value == 0); returns it.
    bool SetMode(int value);
    // The single-step flag: true in mode 0.
    bool GetMode() const { return m_bSingleStep; }
    void InsertOrder(std::int32_t repeat, std::string name);
    int GetOrderCount() const;
    // Null beyond the count.
    const char* GetOrderName(int i) const;
    // 0 beyond the count.
    std::int32_t GetRepeat(int i) const;
    // Drops names and repeat counts; the resolved elements stay.
    void DeleteLists();
    // The element under the cursor, or null.
    POrder* GetCurrentElement() const;
    int GetElementCount() const { return m_pElements ? static_cast<int>(m_pElements->size()) : 0; }
    std::int32_t GetCursor() const { return m_iCursor; }
    // Nothing in the program calls these two.
    void ResetCursor();
    void SetStopRequested(bool on) { m_bStopRequested = on; }

    // --- order slots ------------------------------------------------------------------------
    int Assign(bool force, bool keepValues, int buildMode, bool resetPlacement) override;
    void SetupDevice(PDC* device) override;
    bool Draw(PDC* device) override;
    bool GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device) override;
    void MarkingDone(bool countJob) override;
    void PrimeDevice(PDC* device) override;
    void CheckConfig() override;
    void RecalculateHead() override;
    const char* GetConfigName() const override;
    void NotifyHead() override;
    int GetCount() const override;
    bool IsRenderComplete() const override;
    bool GetReferencePoint(std::int32_t& x, std::int32_t& y) const override;
    void SetRunOption(int value) override;
    // The category "Order" holds no heads: always null.
    PHead* GetHead() const override { return nullptr; }
    const char* GetParameterName() const override;
    const char* GetTemplateName() const override;
    bool IsStopRequested() const override { return m_bStopRequested != 0; }
    CParameterSet* GetParameterSet() override;
    CProductConf* GetProductConf() const override;
    CInfoDC* GetInfoDevice() override { return &m_InfoDevice; }
    void ForceUnlock() override;
    std::unique_ptr<std::vector<CPromptCheckResult>> GetPromptResults() const override;
    void MeasureBounds() override {}
    void Refresh() override {}
    void MeasureReferencePoint() override;
    bool CheckDynamics(int mode) override;
    void UpdatePaths(int mode, float value, void* data) override;

    // Clears prepared, tells the own observers and prepares again.
    void Update(CSubject* subject) override;
    // An element that goes (erased or replaced in the database) drops the
    // resolved elements: the next Assign resolves the names again.
    void SubjectRemoved(CSubject* subject) override;

private:
    // The order listed under name i of the names list (any class), or null.
    POrder* FindListed(int i) const;
    // The listed order under the cursor.
    POrder* ListedAtCursor() const;
    void StopObservingAll();
    void Advance(bool markCompleted);
    // Sets prepared and returns result.
    int Finish(int result);

    mutable std::vector<CPromptCheckResult> m_CollectedPrompts;
    std::uint8_t m_bCompleted = 0;
    std::unique_ptr<std::vector<std::string>> m_pNames;
    bool m_bSingleStep = true;
    std::int32_t m_iCursor = 0;
    std::unique_ptr<std::vector<POrder*>> m_pElements;  // not owned
    std::unique_ptr<std::vector<std::int32_t>> m_pRepeats;
    std::int32_t m_iRepeatCounter = 0;
    CInfoDC m_InfoDevice{false};
    std::int32_t m_iLastDrawn = 0;
    std::uint8_t m_bStopRequested = 0;
};
