/*
 * Loads and starts the image handling bundle once per process, then serves its exports by name and
 * wraps its buffer streams. Library() has to run first: Export() looks names up through g_bundle,
 * and Stream calls the two function pointers bound there. A failure to load, bind or start ends
 * the process with status 1.
 */
#include "IhlFuzzLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ihlClientStreams.h"
#include "ihlImageHandling.h"

namespace ihlfuzz {

namespace {

platform::Bundle* g_bundle = nullptr;
const char* g_who = "ihl fuzzer";
IHL_CreateQllBuffStreamProc g_createBuff = nullptr;
IHL_DisposeQllStreamProc g_disposeStream = nullptr;

}  // namespace

platform::Bundle& Library(const char* who)
{
    if (g_bundle != nullptr)
        return *g_bundle;
    g_who = who;
    static platform::Bundle bundle;
    if (platform::Bundle::OpenAtPath(std::string(IHL_FUZZ_PLUGINS) + "/orvanIHL.bundle", bundle) != 0 ||
        bundle.Load() != 0) {
        std::fprintf(stderr, "%s: cannot load the library from %s\n", who, IHL_FUZZ_PLUGINS);
        std::exit(1);
    }
    // Set before the first Bind, since Export() exits when g_bundle is still null.
    g_bundle = &bundle;
    Bind(g_createBuff, "IHL_CreateQllBuffStream");
    Bind(g_disposeStream, "IHL_DisposeQllStream");
    IHL_StartImageHandlingLibraryProc start = nullptr;
    Bind(start, "IHL_StartImageHandlingLibrary");
    if (start() != 0) {
        std::fprintf(stderr, "%s: the library does not start\n", who);
        std::exit(1);
    }
    return bundle;
}

void* Export(const char* name)
{
    void* function = g_bundle != nullptr ? g_bundle->GetFunction(name) : nullptr;
    if (function == nullptr) {
        std::fprintf(stderr, "%s: the library has no %s\n", g_who, name);
        std::exit(1);
    }
    return function;
}

Stream::Stream(const uint8_t* data, size_t size)
{
    g_createBuff(0, 0, nullptr, &m_stream);
    if (m_stream == nullptr || size == 0)
        return;
    // The write takes its length by pointer, hence the local copy. An empty input returns above,
    // leaving a created stream that was never opened.
    qllStatus status = 0;
    uint32_t length = static_cast<uint32_t>(size);
    m_stream->open(m_stream->context, QLL_OPEN_WRITE, &status);
    m_stream->write(m_stream->context, data, &length, &status);
    m_stream->close(m_stream->context, &status);
}

Stream::~Stream()
{
    if (m_stream != nullptr)
        g_disposeStream(m_stream);
}

}  // namespace ihlfuzz
