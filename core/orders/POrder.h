#pragma once
#include "core/persist/CSubject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CInfoDC;
class CParameterSet;
class CProductConf;
class CPromptCheckResult;
class PDC;
class PHead;

// The interface every marking order shares: a persistent subject stored in the
// database category "Order" that also watches the objects it uses (template,
// parameter sets, product configuration).
//
// Preparation turns the order's names into a job that can draw itself; its
// results are kFailed, kPrepared and the two prompt outcomes below.
class POrder : public CSubject, public PObserver {
public:
    static constexpr const char* kCategory = "Order";

    // Results of the preparation Assign.
    static constexpr int kFailed = 0;
    static constexpr int kPrepared = 1;
    static constexpr int kPromptOnceError = 1028;
    static constexpr int kPromptOnceWarning = 1041;

    explicit POrder(CPerDatabase* database = nullptr);
    ~POrder() override;

    // --- persistent slots ----------------------------------------------------------------
    // Store, Restore, IsValid, SetDatabase, IsStoredUnder, IsComplete: as PPersistent.
    // GetAttribute: the base knows none; SetAttribute: "UUID" only.
    // Copy of the base data and the observer list of another subject.
    void Assign(const PPersistent& other) override;

    // --- order slots ------------------------------------------------------------------------
    // Preparation: resolves the parameter set(s), builds the template into the
    // order's own records and resolves the product configuration. Returns
    // kFailed, kPrepared, kPromptOnceError or kPromptOnceWarning.
    virtual int Assign(bool force, bool keepValues, int buildMode, bool resetPlacement) = 0;
    // Direction, projection distance and marking order of the items for a device.
    virtual void SetupDevice(PDC* device) = 0;
    // Draws the prepared job under the identity transform; true on success.
    virtual bool Draw(PDC* device) = 0;
    // Marking time (µs, layer delays included) and size of the rotated job.
    virtual bool GetTimeAndSize(std::int32_t& time, std::int32_t& width, std::int32_t& height, PDC* device) = 0;
    // Advances the dynamic fields after a marking; countJob also counts the job.
    virtual void MarkingDone(bool countJob) = 0;
    // Gives a device the parameter set and the first parameter used.
    virtual void PrimeDevice(PDC* device) = 0;
    virtual void CheckConfig() = 0;
    virtual void RecalculateHead() = 0;
    // Names: "" in the base; an order that has none answers null.
    virtual const char* GetConfigName() const { return ""; }
    virtual void NotifyHead() = 0;
    // Number of jobs the order stands for.
    virtual int GetCount() const = 0;
    virtual bool IsRenderComplete() const = 0;
    // First mark position of the prepared job; false when not prepared.
    virtual bool GetReferencePoint(std::int32_t& x, std::int32_t& y) const = 0;
    virtual void SetRunOption(int value) = 0;
    virtual PHead* GetHead() const { return nullptr; }
    virtual const char* GetParameterName() const { return ""; }
    virtual const char* GetTemplateName() const { return ""; }
    // A dynamic field reached its end and asks the marking to stop.
    virtual bool IsStopRequested() const { return false; }
    // The parameter set in use (the combined one with several sets).
    virtual CParameterSet* GetParameterSet() = 0;
    virtual CProductConf* GetProductConf() const = 0;
    // The order's own estimating device.
    virtual CInfoDC* GetInfoDevice() = 0;
    // Releases every hold of the calling thread on the order's lock.
    virtual void ForceUnlock() {}
    // Copies of the prompt check results, owned by the caller; null when none.
    virtual std::unique_ptr<std::vector<CPromptCheckResult>> GetPromptResults() const;
    virtual void MeasureBounds() {}
    virtual void Refresh() {}
    // Build flags of the held template; false without one.
    virtual bool GetTemplateFlag1() const { return false; }
    virtual bool GetTemplateFlag2() const { return false; }
    virtual void MeasureReferencePoint() = 0;
    // Updates every dynamic field with mode; false when one fails.
    virtual bool CheckDynamics(int mode) = 0;
    // Passes a change on to the drawing paths.
    virtual void UpdatePaths(int mode, float value, void* data) = 0;

    // --- errors --------------------------------------------------------------------------
    // Formats the message of owner and code with data from the "Message"/"Error"
    // entry of the default database and keeps it as the last error text (true).
    // Without that entry, or without such a message, the text stays empty (false).
    bool SetError(const char* owner, int code, const char* data = nullptr);
    // Null when there is none.
    const char* GetLastError() const { return m_pLastError ? m_pLastError->c_str() : nullptr; }
    void ClearLastError() { m_pLastError.reset(); }

    // Whether the last preparation succeeded (a proxy asks its working order).
    virtual bool IsPrepared() const { return m_bPrepared != 0; }
    void SetPrepared(bool prepared) { m_bPrepared = prepared ? 1 : 0; }

protected:
    // Last error, reference point and prepared flag of another order.
    void CopyOrderData(const POrder& other);

    std::optional<std::string> m_pLastError;
    std::int32_t m_iReferenceX = 0;
    std::int32_t m_iReferenceY = 0;
    std::uint8_t m_bPrepared = 0;
};
