#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {

[[noreturn]] void ThrowSubscriptOutOfRange();
[[noreturn]] void ThrowOutOfMemory();

// No array of the converter needs more; a larger size is refused as out of memory before
// anything is allocated.
inline constexpr std::size_t kMaxArrayBytes = std::size_t{1} << 30;

// One-dimensional array with its own bounds, as the converter's lists and point arrays use
// them: it may have no storage at all (never sized, or emptied), it can grow keeping its
// contents, and every subscript is checked; a bad one raises the library's run-time error.
template <class T>
class Array {
public:
    Array() = default;
    // An array with bounds lower .. lower + size - 1 holding the given values.
    Array(int32_t lower, std::initializer_list<T> values) : m_items(values), m_lower(lower) {
        m_hasStorage = true;
        if (m_items.empty()) ThrowSubscriptOutOfRange();
    }

    bool HasStorage() const { return m_hasStorage; }
    int32_t LBound() const {
        if (!m_hasStorage) ThrowSubscriptOutOfRange();
        return m_lower;
    }
    int32_t UBound() const {
        if (!m_hasStorage) ThrowSubscriptOutOfRange();
        return m_lower + static_cast<int32_t>(m_items.size()) - 1;
    }

    // New storage lower .. upper, every element reset.
    void ReDim(int32_t lower, int32_t upper) {
        const std::size_t n = Size(lower, upper);
        try {
            m_items.assign(n, T{});
        } catch (const std::bad_alloc&) {
            ThrowOutOfMemory();
        } catch (const std::length_error&) {
            ThrowOutOfMemory();
        }
        m_lower = lower;
        m_hasStorage = true;
    }
    void ReDim(int32_t upper) { ReDim(0, upper); }

    // New upper bound; elements that stay inside the bounds keep their values. Without storage
    // the lower bound is 0.
    void ReDimPreserve(int32_t upper) {
        if (!m_hasStorage) {
            ReDim(0, upper);
            return;
        }
        const std::size_t n = Size(m_lower, upper);
        try {
            m_items.resize(n);
        } catch (const std::bad_alloc&) {
            ThrowOutOfMemory();
        } catch (const std::length_error&) {
            ThrowOutOfMemory();
        }
    }

    // Back to the state without storage.
    void Erase() {
        m_items.clear();
        m_items.shrink_to_fit();
        m_hasStorage = false;
        m_lower = 0;
    }

    T& operator[](int32_t i) { return m_items[Offset(i)]; }
    const T& operator[](int32_t i) const { return m_items[Offset(i)]; }

private:
    static std::size_t Size(int32_t lower, int32_t upper) {
        if (upper < lower) ThrowSubscriptOutOfRange();
        const auto n = static_cast<std::size_t>(static_cast<int64_t>(upper) - lower + 1);
        if (n > kMaxArrayBytes / sizeof(T)) ThrowOutOfMemory();
        return n;
    }
    std::size_t Offset(int32_t i) const {
        const int64_t off = static_cast<int64_t>(i) - m_lower;
        if (!m_hasStorage || off < 0 || off >= static_cast<int64_t>(m_items.size())) [[unlikely]]
            ThrowSubscriptOutOfRange();
        return static_cast<std::size_t>(off);
    }

    std::vector<T> m_items;
    int32_t m_lower = 0;
    bool m_hasStorage = false;
};

// Two-dimensional array (first subscript the row) with the same rules. Small arrays, such as
// the 3 x 3 and 4 x 4 matrices with their row and column 0, live inside the object, so
// building and multiplying them never touches the heap.
template <class T, std::size_t InlineCapacity = 25>
class Array2 {
public:
    Array2() = default;
    Array2(int32_t upper1, int32_t upper2) { ReDim(0, upper1, 0, upper2); }

    bool HasStorage() const { return m_hasStorage; }
    // Bounds of dimension 1 (rows) or 2 (columns).
    int32_t LBound(int dimension = 1) const {
        CheckDimension(dimension);
        return dimension == 1 ? m_lower1 : m_lower2;
    }
    int32_t UBound(int dimension = 1) const {
        CheckDimension(dimension);
        return dimension == 1 ? m_lower1 + m_rows - 1 : m_lower2 + m_columns - 1;
    }

    // New storage, every element reset.
    void ReDim(int32_t lower1, int32_t upper1, int32_t lower2, int32_t upper2) {
        if (upper1 < lower1 || upper2 < lower2) ThrowSubscriptOutOfRange();
        const int64_t rows = static_cast<int64_t>(upper1) - lower1 + 1;
        const int64_t columns = static_cast<int64_t>(upper2) - lower2 + 1;
        if (rows > static_cast<int64_t>(kMaxArrayBytes / sizeof(T)) / columns) ThrowOutOfMemory();
        const std::size_t n = static_cast<std::size_t>(rows * columns);
        if (n <= InlineCapacity) {
            std::fill_n(m_inline.begin(), n, T{});
            ReleaseHeap();
        } else {
            try {
                m_heap.assign(n, T{});
            } catch (const std::bad_alloc&) {
                ThrowOutOfMemory();
            } catch (const std::length_error&) {
                ThrowOutOfMemory();
            }
            m_onHeap = true;
        }
        m_lower1 = lower1;
        m_lower2 = lower2;
        m_rows = static_cast<int32_t>(rows);
        m_columns = static_cast<int32_t>(columns);
        m_hasStorage = true;
    }
    void ReDim(int32_t upper1, int32_t upper2) { ReDim(0, upper1, 0, upper2); }

    void Erase() {
        ReleaseHeap();
        m_hasStorage = false;
        m_rows = m_columns = 0;
        m_lower1 = m_lower2 = 0;
    }

    T& operator()(int32_t i, int32_t j) { return Data()[Offset(i, j)]; }
    const T& operator()(int32_t i, int32_t j) const { return Data()[Offset(i, j)]; }

private:
    void ReleaseHeap() {
        if (m_heap.capacity() != 0) std::vector<T>().swap(m_heap);
        m_onHeap = false;
    }
    T* Data() { return m_onHeap ? m_heap.data() : m_inline.data(); }
    const T* Data() const { return m_onHeap ? m_heap.data() : m_inline.data(); }
    void CheckDimension(int dimension) const {
        if (!m_hasStorage || (dimension != 1 && dimension != 2)) ThrowSubscriptOutOfRange();
    }
    std::size_t Offset(int32_t i, int32_t j) const {
        const int64_t r = static_cast<int64_t>(i) - m_lower1;
        const int64_t c = static_cast<int64_t>(j) - m_lower2;
        if (!m_hasStorage || r < 0 || r >= m_rows || c < 0 || c >= m_columns) [[unlikely]]
            ThrowSubscriptOutOfRange();
        return static_cast<std::size_t>(r * m_columns + c);
    }

    std::array<T, InlineCapacity> m_inline{};
    std::vector<T> m_heap;
    int32_t m_lower1 = 0;
    int32_t m_lower2 = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    bool m_onHeap = false;
    bool m_hasStorage = false;
};

using FloatArray = Array<float>;
using LongArray = Array<int32_t>;
using StringArray = Array<std::string>;
using FloatMatrix = Array2<float>;

}  // namespace qx::dexvelin
