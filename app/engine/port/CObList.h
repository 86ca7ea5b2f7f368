// CObList: a doubly linked list of CObject pointers whose nodes come from blocks of a
// fixed size (CPlex). The list never owns the objects it points to.
#pragma once

#include "port/CObject.h"

struct __POSITION {};
using POSITION = __POSITION*;

// One allocation: a link to the next block, then room for the elements.
struct CPlex {
    CPlex* pNext;

    void* data() { return this + 1; }
    static CPlex* Create(CPlex*& head, unsigned int count, unsigned int elementSize);
    void FreeDataChain();
};

class CObList : public CObject {
public:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        CObject* data;
    };

    explicit CObList(int blockSize = 10);
    ~CObList() override;

    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(m_pHead); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(m_pTail); }
    // Returns the element at pos and advances pos to the next (or previous) node.
    CObject*& GetNext(POSITION& pos) const;
    CObject*& GetPrev(POSITION& pos) const;
    CObject*& GetAt(POSITION pos) const { return node(pos)->data; }

    void RemoveAll();
    POSITION AddTail(CObject* element);
    POSITION InsertBefore(POSITION pos, CObject* element);
    void RemoveAt(POSITION pos);
    POSITION FindIndex(int index) const;

    CNode* m_pHead;
    CNode* m_pTail;
    int m_nCount;
    CNode* m_pFreeNodes;
    CPlex* m_pBlockChain;
    int m_nBlockSize;

private:
    static CNode* node(POSITION pos) { return reinterpret_cast<CNode*>(pos); }
    CNode* NewNode(CNode* prev, CNode* next);
    void FreeNode(CNode* node);
};
