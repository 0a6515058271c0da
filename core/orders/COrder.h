#pragma once
#include "core/orders/POrder.h"
#include "core/persist/DbHooks.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDeadLockFreeMutex;
class CJobCounter;
class COrderReal;
class CSysFontPool;
struct CTransMatrix;
class PDynamic;
class PDrawingPath;
class PPath;

namespace qx {
template <class T>
using OwnedList = std::vector<std::unique_ptr<T>>;
}

// The ordinary order stored in the database: a thin proxy that owns one
// COrderReal and forwards the order operations to it. It adds the recursive
// order lock that guards the real order's lists, the repeat mode and the font
// pool handed over before each preparation and drawing, and the copies.
class COrder : public POrder, public qx::IPreparable, public qx::IEntryNeeds {
public:
    static constexpr const char* kClassName = "COrder";

    explicit COrder(CPerDatabase* database = nullptr);
    ~COrder() override;

    // --- persistent slots (forwarded unless said) ----------------------------------------------
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;
    const char* GetClassName() const override { return kClassName; }
    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    // The other order's base data; a new real order copied from the other's
    // (not prepared) when the other has one.
    void Assign(const PPersistent& other) override;
    void SetDatabase(CPerDatabase* database) override;

    // --- order slots ------------------------------------------------------------------------------
    // Hands font pool and repeat mode to the real order, then prepares it.
    int Assign(bool force, bool keepValues, int buildMode, bool resetPlacement) override;
    void SetupDevice(PDC* device) override;
    // Takes the order lock, hands the repeat mode over and draws with the
    // identity transform; the real order releases the lock.
    bool Draw(PDC* device) override;
    bool GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device) override;
    // Always counts the job.
    void MarkingDone(bool countJob) override;
    void PrimeDevice(PDC* device) override;
    void CheckConfig() override;
    void RecalculateHead() override;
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
    // Drops every hold of the calling thread on the order lock at once.
    void ForceUnlock() override;
    std::unique_ptr<std::vector<CPromptCheckResult>> GetPromptResults() const override;
    void MeasureBounds() override;
    void Refresh() override {}
    // False without a real order (none is created).
    bool GetTemplateFlag1() const override;
    bool GetTemplateFlag2() const override;
    void MeasureReferencePoint() override;
    bool CheckDynamics(int mode) override;
    void UpdatePaths(int mode, float value, void* data) override;
    // The real order's prepared flag.
    bool IsPrepared() const override;

    // --- database hooks ----------------------------------------------------------------------------
    // Prepares the order after loading (no force, placement reset) and reports
    // the held template's progressive filling and 2-D code flags.
    qx::PrepareResult PrepareForDatabase(PDC* device) override;
    // The template, parameter set(s) and product configuration the names reach.
    std::vector<PPersistent*> GetNeededObjects() const override;

    // --- observer side ----------------------------------------------------------------------------
    void Update(CSubject* subject) override;
    void SubjectRemoved(CSubject* subject) override;

    // --- names ------------------------------------------------------------------------------------
    void SetTemplateName(const char* text);
    void SetParameterName(const char* text);
    void SetConfigName(const char* text);

    // --- preparation ------------------------------------------------------------------------------
    bool AssignParameter(bool& changed);
    bool AssignConfig(bool& changed);
    // The prepared dynamic fields; the caller holds Lock() while it reads them.
    qx::OwnedList<PDynamic>* GetDynamicList();
    bool IsMultiParameterSetMode() const;
    // Null without a real order.
    const std::vector<std::string>* GetParameterSetNames() const;
    void SetMultiParameterSetMode(bool on);
    bool AddParameterSet(CParameterSet* set, int index, bool observe);
    CParameterSet* GetParameterSetAt(int pos);
    const char* GetParameterSetNameAt(int pos);
    // Without a real order: nothing.
    void AllowRebuild(bool allow);
    void SetStopFlags(int value);
    void ApplySerialValues(const std::vector<std::string>& values);
    // Without a real order: nothing.
    void SetMarkableCells(const std::int32_t* flags, int count);
    CJobCounter* GetJobCounter();

    // --- placement --------------------------------------------------------------------------------
    void GetJobPosition(std::int32_t& x, std::int32_t& y, float& rotation, float& scaleX, float& scaleY);
    std::int32_t GetWidth();
    std::int32_t GetHeight();
    float GetRotation();
    void SetPosition(std::int32_t x, std::int32_t y);
    void SetRotation(float rotation);
    void SetJobPosition(std::int32_t x, std::int32_t y, float rotation, float scaleX, float scaleY);
    // Sum of the layer delays (x 1000) of the last drawing.
    std::int32_t GetExtraMarkingTime();
    std::int32_t GetMarkingTime();

    // --- drawing ----------------------------------------------------------------------------------
    // Takes the order lock, hands the repeat mode over and draws under transform.
    bool Draw(PDC* device, const CTransMatrix& transform);
    void SortPaths(std::int32_t dx, std::int32_t dy);
    qx::OwnedList<PPath>* GetPathList();
    void SetSnapshot(bool on);
    // Repeat mode handed over before every preparation and drawing (0: every
    // path once, whatever its layer's repeat count). Not forwarded.
    void SetPrepareMode(std::uint8_t mode) { m_bRepeatMode = mode; }
    std::uint8_t GetPrepareMode() const { return m_bRepeatMode; }

    // --- lock -------------------------------------------------------------------------------------
    // Recursive per thread; another thread waits without time-out.
    void Lock();
    void Unlock();
    CDeadLockFreeMutex& GetOrderLock() const { return *m_pOrderLock; }

    // --- copies -----------------------------------------------------------------------------------
    // Prepares this order for device and returns a private copy the caller owns
    // (also when the preparation failed; its result goes to assignResult).
    std::unique_ptr<COrder> CreateCopy(CPerDatabase* database, int& assignResult, CSysFontPool* fontPool, PDC* device,
                                       bool keepPlacement);
    // Makes this (new, template-less) order a private copy of other.
    void CopyFrom(const COrder& other);

    // The working order; created again when missing.
    COrderReal* GetRealOrder();
    // Null when there is none.
    COrderReal* FindRealOrder() const { return m_pRealOrder.get(); }

private:
    // After a release: applies the changes noted while the lock was held.
    void ApplyNotedChanges();

    std::unique_ptr<COrderReal> m_pRealOrder;
    std::uint8_t m_bRepeatMode = 1;
    std::unique_ptr<CDeadLockFreeMutex> m_pOrderLock;
};
