/*
 * Keeps a doubly linked list whose nodes are carved out of malloc'ed blocks. Adding or inserting
 * takes a node from a free list, which is refilled a block at a time; removing unlinks the node
 * and puts it back there. The blocks are freed together, when the list is emptied or its last
 * element is removed. A POSITION is the node's address, so it holds until that node is removed.
 */
#include "port/CObList.h"

#include <cstdlib>
#include <new>

CPlex* CPlex::Create(CPlex*& head, unsigned int count, unsigned int elementSize)
{
    // The cast comes before the multiplication, so the product is computed in size_t rather than
    // in unsigned int.
    auto* block = static_cast<CPlex*>(std::malloc(sizeof(CPlex) + size_t(count) * elementSize));
    if (!block)
        throw std::bad_alloc();
    block->pNext = head;
    head = block;
    return block;
}

void CPlex::FreeDataChain()
{
    CPlex* block = this;
    while (block) {
        // The link lies inside the block, so it is read before the block is freed.
        CPlex* next = block->pNext;
        std::free(block);
        block = next;
    }
}

CObList::CObList(int blockSize)
    : m_pHead(nullptr), m_pTail(nullptr), m_nCount(0), m_pFreeNodes(nullptr),
      m_pBlockChain(nullptr), m_nBlockSize(blockSize > 0 ? blockSize : 10)
{
}

CObList::~CObList()
{
    RemoveAll();
}

CObject*& CObList::GetNext(POSITION& pos) const
{
    CNode* n = node(pos);
    // Past the tail pos becomes null, which ends a caller's loop.
    pos = reinterpret_cast<POSITION>(n->pNext);
    return n->data;
}

CObject*& CObList::GetPrev(POSITION& pos) const
{
    CNode* n = node(pos);
    pos = reinterpret_cast<POSITION>(n->pPrev);
    return n->data;
}

void CObList::RemoveAll()
{
    if (m_pBlockChain)
        m_pBlockChain->FreeDataChain();
    m_pBlockChain = nullptr;
    m_pHead = m_pTail = nullptr;
    m_pFreeNodes = nullptr;
    m_nCount = 0;
}

CObList::CNode* CObList::NewNode(CNode* prev, CNode* next)
{
    if (!m_pFreeNodes) {
        CPlex* block = CPlex::Create(m_pBlockChain, unsigned(m_nBlockSize), sizeof(CNode));
        // Pushed last to first, so that the block's first node is taken first.
        CNode* nodes = static_cast<CNode*>(block->data());
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            nodes[i].pNext = m_pFreeNodes;
            m_pFreeNodes = &nodes[i];
        }
    }
    CNode* n = m_pFreeNodes;
    m_pFreeNodes = m_pFreeNodes->pNext;
    n->pPrev = prev;
    n->pNext = next;
    n->data = nullptr;
    ++m_nCount;
    return n;
}

void CObList::FreeNode(CNode* n)
{
    // pNext now serves as the free-list link, so RemoveAt has to read the node's neighbours before
    // it calls here.
    n->pNext = m_pFreeNodes;
    m_pFreeNodes = n;
    --m_nCount;
    // With no node in use, every block can go, and n itself is freed memory from here on.
    if (m_nCount == 0)
        RemoveAll();
}

POSITION CObList::AddTail(CObject* element)
{
    CNode* n = NewNode(m_pTail, nullptr);
    n->data = element;
    if (m_pTail)
        m_pTail->pNext = n;
    else
        m_pHead = n;
    m_pTail = n;
    return reinterpret_cast<POSITION>(n);
}

POSITION CObList::InsertBefore(POSITION pos, CObject* element)
{
    if (!pos) {
        // Insert at the head.
        CNode* n = NewNode(nullptr, m_pHead);
        n->data = element;
        if (m_pHead)
            m_pHead->pPrev = n;
        else
            m_pTail = n;
        m_pHead = n;
        return reinterpret_cast<POSITION>(n);
    }
    CNode* old = node(pos);
    CNode* n = NewNode(old->pPrev, old);
    n->data = element;
    if (old->pPrev)
        old->pPrev->pNext = n;
    else
        m_pHead = n;
    old->pPrev = n;
    return reinterpret_cast<POSITION>(n);
}

void CObList::RemoveAt(POSITION pos)
{
    CNode* old = node(pos);
    if (old == m_pHead)
        m_pHead = old->pNext;
    else
        old->pPrev->pNext = old->pNext;
    if (old == m_pTail)
        m_pTail = old->pPrev;
    else
        old->pNext->pPrev = old->pPrev;
    FreeNode(old);
}

POSITION CObList::FindIndex(int index) const
{
    // Past this check the walk cannot run off the tail: index 2 in a list of 3 takes two steps and
    // ends on the last node.
    if (index < 0 || index >= m_nCount)
        return nullptr;
    CNode* n = m_pHead;
    while (index-- > 0)
        n = n->pNext;
    return reinterpret_cast<POSITION>(n);
}
