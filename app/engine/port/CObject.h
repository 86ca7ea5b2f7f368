// The common base of the engine's classes, so that any of them can be deleted through
// a CObject pointer and kept in the pointer containers.
#pragma once

class CArchive {};

class CObject {
public:
    virtual ~CObject() = default;
    virtual void Serialize(CArchive&) {}
    virtual void AssertValid() const {}
};
