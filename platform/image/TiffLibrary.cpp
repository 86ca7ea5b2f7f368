/*
 * Opens libtiff by the name fixed at build time and fills a table with the addresses of its
 * functions. Load does the opening and the lookups; LoadTiffLibrary runs it once and keeps the
 * answer. Callers get either a table with its functions found or null, so one null check covers
 * every call made through it.
 */
#include "image/TiffLibrary.h"

#include <dlfcn.h>

#include "bundle/LibraryFunction.h"

#ifndef PANOQUILT_TIFF_SONAME
#error "PANOQUILT_TIFF_SONAME, the name of the libtiff found at configure time, is not set"
#endif

namespace platform {

namespace {

using library::Resolve;

// Null has two causes here: the library does not open, or one of the names is not in it.
const TiffLibrary* Load()
{
    // Never closed: the functions serve until the program ends.
    void* library = dlopen(PANOQUILT_TIFF_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // Static because callers keep the returned pointer after Load has ended.
    static TiffLibrary t;
    // The chain stops at the first name not found, leaving the later entries unset; such a table
    // is never handed out.
    const bool complete =
        Resolve(library, "TIFFOpen", t.Open) && Resolve(library, "TIFFClose", t.Close) &&
        Resolve(library, "TIFFFlush", t.Flush) && Resolve(library, "TIFFGetField", t.GetField) &&
        Resolve(library, "TIFFGetFieldDefaulted", t.GetFieldDefaulted) &&
        Resolve(library, "TIFFSetField", t.SetField) && Resolve(library, "TIFFIsTiled", t.IsTiled) &&
        Resolve(library, "TIFFNumberOfTiles", t.NumberOfTiles) &&
        Resolve(library, "TIFFNumberOfStrips", t.NumberOfStrips) &&
        Resolve(library, "TIFFTileSize64", t.TileSize64) &&
        Resolve(library, "TIFFVStripSize64", t.VStripSize64) &&
        Resolve(library, "TIFFGetStrileOffsetWithErr", t.GetStrileOffsetWithErr) &&
        Resolve(library, "TIFFGetStrileByteCountWithErr", t.GetStrileByteCountWithErr) &&
        Resolve(library, "TIFFIsCODECConfigured", t.IsCODECConfigured) &&
        Resolve(library, "TIFFReadDirectory", t.ReadDirectory) &&
        Resolve(library, "TIFFSetDirectory", t.SetDirectory) &&
        Resolve(library, "TIFFRGBAImageOK", t.RGBAImageOK) &&
        Resolve(library, "TIFFRGBAImageBegin", t.RGBAImageBegin) &&
        Resolve(library, "TIFFRGBAImageGet", t.RGBAImageGet) &&
        Resolve(library, "TIFFRGBAImageEnd", t.RGBAImageEnd) &&
        Resolve(library, "TIFFSetErrorHandler", t.SetErrorHandler) &&
        Resolve(library, "TIFFSetWarningHandler", t.SetWarningHandler) &&
        Resolve(library, "TIFFWriteScanline", t.WriteScanline) &&
        Resolve(library, "TIFFDefaultStripSize", t.DefaultStripSize);
    return complete ? &t : nullptr;
}

}  // namespace

const TiffLibrary* LoadTiffLibrary()
{
    // The language runs this initialiser once even when several threads arrive together, and a
    // null result is kept too, so a failed load is not tried again.
    static const TiffLibrary* const library = Load();
    return library;
}

const char* TiffLibraryName() { return PANOQUILT_TIFF_SONAME; }

}  // namespace platform
