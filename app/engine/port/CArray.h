// Growable arrays of plain values. New slots read as zero (value-initialised) and the
// capacity grows by a fixed or automatic step, so the growth pattern is predictable.
#pragma once

#include <cstdlib>
#include <new>
#include <utility>

#include "port/CObject.h"

// Storage is a raw malloc block in which only the slots below m_nSize hold constructed objects;
// those from there up to m_nCapacity are plain memory. Each method that changes the size must
// construct or destroy exactly the slots that cross that border. Arrays of pointers do not own
// what they point to.
template <class TYPE, class ARG_TYPE>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override { Release(); }

    // A memberwise copy would share the block, and both destructors would free it.
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;

    int GetSize() const { return m_nSize; }
    TYPE* GetData() { return m_pData; }
    const TYPE* GetData() const { return m_pData; }
    TYPE& operator[](int i) { return m_pData[i]; }
    const TYPE& operator[](int i) const { return m_pData[i]; }
    TYPE& ElementAt(int i) { return m_pData[i]; }

    TYPE GetAt(int index) const
    {
        // Only this accessor checks its index and answers a bad one with a default value; the
        // operators and ElementAt do not.
        if (index < 0 || index >= m_nSize) {
            TRAP_OUT_OF_RANGE();
            return TYPE();
        }
        return m_pData[index];
    }

    // growStep -1 keeps the stored step; 0 means automatic.
    void SetSize(int newSize, int growStep = -1)
    {
        if (growStep != -1)
            m_nGrowStep = growStep;
        if (newSize <= 0) {
            Release();
            return;
        }
        // The first allocation is exact, with no spare room; the grow step applies only from the
        // next growth on.
        if (!m_pData) {
            m_pData = Allocate(newSize);
            ConstructRange(0, newSize);
            m_nCapacity = m_nSize = newSize;
            return;
        }
        // Shrinking keeps the block, so growing back within the capacity does not move the
        // elements.
        if (newSize <= m_nCapacity) {
            if (newSize > m_nSize)
                ConstructRange(m_nSize, newSize);
            else
                DestroyRange(newSize, m_nSize);
            m_nSize = newSize;
            return;
        }
        int step = m_nGrowStep;
        if (step == 0)
            step = m_nSize < 32 ? 4 : (m_nSize > 8199 ? 1024 : m_nSize / 8);
        // The step is a minimum. A full array of 100 growing to 101 has the automatic step 100 / 8
        // = 12 and gets room for 112; growing to 200 gets exactly 200.
        int capacity = m_nCapacity + step > newSize ? m_nCapacity + step : newSize;
        TYPE* data = Allocate(capacity);
        // Elements are moved one by one, not copied as bytes, so types with their own constructors
        // survive. This invalidates pointers and references into the old block.
        for (int i = 0; i < m_nSize; ++i) {
            new (&data[i]) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
        std::free(m_pData);
        m_pData = data;
        ConstructRange(m_nSize, newSize);
        m_nSize = newSize;
        m_nCapacity = capacity;
    }

    void SetAtGrow(int index, ARG_TYPE element)
    {
        TYPE copy = element;  // the element may live inside this array
        if (index >= m_nSize)
            SetSize(index + 1, -1);
        m_pData[index] = copy;
    }

    int Add(ARG_TYPE element)
    {
        int index = m_nSize;
        SetAtGrow(index, element);
        return index;
    }

    void InsertAt(int index, ARG_TYPE element, int count = 1)
    {
        if (count <= 0)
            return;
        TYPE copy = element;  // the element may live inside this array
        if (index < m_nSize) {
            int oldSize = m_nSize;
            SetSize(m_nSize + count, -1);
            // Runs from the end so that no element is overwritten before it has moved: inserting
            // two at index 1 of three sends 2 to 4, then 1 to 3.
            for (int i = oldSize - 1; i >= index; --i)
                m_pData[i + count] = m_pData[i];
            for (int i = index; i < index + count; ++i)
                m_pData[i] = TYPE();
        } else {
            SetSize(index + count, -1);
        }
        for (int i = index; i < index + count; ++i)
            m_pData[i] = copy;
    }

    void RemoveAt(int index, int count = 1)
    {
        // A range that does not fit is ignored as a whole, not trimmed.
        if (index < 0 || count <= 0 || index + count > m_nSize)
            return;
        for (int i = index + count; i < m_nSize; ++i)
            m_pData[i - count] = m_pData[i];
        // After the shift the last count slots are leftovers and must be destroyed before the size
        // drops.
        DestroyRange(m_nSize - count, m_nSize);
        m_nSize -= count;
    }

    TYPE* m_pData = nullptr;
    int m_nSize = 0;
    int m_nCapacity = 0;
    int m_nGrowStep = 0;

private:
    static void TRAP_OUT_OF_RANGE() {}

    static TYPE* Allocate(int count)
    {
        void* p = std::malloc(sizeof(TYPE) * size_t(count));
        if (!p)
            throw std::bad_alloc();
        return static_cast<TYPE*>(p);
    }
    void ConstructRange(int from, int to)
    {
        for (int i = from; i < to; ++i)
            new (&m_pData[i]) TYPE();
    }
    void DestroyRange(int from, int to)
    {
        for (int i = from; i < to; ++i)
            m_pData[i].~TYPE();
    }
    // Leaves an empty array that can be used again; the grow step survives.
    void Release()
    {
        DestroyRange(0, m_nSize);
        std::free(m_pData);
        m_pData = nullptr;
        m_nSize = m_nCapacity = 0;
    }
};

using CByteArray = CArray<unsigned char, unsigned char>;
using CObArray = CArray<CObject*, CObject*>;
