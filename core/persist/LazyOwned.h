#pragma once
#include <atomic>
#include <memory>

namespace qx {

// An object made by its first user, safely from any thread, and owned here: for
// members most owners never need (a lock nobody takes, a result nobody checks),
// which would otherwise cost every owner a block.
template <class T>
class LazyOwned {
public:
    LazyOwned() = default;
    LazyOwned(const LazyOwned&) = delete;
    LazyOwned& operator=(const LazyOwned&) = delete;
    ~LazyOwned() { delete m_pObject.load(std::memory_order_acquire); }

    // Null until made.
    T* IfMade() const { return m_pObject.load(std::memory_order_acquire); }

    T& Get() const
    {
        T* object = IfMade();
        if (object != nullptr)
            return *object;
        // Two threads making it at once: the first to publish wins, the other's goes.
        auto fresh = std::make_unique<T>();
        if (m_pObject.compare_exchange_strong(object, fresh.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
            return *fresh.release();
        return *object;
    }

    // Gives the object up; null when none was made.
    std::unique_ptr<T> Take() { return std::unique_ptr<T>(m_pObject.exchange(nullptr, std::memory_order_acq_rel)); }

private:
    mutable std::atomic<T*> m_pObject{nullptr};
};

}  // namespace qx
