#pragma once
#include "client/api/CQuorvantix.h"
#include "client/engine/CEngine.h"

namespace qx::client {

// The library's own view into an automation object: its engine and cached model, for the
// members built in other files and for the tests.
struct CQuorvantixAccess {
    static CEngine& Engine(CQuorvantix& q) { return *q.m_engine; }
    static std::array<DBType, 3>& Databases(CQuorvantix& q) { return q.m_db; }
    static int32_t AddCachedLogo(CQuorvantix& q, int16_t selector, const std::string& name) {
        return q.AddCachedLogo(selector, name);
    }
    static int32_t AddCachedFont(CQuorvantix& q, int16_t selector, const std::string& name) {
        return q.AddCachedFont(selector, name);
    }
    static int32_t CheckParameterID(int16_t id) { return CQuorvantix::CheckParameterID(id); }
    static void SetSelected(CQuorvantix& q, int16_t selector) { q.m_iOnOfflineDB = selector; }
};

}  // namespace qx::client
