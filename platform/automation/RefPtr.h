/*
 * Keeps an intrusive reference count in step with the lifetime of the pointer: construction from
 * an object or a copy adds a reference, a move hands it over, and destruction or Reset gives it
 * back.
 */
#pragma once
#include <cstddef>
#include <utility>

namespace qx {

// Holds one counted reference to an object with AddRef/Release.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a new reference.
    explicit RefPtr(T* object) : m_p(object)
    {
        if (m_p)
            m_p->AddRef();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_p) {}
    RefPtr(RefPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(static_cast<T*>(other.Get()))
    {
    }
    ~RefPtr() { Reset(); }

    // The by-value parameter already holds the new reference; the old one goes when it is
    // destroyed, so self-assignment works.
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    void Reset()
    {
        // Clears m_p before Release, which may run code that reaches this pointer again.
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.m_p == b.m_p; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// A new object with its first reference.
template <class T, class... A>
RefPtr<T> MakeRef(A&&... args)
{
    // T has to start its count at zero, since the constructor adds the first reference.
    return RefPtr<T>(new T(std::forward<A>(args)...));
}

}  // namespace qx
