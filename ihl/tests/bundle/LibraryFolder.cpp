/*
 * Builds a throwaway application folder from copied bundles, loads the library out of it and gives
 * tests the helpers to script doubles and read results back. The constructor of LibraryFolder
 * makes the copies, and Load then fills the Library table that Stream and ReadProperty call
 * through, so Load has to succeed before either is used. Doubles are opened from that same folder,
 * so a script reaches the copy the library works with. ParseAnswer and PropertyRun turn a
 * described image into the records and bytes such a script takes.
 */
#include "LibraryFolder.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "InstalledModes.h"

#include "temp/qlTempFiles.h"

namespace ihltest {

namespace {

namespace fs = std::filesystem;

// The application's plug-ins first; then the stand-ins of the second line's outside bundles
// (its parse library and RAW modules), which only exist as stand-ins; then the doubles.
std::string sourceOf(const std::string& bundle)
{
    for (const char* folder : {IHL_PLUGINS_DIR, IHL_STANDINS_DIR}) {
        const std::string path = std::string(folder) + "/" + bundle + ".bundle";
        if (fs::exists(path))
            return path;
    }
    // This path is returned without a check that it exists; a misspelt bundle name therefore
    // surfaces as an exception from the copy in the LibraryFolder constructor.
    return std::string(IHL_DOUBLES_DIR) + "/" + bundle + ".bundle";
}

std::string newFolder(const std::string& name)
{
    // Shared by all calls in the process, so two folders of the same name differ by number, such
    // as app1 and app2.
    static std::atomic<int> counter{0};
    const std::string folder = ql::privateTempFolder() + "/" + name + std::to_string(++counter);
    fs::create_directories(folder);
    return folder;
}


// The cast checks nothing: the type of the field in Library or Double must match the real
// signature of the export, or the call through it goes wrong.
template <class F>
void bind(platform::Bundle& bundle, F& slot, const char* name)
{
    slot = reinterpret_cast<F>(bundle.GetFunction(name));
}

}  // namespace

std::vector<std::string> LibraryFolder::Everything()
{
    return {"orvanIHL",      "codecA",    "codecB",        "dbl_parselib", "dbl_parselibB",
            "dbl_devlibA",   "dbl_devlibB", "dbl_proptextA", "dbl_proptextB"};
}

std::vector<std::string> LibraryFolder::ScriptedParse()
{
    return {"orvanIHL", "codecA", "codecB", "dbl_parselib", "dbl_parselibB",
            "devlibA",  "devlibB", "dbl_proptextA", "dbl_proptextB"};
}

LibraryFolder::LibraryFolder(const std::vector<std::string>& bundles)
{
    const std::string application = newFolder("app");
    // Set before the copying starts, since BundlePath builds each target from it.
    m_plugIns = application + "/PlugIns";
    fs::create_directories(m_plugIns);
    for (const std::string& bundle : bundles)
        fs::copy(sourceOf(bundle), BundlePath(bundle), fs::copy_options::recursive);
    // The shared libraries that bundles link, in the application's lib folder beside its
    // plug-ins, where the bundles look for them.
    const fs::path libraries = fs::path(IHL_PLUGINS_DIR).parent_path() / "lib";
    // The lib folder is optional: without one the bundles are copied alone.
    if (fs::exists(libraries))
        fs::copy(libraries, application + "/lib", fs::copy_options::recursive);
    qltest::SettleInstalledModes(application);
}

LibraryFolder::~LibraryFolder()
{
    // A library still loaded keeps its code mapped; only the files go.
    std::error_code ignored;
    // Removes the parent of the plug-ins folder, which takes the copied lib folder along. The
    // error code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(fs::path(m_plugIns).parent_path(), ignored);
}

bool LibraryFolder::Load()
{
    // A bound Start marks an earlier load, so a repeated call opens and binds nothing again.
    if (m_library.Start != nullptr)
        return true;
    if (platform::Bundle::OpenAtPath(BundlePath("orvanIHL"), m_bundle) != 0 || m_bundle.Load() != 0)
        return false;
    Library& l = m_library;
    bind(m_bundle, l.Start, "IHL_StartImageHandlingLibrary");
    bind(m_bundle, l.End, "IHL_EndImageHandlingLibrary");
    bind(m_bundle, l.StartWithPath, "IHL_StartImageHandlingLibraryWithPath");
    bind(m_bundle, l.GetDllsVersion, "IHL_GetDllsVersion");
    bind(m_bundle, l.GetTableSize, "IHL_GetIHLFuncTableSize");
    bind(m_bundle, l.GetTable, "IHL_GetIHLFuncTable");
    bind(m_bundle, l.CreateImageObject, "IHL_CreateImageObject");
    bind(m_bundle, l.CreateImageObjectFromFile, "IHL_CreateImageObjectFromFile");
    bind(m_bundle, l.DisposeImageObject, "IHL_DisposeImageObject");
    bind(m_bundle, l.CreatePluralImageObject, "IHL_CreatePluralImageObject");
    bind(m_bundle, l.GetProperty, "IHL_GetProperty");
    bind(m_bundle, l.SetProperty, "IHL_SetProperty");
    bind(m_bundle, l.ModifyProperty, "IHL_ModifyProperty");
    bind(m_bundle, l.RefreshPropertyCash, "IHL_RefreshPropertyCash");
    bind(m_bundle, l.GetImageSourceKindFromFile, "IHL_GetImageSourceKindFromFile");
    bind(m_bundle, l.Parse, "IHL_Parse");
    bind(m_bundle, l.JpegCheck, "IHL_JpegCheck");
    bind(m_bundle, l.GetVanishPropInfo, "IHL_GetVanishPropInfo");
    bind(m_bundle, l.CreateBuffStream, "IHL_CreateQllBuffStream");
    bind(m_bundle, l.GetBufferStreamPtr, "IHL_GetBufferStreamPtr");
    bind(m_bundle, l.DisposeStream, "IHL_DisposeQllStream");
    return l.Start != nullptr && l.GetVanishPropInfo != nullptr && l.DisposeStream != nullptr;
}

Double LibraryFolder::DoubleOf(const std::string& bundle)
{
    return DoubleAt(BundlePath(bundle));
}

// When the bundle cannot be opened, the Double comes back with null entries, and calling through
// it is not possible.
Double LibraryFolder::DoubleAt(const std::string& bundleFolder)
{
    platform::Bundle opened;
    Double d;
    if (platform::Bundle::OpenAtPath(bundleFolder, opened) != 0)
        return d;
    bind(opened, d.Reset, "Double_Reset");
    bind(opened, d.SetStatus, "Double_SetStatus");
    bind(opened, d.SetBlob, "Double_SetBlob");
    bind(opened, d.SetValue, "Double_SetValue");
    bind(opened, d.CallCount, "Double_CallCount");
    bind(opened, d.LastArguments, "Double_LastArguments");
    bind(opened, d.CallLog, "Double_CallLog");
    return d;
}

// The buffer holds 16 arguments, and the count answered by the double is capped to that: 3 gives
// three elements, 20 gives sixteen.
std::vector<uintptr_t> Double::Arguments(const char* function) const
{
    std::vector<uintptr_t> arguments(16);
    arguments.resize(std::min<uint32_t>(16, LastArguments(function, arguments.data(), 16)));
    return arguments;
}

// Without bytes the new stream is left as created. Otherwise they are written through its own
// function table and it is closed again before anyone else gets it. The Library is held by
// reference and must outlive the stream, because the destructor disposes through it.
Stream::Stream(Library& library, const std::vector<uint8_t>& bytes, uint32_t growthStep) : m_library(library)
{
    library.CreateBuffStream(growthStep, growthStep, nullptr, &m_stream);
    if (m_stream == nullptr || bytes.empty())
        return;
    qllStatus status = 0;
    m_stream->open(m_stream->context, QLL_OPEN_WRITE, &status);
    uint32_t length = static_cast<uint32_t>(bytes.size());
    m_stream->write(m_stream->context, bytes.data(), &length, &status);
    m_stream->close(m_stream->context, &status);
}

Stream::~Stream()
{
    if (m_stream != nullptr)
        m_library.DisposeStream(m_stream);
}

// Returns a copy, so the result stays usable after the stream has grown or been disposed. A null
// buffer gives an empty vector.
std::vector<uint8_t> Stream::Bytes() const
{
    void* data = nullptr;
    uint32_t length = 0;
    m_library.GetBufferStreamPtr(m_stream, &data, &length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>();
}

// Appends one record without padding: the id in 2 bytes, the length in 4, then the data, in the
// machine's byte order. A 4-byte value takes 10 bytes, with the length at offset 2 and the data at
// 6, so the next record starts at 10. The length may be unaligned, hence memcpy.
PropertyRun& PropertyRun::Add(uint16_t id, const void* data, uint32_t length)
{
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 6 + length);
    std::memcpy(&m_bytes[at], &id, 2);
    std::memcpy(&m_bytes[at + 2], &length, 4);
    // With no data, the index at + 6 would lie one past the end, and the data pointer may be null.
    if (length != 0)
        std::memcpy(&m_bytes[at + 6], data, length);
    return *this;
}

ParseAnswer ParseAnswer::Camera(uint8_t kind, uint16_t width, uint16_t height, const char* model)
{
    ParseAnswer answer;
    auto describe = [&](qlBaseViewProperties& view, uint16_t w, uint16_t h) {
        // Copies at most one byte less than the field holds; the record starts zeroed, so a long
        // name still ends in a zero.
        std::strncpy(view.modelName, model, sizeof view.modelName - 1);
        view.imageKind = kind;
        view.bitsPerSample = 8;
        view.bitsPerPixel = 24;
        view.isColour = 1;
        view.width = w;
        view.height = h;
        view.aspectRatio = 1.0f;
        view.xResolution = 180;
        view.yResolution = 180;
    };
    describe(answer.fullView.view, width, height);
    answer.fullView.storedWidth = width;
    answer.fullView.storedHeight = height;
    answer.fullView.storedXResolution = 180;
    answer.fullView.storedYResolution = 180;
    // The plain view is a 160 by 120 thumbnail whatever size was asked for; only the full view
    // takes the caller's width and height.
    describe(answer.view, 160, 120);
    answer.picture.fileNumber = 0xFFFFFFFF;
    return answer;
}

void ParseAnswer::ScriptInto(const Double& parse) const
{
    parse.SetRecord("view", view);
    parse.SetRecord("fullView", fullView);
    parse.SetRecord("movie", movie);
    parse.SetRecord("picture", picture);
    parse.SetRecord("shooting", shooting);
    // The keys count from 1 and the array from 0: streams[2] is scripted as stream3. Empty runs
    // are written as well.
    const char* keys[] = {"stream1", "stream2", "stream3"};
    for (int i = 0; i < 3; ++i)
        parse.SetBytes(keys[i], streams[i].Bytes());
}

uint16_t Property::Id() const
{
    uint16_t id = 0;
    if (bytes.size() >= 2)
        std::memcpy(&id, bytes.data(), 2);
    return id;
}

// The offset counts from the data, after the 6-byte header, so offset 0 needs a record of at least
// 10 bytes. A shorter one gives 0, which looks like a stored zero; check the status to tell them
// apart.
uint32_t Property::U32(uint32_t dataOffset) const
{
    uint32_t value = 0;
    if (bytes.size() >= 6 + dataOffset + 4)
        std::memcpy(&value, &bytes[6 + dataOffset], 4);
    return value;
}

uint16_t Property::U16(uint32_t dataOffset) const
{
    uint16_t value = 0;
    if (bytes.size() >= 6 + dataOffset + 2)
        std::memcpy(&value, &bytes[6 + dataOffset], 2);
    return value;
}

Property ReadProperty(Library& library, uintptr_t handle, uint16_t id, uint32_t capacity)
{
    Property property{0, capacity, std::vector<uint8_t>(capacity)};
    property.status = library.GetProperty(handle, id, &property.size, property.bytes.data());
    // On failure the bytes are emptied, so the accessors answer 0. On success they are cut to what
    // fits the buffer, while size keeps the library's own answer.
    property.bytes.resize(property.status == 0 ? std::min(property.size, capacity) : 0);
    return property;
}

std::string WriteTempFile(const std::vector<uint8_t>& bytes, const std::string& suffix)
{
    char path[1024];
    int32_t error = 0;
    qlMakeTempFileName(path, sizeof path, &error);
    const std::string named = std::string(path) + suffix;
    // The stream closes on return, so the caller can open the file at once.
    std::ofstream out(named, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return named;
}

FSRef FileRef(const std::string& path)
{
    FSRef ref{};
    ihl_MakeFileRef(path.c_str(), &ref);
    return ref;
}

}  // namespace ihltest
