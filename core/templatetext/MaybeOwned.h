#pragma once
#include <memory>

namespace qx {

// A reference to an object that may or may not be owned by the holder. The parse
// context copies references between contexts but only destroys what it owns, so
// an object made by a reader and filed in one of its lists is never freed twice.
template <class T>
class MaybeOwned {
public:
    MaybeOwned() = default;
    MaybeOwned(const MaybeOwned&) = delete;
    MaybeOwned& operator=(const MaybeOwned&) = delete;

    T* Get() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }
    bool Owns() const { return m_pOwned != nullptr; }

    // Takes the object; an owned one held before is destroyed.
    void Own(std::unique_ptr<T> object)
    {
        m_pOwned = std::move(object);
        m_pObject = m_pOwned.get();
    }
    // Refers to an object someone else owns; an owned one held before is destroyed
    // unless it is the same object (then it stays owned).
    void Refer(T* object)
    {
        if (object != nullptr && object == m_pOwned.get())
            return;
        m_pOwned.reset();
        m_pObject = object;
    }
    // Destroys an owned object and clears the reference.
    void Reset()
    {
        m_pOwned.reset();
        m_pObject = nullptr;
    }
    // Clears the reference without destroying anything; an owned object is handed out.
    std::unique_ptr<T> Release()
    {
        m_pObject = nullptr;
        return std::move(m_pOwned);
    }
    // Keeps the reference but hands out the ownership (null when not owned).
    std::unique_ptr<T> ReleaseOwnership() { return std::move(m_pOwned); }

private:
    T* m_pObject = nullptr;
    std::unique_ptr<T> m_pOwned;
};

}  // namespace qx
