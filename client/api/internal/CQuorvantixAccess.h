/*
 * Static forwards to members of CQuorvantix, with no state of their own: what is set through them
 * changes the object passed in.
 */
#pragma once
#include "client/api/CQuorvantix.h"
#include "client/api/internal/ObjectReader.h"
#include "client/engine/CEngine.h"

namespace qx::client {

// The library's own view into an automation object: its engine and cached model, for the
// members built in other files and for the tests.
struct CQuorvantixAccess {
    // Requires that m_engine is already set, since it is dereferenced without a test.
    static CEngine& Engine(CQuorvantix& q) { return *q.m_engine; }
    // Refers to the cache itself, not a copy: writes show up in the object, and the reference must
    // not outlive it.
    static std::array<DBType, 3>& Databases(CQuorvantix& q) { return q.m_db; }
    static int32_t AddCachedLogo(CQuorvantix& q, int16_t selector, const std::string& name) {
        return q.AddCachedLogo(selector, name);
    }
    static int32_t AddCachedFont(CQuorvantix& q, int16_t selector, const std::string& name) {
        return q.AddCachedFont(selector, name);
    }
    static int32_t CheckParameterID(int16_t id) { return CQuorvantix::CheckParameterID(id); }
    // Stores the selector unchecked. It is not the counterpart of ServerSelection, which reads a
    // different field, m_serverDB.
    static void SetSelected(CQuorvantix& q, int16_t selector) { q.m_iOnOfflineDB = selector; }
    static int16_t ServerSelection(CQuorvantix& q) { return q.m_serverDB; }
    // Only the pointer is assigned; this function takes no ownership of the reader.
    static void SetObjectReader(CQuorvantix& q, ObjectReader* reader) { q.m_reader = reader; }
    static int32_t FindTemplate(CQuorvantix& q, int16_t selector, const std::string& name) {
        return q.FindTemplate(selector, name);
    }
    static int32_t FindLayer(CQuorvantix& q, int16_t selector, const std::string& tpl, const std::string& layer) {
        return q.FindLayer(selector, tpl, layer);
    }
    static int32_t FindObjectTyped(CQuorvantix& q, int16_t selector, int16_t type, const std::string& name) {
        return q.FindObjectTyped(selector, type, name);
    }
    static int32_t AppendParameterIndex(CQuorvantix& q, int16_t selector, const std::string& name, int16_t source) {
        return q.AppendParameterIndex(selector, name, source);
    }
};

}  // namespace qx::client
