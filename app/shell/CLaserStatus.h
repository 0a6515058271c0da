#pragma once
#include <string>
#include <string_view>

#include "app/shell/CDirtyFlags.h"

namespace qx {
class DispatchDriver;
}
namespace qx::dbclient {
class DatabaseControlDriver;
}
namespace qx::shell {
class CActiveConnectionControl;
}

// What the windowed parts need to know of the controller link without asking it every
// time: the hosted controls through which it is reached, the actual job, that job's
// parameter set (cached until change flag 0x20 is raised) and two flags of the last laser
// state. It owns none of the controls. User-interface thread only.
class CLaserStatus {
public:
    static constexpr std::int32_t kActualJobChanged = 0x20;

    // The program's, registered with the program's change-flag registry.
    static CLaserStatus* Instance();
    static void ReleaseInstance();

    // Its change flags are listed in the registry, which must outlive it.
    explicit CLaserStatus(CDirtyFlagRegistry& registry);

    void SetConnectionControl(qx::shell::CActiveConnectionControl* control) { m_pConnectionControl = control; }
    void SetDatabaseControl(qx::dbclient::DatabaseControlDriver* control) { m_pDatabaseControl = control; }
    // The laser control (Stop is its member 3).
    void SetLaserControl(qx::DispatchDriver* control) { m_pLaserControl = control; }

    // What a laser state text means for the two flags (exact texts): marking for "Marking",
    // "Prepare for marking", "Wait for trigger"; not operable for "Key-switch open",
    // "Error1", a fatal error, "Protected service mode".
    static bool IsMarkingState(std::string_view state);
    // A fatal error: "Fatal-error", or "Fatal-Error" as the controller spells it.
    static bool IsFatalErrorState(std::string_view state);
    static bool IsOperableState(std::string_view state);
    // Both flags from a state text (the production panel, on every state).
    void TakeLaserState(std::string_view state);

    void SetMarkingActive(bool active) { m_bMarkingActive = active; }
    void SetLaserOperable(bool operable) { m_bLaserOperable = operable; }
    bool IsMarkingActive() const { return m_bMarkingActive; }
    // False until the production panel delivered the first laser state.
    bool IsLaserOperable() const { return m_bLaserOperable; }

    void SetActualJob(std::string job) { m_strActualJob = std::move(job); }
    // The actual job; false (job unchanged) without a controller connection.
    bool GetActualJob(std::string& job);
    // The actual job's parameter set, read from the database once per raise of 0x20;
    // false (name unchanged) without a connection, a database control or on a failed read.
    bool GetActualParameterSet(std::string& parameterSet);
    // Stops the laser through the laser control, when there is one.
    void StopLaser();

    CDirtyFlags& GetFlags() { return m_Flags; }

    ~CLaserStatus();
    CLaserStatus(const CLaserStatus&) = delete;
    CLaserStatus& operator=(const CLaserStatus&) = delete;

private:
    bool IsConnected();

    CDirtyFlagRegistry& m_Registry;

    qx::shell::CActiveConnectionControl* m_pConnectionControl = nullptr;
    CDirtyFlags m_Flags;
    std::string m_strActualJob;
    std::string m_strParameterSet;
    qx::dbclient::DatabaseControlDriver* m_pDatabaseControl = nullptr;
    qx::DispatchDriver* m_pLaserControl = nullptr;
    bool m_bMarkingActive = true;
    bool m_bLaserOperable = false;
};
