#pragma once
#include "core/model/ParamRef.h"
#include "core/model/PParameter.h"
#include "core/persist/CSubject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An indexed set of laser parameters (category "PSet"): levels 1..GetCount(),
// each holding a parameter of the set's parameter class or nothing. Values are
// read and written by name: "ActualIndex" picks the level that the parameter
// names go to. The set owns its parameters.
class CParameterSet : public CSubject {
public:
    static constexpr const char* kClassName = "CParameterSet";
    // The largest level number anywhere (the global level maximum).
    static constexpr int kMaxLevels = ParamRef::kMaxParameterIndex;
    // Longest "Comment" or "LaserType" text a set takes.
    static constexpr std::size_t kMaxText = 65536;

    // The highest level the jobs observing a set use; filled in by the orders.
    using HighestUsedLevelHook = std::function<int(const CParameterSet&)>;

    explicit CParameterSet(CPerDatabase* database = nullptr);
    ~CParameterSet() override;
    const char* GetClassName() const override { return kClassName; }

    // The parameter at a 1-based level; null for an empty slot, index <= 0 or
    // index > GetCount().
    PParameter* GetParameter(int index) const;
    // Stores the parameter at the 1-based level (1..kMaxLevels), filling gaps
    // with empty slots, and sets its index to level - 1. Refused (false, the
    // parameter is dropped) for a null parameter, a bad level or a parameter of
    // another class than the set's.
    bool SetParameter(std::unique_ptr<PParameter> parameter, int index);
    int GetCount() const { return static_cast<int>(m_parameters.size()); }

    // The class of the parameters (default "CNdYAGParameter"); refused for a
    // name that is no parameter class, or while the set holds parameters of
    // another class.
    bool SetParameterClass(std::string_view className);
    const std::string& GetParameterClass() const { return m_parameterClass; }
    // A new default parameter of the set's class on the set's database.
    std::unique_ptr<PParameter> NewParameter() const;

    // A new set owned by the caller: same header values, manual mode, name and
    // time stamp, and a copy of every parameter; no observers.
    std::unique_ptr<CParameterSet> Clone() const;

    bool GetManualMode() const { return m_bManualMode; }
    // Marks the set changed when the flag differs.
    void SetManualMode(bool on);
    bool IsChanged() const { return m_bChanged; }
    void ClearChanged() { m_bChanged = false; }

    // One rule for the four: 10 without database or without a "Laser"/"NAME"
    // entry, else the laser type of the model's controller board (10 or 255).
    int GetLaserType() const;
    int GetHighestIndex() const { return GetLaserType(); }
    int GetMaxIndexLevels() const { return GetLaserType(); }
    int GetLevelLimit() const { return GetLaserType(); }

    // The highest level that the jobs observing the set use (a prepared job
    // counts as 1); 0 until the orders install their hook.
    int GetHighestUsedLevel() const;
    // Installs the hook (an empty one removes it); returns the previous hook.
    static HighestUsedLevelHook SetHighestUsedLevelHook(HighestUsedLevelHook hook);

    // The level that parameter names go to (1-based).
    int GetActualIndex() const { return m_iActualIndex; }
    const std::string& GetComment() const { return m_comment; }
    const std::string& GetLaserTypeText() const { return m_laserType; }

    bool GetAttribute(std::string_view name, std::string& value) const override;
    bool SetAttribute(std::string_view name, const char* text) override;
    // CSubject's part (name, time stamp, observers) and, from another set,
    // everything its record holds.
    void Assign(const PPersistent& other) override;

    // Record: header block, slot count, each slot "<class>:<length>:<parameter
    // record>" or "-:", the trailer. Restore takes a record only as a whole.
    void Store(COStream& os) override;
    void Restore(CIStream& is) override;

private:
    void CopyContent(const CParameterSet& source);
    // Header values of a record; false for a name or value a set cannot hold.
    bool TakeHeader(const std::vector<std::pair<std::string, std::string>>& header);
    bool SetCurrentValue(std::string_view name, const char* text);
    bool ResizeTo(int count);
    bool AddLevelCopy(int level);
    void RenewUuids(const char* setUuid);
    bool GetLaserValue(std::string_view name, std::string& value) const;

    std::vector<std::unique_ptr<PParameter>> m_parameters;
    std::string m_parameterClass;
    std::string m_comment;
    std::string m_laserType;
    bool m_bManualMode = false;
    bool m_bChanged = false;
    int m_iActualIndex = 1;
};
