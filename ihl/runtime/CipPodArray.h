// A growable array of plain values, used as temporary byte buffers. Memory comes from the
// general allocator; running out of it throws the platform's out-of-memory exception.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "CipTypes.h"

template <class T>
class CipPodArray {
    static_assert(std::is_trivially_copyable_v<T>, "plain values only");

public:
    CipPodArray() = default;
    CipPodArray(size_t count, const T& value) { Make(count, value); }
    CipPodArray(const CipPodArray&) = delete;
    CipPodArray& operator=(const CipPodArray&) = delete;
    ~CipPodArray() { std::free(m_begin); }

    // Replaces the content by count copies of value.
    void Make(size_t count, const T& value)
    {
        T* fresh = nullptr;
        if (count != 0) {
            if (count > SIZE_MAX / sizeof(T))
                throw std::bad_alloc();
            fresh = static_cast<T*>(std::malloc(count * sizeof(T)));
            if (fresh == nullptr)
                throw std::bad_alloc();
            for (size_t i = 0; i < count; ++i)
                fresh[i] = value;
        }
        std::free(m_begin);
        m_begin = fresh;
        m_end = fresh + count;
        m_capacity = m_end;
    }

    size_t size() const
    {
        const std::ptrdiff_t diff_size = m_end - m_begin;
        CIP_ASSERT(diff_size >= 0, "diff_size >= 0");
        return static_cast<size_t>(diff_size);
    }

    T& operator[](size_t pos)
    {
        CIP_ASSERT(pos < size(), "pos < size()");
        return m_begin[pos];
    }

    T* data() { return m_begin; }
    T* begin() { return m_begin; }
    T* end() { return m_end; }

private:
    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_capacity = nullptr;
};
