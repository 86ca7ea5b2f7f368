// The library's process-global state: how often it was started, the bundles of both camera
// lines that a first start found beside it, and the XMP component bundle's factory.
#pragma once

#include <stdint.h>

#include <string>

namespace ihl {

// The eight libraries a first start recognises by identifier, in the order it compares them.
enum LibraryIndex : int {
    kParselib,
    kDevlibA,
    kCodecA,
    kProptextA,
    kParselibB,
    kDevlibB,
    kCodecB,
    kProptextB,
    kLibraryCount
};

const char* LibraryIdentifier(LibraryIndex library);
constexpr const char* kOwnIdentifier = "com.orvan.orvanIHL";

int32_t StartLibrary();
int32_t EndLibrary();
int32_t StartCount();

// The folder the first start binds from: the folder of the bundle that holds this code, when
// that bundle carries the library's own identifier; empty otherwise.
std::string OwnFolder();

// The factory of the XMP component bundle; null when that bundle is not available.
void* ComponentFactory();

}  // namespace ihl
