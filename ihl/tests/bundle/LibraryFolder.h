// A temporary application plug-ins folder for the library's tests: copies of the real bundles
// and of the doubles, the library loaded from there, and handles on the doubles' scripts.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bundle/Bundle.h"
#include "ihlImageHandling.h"

namespace ihltest {

// The library's exports as the copy in the folder has them.
struct Library {
    IHL_StartImageHandlingLibraryProc Start = nullptr;
    IHL_EndImageHandlingLibraryProc End = nullptr;
    int32_t (*StartWithPath)(const char*) = nullptr;
    int32_t (*GetDllsVersion)(qlDllsVerInfo*, uint32_t*) = nullptr;
    IHL_GetIHLFuncTableSizeProc GetTableSize = nullptr;
    IHL_GetIHLFuncTableProc GetTable = nullptr;
    IHL_CreateImageObjectProc CreateImageObject = nullptr;
    IHL_CreateImageObjectFromFileProc CreateImageObjectFromFile = nullptr;
    IHL_DisposeImageObjectProc DisposeImageObject = nullptr;
    int32_t (*CreatePluralImageObject)(uintptr_t, uintptr_t*) = nullptr;
    IHL_GetPropertyProc GetProperty = nullptr;
    IHL_SetPropertyProc SetProperty = nullptr;
    IHL_ModifyPropertyProc ModifyProperty = nullptr;
    int32_t (*RefreshPropertyCash)(uintptr_t) = nullptr;
    IHL_GetImageSourceKindFromFileProc GetImageSourceKindFromFile = nullptr;
    IHL_ParseProc Parse = nullptr;
    int32_t (*JpegCheck)(uintptr_t, uint16_t, int32_t, uint16_t*) = nullptr;
    IHL_GetVanishPropInfoProc GetVanishPropInfo = nullptr;
    IHL_CreateQllBuffStreamProc CreateBuffStream = nullptr;
    IHL_GetBufferStreamPtrProc GetBufferStreamPtr = nullptr;
    IHL_DisposeQllStreamProc DisposeStream = nullptr;
};

// The script of one double bundle.
struct Double {
    void (*Reset)() = nullptr;
    void (*SetStatus)(const char*, int32_t) = nullptr;
    void (*SetBlob)(const char*, const void*, uint32_t) = nullptr;
    void (*SetValue)(const char*, int64_t) = nullptr;
    uint32_t (*CallCount)(const char*) = nullptr;
    uint32_t (*LastArguments)(const char*, uintptr_t*, uint32_t) = nullptr;
    uint32_t (*CallLog)(char*, uint32_t) = nullptr;

    template <class T>
    void SetRecord(const char* key, const T& record) const
    {
        SetBlob(key, &record, sizeof record);
    }
    void SetBytes(const char* key, const std::vector<uint8_t>& bytes) const
    {
        SetBlob(key, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::vector<uintptr_t> Arguments(const char* function) const;
};

class LibraryFolder {
public:
    // Bundles by name: from the application's plug-ins when built there, else from the second
    // line's outside stand-ins, else from the doubles.
    explicit LibraryFolder(const std::vector<std::string>& bundles);
    // The copies go with the folder: a test program makes many, each of every bundle it names.
    ~LibraryFolder();
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;
    // The library, both codecs and a double of every library under it: the routing tests read
    // back which library a call reached, with which arguments, and script the failures a library
    // answers, none of which a real library reports or can be made to do on demand.
    static std::vector<std::string> Everything();
    // The library, both codecs and the real develop libraries over doubles of the parse and
    // property-string libraries: for tests that script what a file parses as and no more.
    static std::vector<std::string> ScriptedParse();

    const std::string& PlugIns() const { return m_plugIns; }
    Library& Ihl() { return m_library; }
    Double DoubleOf(const std::string& bundle);
    // The script of a double bundle copied anywhere else; the same code the library loads.
    static Double DoubleAt(const std::string& bundleFolder);
    std::string BundlePath(const std::string& bundle) const { return m_plugIns + "/" + bundle + ".bundle"; }

    // Loads the library from the folder (once); false when that fails.
    bool Load();
    // Any export of the loaded library, by name.
    template <class F>
    F Function(const char* name)
    {
        return reinterpret_cast<F>(m_bundle.GetFunction(name));
    }


private:
    std::string m_plugIns;
    platform::Bundle m_bundle;
    Library m_library;
};

// A growing buffer stream of the library under test, disposed with the object.
class Stream {
public:
    // A stream that takes whole pictures grows in steps of a few megabytes.
    Stream(Library& library, const std::vector<uint8_t>& bytes = {}, uint32_t growthStep = 4096);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    qllStream* get() const { return m_stream; }
    std::vector<uint8_t> Bytes() const;

private:
    Library& m_library;
    qllStream* m_stream = nullptr;
};

// A packed run of property records.
class PropertyRun {
public:
    PropertyRun& Add(uint16_t id, const void* data, uint32_t length);
    template <class T>
    PropertyRun& Add(uint16_t id, const T& value)
    {
        return Add(id, &value, sizeof value);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// What a scripted parse answers: the five records and the runs of the three property streams.
struct ParseAnswer {
    qlBaseViewProperties view{};
    qlBaseFullViewProperties fullView{};
    qlBaseMovieProperties movie{};
    qlBasePictureProperties picture{};
    qlBaseShootingProperties shooting{};
    PropertyRun streams[3];

    // A camera image of the kind, size and model name.
    static ParseAnswer Camera(uint8_t kind, uint16_t width, uint16_t height, const char* model);
    void ScriptInto(const Double& parse) const;
};

// A property read as the application makes it: the status and the record's bytes.
struct Property {
    int32_t status;
    uint32_t size;
    std::vector<uint8_t> bytes;

    uint16_t Id() const;
    uint32_t U32(uint32_t dataOffset) const;
    uint16_t U16(uint32_t dataOffset) const;
};
Property ReadProperty(Library& library, uintptr_t handle, uint16_t id, uint32_t capacity = 256);

// A file in the tests' private temporary folder.
std::string WriteTempFile(const std::vector<uint8_t>& bytes, const std::string& suffix = "");
FSRef FileRef(const std::string& path);

}  // namespace ihltest
