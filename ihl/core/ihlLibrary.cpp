// Start, end and binding. The start count is a plain integer: the library expects one thread of
// calls at a time.
#include "ihlLibrary.h"

#include <cstring>
#include <initializer_list>
#include <filesystem>

#include "bundle/Bundle.h"
#include "ihlComponentBundle.h"
#include "ihlFolderTrust.h"
#include "ihlLineTables.h"

namespace ihl {

namespace {

namespace fs = std::filesystem;

int32_t gStartCount = 0;
// Never released: the code they loaded stays, and a later first start overwrites the ones it
// finds again.
platform::Bundle gLibraries[kLibraryCount];

const char* const kIdentifiers[kLibraryCount] = {
    "com.orvan.parselib",  "com.orvan.devlibA", "com.orvan.codecA", "com.orvan.proptextA",
    "com.orvan.parselibB", "com.orvan.devlibB", "com.orvan.codecB", "com.orvan.proptextB",
};

struct Binding {
    LibraryIndex library;
    Line line;
    LibraryKind kind;
};

// The order of binding: the first line's libraries, then the second's.
const Binding kBindings[] = {
    {kParselib, Line::First, LibraryKind::Parse},
    {kDevlibA, Line::First, LibraryKind::Develop},
    {kCodecA, Line::First, LibraryKind::Codec},
    {kProptextA, Line::First, LibraryKind::PropertyStrings},
    {kParselibB, Line::Second, LibraryKind::Parse},
    {kDevlibB, Line::Second, LibraryKind::Develop},
    {kCodecB, Line::Second, LibraryKind::Codec},
    {kProptextB, Line::Second, LibraryKind::PropertyStrings},
};

void recogniseLibraries(const std::string& folder)
{
    for (const platform::BundleInfo& info : platform::ListBundles(folder)) {
        if (!IsTrustedBundle(info, folder))
            continue;
        for (int library = 0; library < kLibraryCount; ++library) {
            if (info.identifier != kIdentifiers[library])
                continue;
            platform::Bundle bundle;
            if (platform::Bundle::OpenAtPath(info.folder, bundle) == 0)
                gLibraries[library] = bundle;
        }
    }
}

// Looks every name of the kind up in the bundle; a name the bundle lacks leaves its slot null.
// A develop library's init runs at once, so that it loads its own modules.
int32_t bindLibrary(platform::Bundle* bundle, Line line, LibraryKind kind)
{
    if (bundle == nullptr || !bundle->IsOpen())
        return 97;
    int count = 0;
    const SlotName* names = SlotNames(&count);
    IHLGENFNC_TABLE& table = LineTable(line);
    for (int i = 0; i < count; ++i) {
        if (names[i].library == kind)
            table.slot[names[i].slot] = bundle->GetFunction(names[i].name);
    }
    if (kind == LibraryKind::Develop) {
        if (auto init = SlotOf<DevelopInitFn>(line, kSlotDevelopInit))
            init();
    }
    return 0;
}

int32_t firstStart()
{
    OpenComponentBundle();
    const std::string folder = OwnFolder();
    if (folder.empty() || !IsTrustedFolder(folder))
        return 0;
    recogniseLibraries(folder);
    for (const Binding& binding : kBindings) {
        if (!gLibraries[binding.library].IsOpen())
            continue;
        if (int32_t status = bindLibrary(&gLibraries[binding.library], binding.line, binding.kind); status != 0) {
            EndLibrary();
            return status;
        }
    }
    return 0;
}

void lastEnd()
{
    CloseComponentBundle();
    for (Line line : {Line::First, Line::Second})
        std::memset(LineTable(line).slot, 0, kClearedSlots * sizeof(void*));
}

}  // namespace

const char* LibraryIdentifier(LibraryIndex library)
{
    return library >= 0 && library < kLibraryCount ? kIdentifiers[library] : "";
}

std::string OwnFolder()
{
    platform::Bundle own;
    if (platform::Bundle::OwnBundle(reinterpret_cast<const void*>(&OwnFolder), own) != 0 ||
        own.Info().identifier != kOwnIdentifier)
        return {};
    return fs::path(own.Info().folder).parent_path().string();
}

int32_t StartLibrary()
{
    ++gStartCount;
    return gStartCount == 1 ? firstStart() : 0;
}

int32_t EndLibrary()
{
    if (gStartCount == 1)
        lastEnd();
    if (gStartCount > 0)
        --gStartCount;
    return 0;
}

int32_t StartCount()
{
    return gStartCount;
}

void* ComponentFactory()
{
    return ComponentBundleFactory();
}

}  // namespace ihl
