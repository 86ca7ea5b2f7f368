// The exception classes the engine's file code names; the engine never throws them.
#pragma once

#include "port/CObject.h"

class CException : public CObject {
};

class CFileException : public CException {
public:
    CFileException() = default;
    CFileException(int /*cause*/, long /*osError*/, const char* /*fileName*/) {}
};
