// libtiff, loaded when a TIFF is first read or written rather than when a program starts:
// with the libraries it brings along, loading it costs a few milliseconds at the start of
// every program, most of whose runs never meet a TIFF.
#pragma once

#include <tiffio.h>

namespace platform {

// The functions of libtiff that the TIFF format uses.
struct TiffLibrary {
    decltype(&::TIFFOpen) Open;
    decltype(&::TIFFClose) Close;
    decltype(&::TIFFFlush) Flush;
    decltype(&::TIFFGetField) GetField;
    decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted;
    decltype(&::TIFFSetField) SetField;
    decltype(&::TIFFIsTiled) IsTiled;
    decltype(&::TIFFNumberOfTiles) NumberOfTiles;
    decltype(&::TIFFNumberOfStrips) NumberOfStrips;
    decltype(&::TIFFTileSize64) TileSize64;
    decltype(&::TIFFVStripSize64) VStripSize64;
    decltype(&::TIFFGetStrileOffsetWithErr) GetStrileOffsetWithErr;
    decltype(&::TIFFGetStrileByteCountWithErr) GetStrileByteCountWithErr;
    decltype(&::TIFFIsCODECConfigured) IsCODECConfigured;
    decltype(&::TIFFReadDirectory) ReadDirectory;
    decltype(&::TIFFSetDirectory) SetDirectory;
    decltype(&::TIFFRGBAImageOK) RGBAImageOK;
    decltype(&::TIFFRGBAImageBegin) RGBAImageBegin;
    decltype(&::TIFFRGBAImageGet) RGBAImageGet;
    decltype(&::TIFFRGBAImageEnd) RGBAImageEnd;
    decltype(&::TIFFSetErrorHandler) SetErrorHandler;
    decltype(&::TIFFSetWarningHandler) SetWarningHandler;
    decltype(&::TIFFWriteScanline) WriteScanline;
    decltype(&::TIFFDefaultStripSize) DefaultStripSize;
};

// libtiff, loaded on the first call by the name the build found; null, at this
// call and every later one, when it cannot be loaded or lacks a function.
const TiffLibrary* LoadTiffLibrary();

// The name LoadTiffLibrary loads.
const char* TiffLibraryName();

}  // namespace platform
