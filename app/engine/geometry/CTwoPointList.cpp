/*
 * Copying between lists allocates a new record for each source record, so the two lists share none
 * and each can delete its own.
 */
#include "geometry/CTwoPointList.h"

CTwoPointList::~CTwoPointList()
{
    RemoveAll();
}

void CTwoPointList::RemoveAll()
{
    // NextRecord moves pos on before the record is deleted, so the walk never needs a freed
    // record.
    for (POSITION pos = GetHeadPosition(); pos;)
        delete NextRecord(pos);
    CObList::RemoveAll();
}

void CTwoPointList::AppendCopies(const CTwoPointList& source)
{
    for (POSITION pos = source.GetHeadPosition(); pos;)
        AddTail(new CTwoPoint<int>(*source.NextRecord(pos)));
}

CTwoPointList& CTwoPointList::operator=(const CTwoPointList& other)
{
    // Without this test RemoveAll would delete the very records about to be copied.
    if (&other == this)
        return *this;
    RemoveAll();
    m_sizeFst = other.m_sizeFst;
    m_sizeSnd = other.m_sizeSnd;
    m_sizeStep = other.m_sizeStep;
    AppendCopies(other);
    return *this;
}

CTwoPointList& CTwoPointList::operator+=(const CTwoPointList& other)
{
    // Appending a list to itself would lengthen it during the walk.
    if (&other != this)
        AppendCopies(other);
    return *this;
}

CTwoPoint<int>* CTwoPointList::operator[](int index) const
{
    POSITION pos = FindIndex(index);
    return pos ? RecordAt(pos) : nullptr;
}

void CTwoPointList::ReSetIndex(const int& value)
{
    for (POSITION pos = GetHeadPosition(); pos;)
        NextRecord(pos)->m_nIndex = value;
}

void CTwoPointList::ReSetFlag(const int& value)
{
    for (POSITION pos = GetHeadPosition(); pos;)
        NextRecord(pos)->m_nFlag = value;
}
