// What the image handling library's fuzz targets share: the library loaded from the tree's
// plug-ins folder and started, its exports bound by name, and its growing buffer streams.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bundle/Bundle.h"
#include "qllStream.h"

namespace ihlfuzz {

// Loads and starts the library once; exits the fuzzer when it cannot. `who` names the fuzzer
// in the messages.
platform::Bundle& Library(const char* who);

// The export, or exits the fuzzer naming it.
void* Export(const char* name);

template <class F>
void Bind(F& slot, const char* name)
{
    slot = reinterpret_cast<F>(Export(name));
}

// A growing stream of the library holding the bytes given, disposed with this object.
class Stream {
public:
    explicit Stream(const uint8_t* data = nullptr, size_t size = 0);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    qllStream* get() const { return m_stream; }
    bool ok() const { return m_stream != nullptr; }

private:
    qllStream* m_stream = nullptr;
};

}  // namespace ihlfuzz
