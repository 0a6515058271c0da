#pragma once
#include <mutex>

namespace qx {

// The one lock around every libxml2 call. It is made on first use and never
// destroyed, so calls from static destructors and other threads stay guarded.
// Taking it also starts libxml2 (cheap once started).
class XmlLibLock {
public:
    XmlLibLock();
    ~XmlLibLock() = default;
    XmlLibLock(const XmlLibLock&) = delete;
    XmlLibLock& operator=(const XmlLibLock&) = delete;

private:
    std::lock_guard<std::recursive_mutex> m_guard;
};

}  // namespace qx
