// The user interface's one way into the engine. The shell needs only whether the engine holds a
// stitch and the way to end it.
#pragma once

class CQLTStitch {
public:
    CQLTStitch();
    ~CQLTStitch();
    static CQLTStitch* GetCurrent();

    bool isInitialized() const { return _initialized; }
    void terminate() { _initialized = false; }

private:
    bool _initialized = false;
};
