// Every status an IHL_ call can answer, by the library that gives it. 0 is success. The top byte
// names the library: 0 this library and its client streams (ihlClientStreams.h, IHL_STRM_), 0x04
// the parse library, 0x05 the develop libraries (and, in the low byte, the RAW module's or the
// parse library's code a develop passes on), 0x07 the JPEG/TIFF codec, 0x20 the EC404/EC301
// module, whose own codes the develop library passes on as they are. This library passes every
// lower library's status on unchanged; the low byte of a 0x04, 0x05 or 0x07 code keeps the small
// codes' meanings (3 memory, 7 not supported, 96 bad value, 98 missing pointer) wherever the
// libraries share them.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// This library's own.
enum {
    IHL_OK = 0,
    IHL_ERR_NO_VERSIONS = 1,         // IHL_GetDllsVersion: the library reports no versions
    IHL_ERR_MALFORMED = 2,           // a JPEG the encoder gave cannot be walked, a thumbnail or a list of records too large
    IHL_ERR_NO_MEMORY = 3,
    IHL_ERR_RECORD_TOO_SMALL = 6,    // the caller's record cannot hold a computed property
    IHL_ERR_NOT_SUPPORTED = 7,       // a call, kind, model or output the library does not do (among them a full-size
                                     // develop for the separate RAW editor when it is not installed)
    IHL_ERR_NOT_BOUND = 10,          // the camera library or function a call needs is not in the plug-ins folder
    IHL_ERR_CANNOT_RESOLVE = 32,     // IHL_SaveImage: the source or the destination's folder cannot be resolved,
                                     // or the file beside the destination cannot be made
    IHL_ERR_NO_STREAM = 34,          // the image object lacks the stream the call writes to
    IHL_ERR_CANNOT_REPLACE = 41,     // IHL_SaveImage: the existing destination cannot be deleted
    IHL_ERR_NOT_FOUND = 80,          // no such property, or a file of no image kind the library knows
    IHL_ERR_COPY_DIFFERS = 81,       // an XMP rating written back reads otherwise
    IHL_ERR_BAD_ARGUMENT = 96,
    IHL_ERR_NULL_OBJECT = 97,        // a null image handle (IHL_StartImageHandlingLibrary: a library found without bundle)
    IHL_ERR_NULL_POINTER = 98,       // a null record, stream or answer pointer
    IHL_ERR_STREAM_LACKS_CALLS = 160,  // IHL_GetHistgramData: the pixel stream lacks an operation it needs
    IHL_ERR_SHORT_PIXELS = 167,      // IHL_GetHistgramData: the pixel stream holds fewer pixels than the size says
    IHL_ERR_NO_RAW_OBJECT = 0x05000007,  // a parameter-stream call on an image that has no develop parameters
    IHL_ERR_NOT_CONVERTIBLE = 0x05000060  // IHL_Develop: the output kind is the image's own, or 8 <-> 16 bits;
                                          // IHL_GetSplineArray: too few points
};

// The develop libraries (devlibA, devlibB): their codes ORed with 0x05000000. The RAW modules'
// codes reach the client the same way (2 damaged sensor data, 3 memory, 7 a request the module
// cannot develop, 45 not the module's camera, 96 a setting it does not know, 98 a missing input).
enum {
    IHL_DEV_UNSUPPORTED_OUTPUT = 0x05000001,  // an output kind the develop does not produce; a module's growing
                                              // stream that could not grow
    IHL_DEV_DAMAGED = 0x05000002,       // damaged or cut coded sensor data, or a part of the file the develop needs missing
    IHL_DEV_NO_MEMORY = 0x05000003,
    IHL_DEV_NEWER_PARAMETERS = 0x05000006,  // a parameter stream of a newer version than the library reads
    IHL_DEV_NOT_SUPPORTED = 0x05000007,  // a develop type, region, family or setting the develop cannot do
    IHL_DEV_NOT_STARTED = 0x05000008,   // a module's stage pulled before it was started (a fault of the module)
    IHL_DEV_MISSING = 0x0500000A,       // the RAW module of the camera, or a function of it, is not installed
    IHL_DEV_PLANE_REFUSED = 0x05000020,  // a module's work stream refused to open or gave too few bytes
    IHL_DEV_NOT_A_FILE = 0x0500002C,    // the parse library's 0x0400002C relayed: not a file it reads
    IHL_DEV_NOT_RAW = 0x0500002D,       // not a RAW file of the maker's cameras, or its description is inconsistent
    IHL_DEV_EMPTY = 0x05000050,         // no size to encode, or no Tintset data
    IHL_DEV_DIFFERENT = 0x05000051,     // parameter sets differ (IHL_CompareParamValues), a bad parameter file
    IHL_DEV_BAD_VALUE = 0x05000060,     // a parameter item or value the camera does not take
    IHL_DEV_NULL_OBJECT = 0x05000061,   // no RAW object
    IHL_DEV_NULL_POINTER = 0x05000062,
    IHL_DEV_STREAM_LACKS_CALLS = 0x05000065,  // a stream handed on lacks an operation the develop needs
    IHL_DEV_NO_WORK_STREAM = 0x050000A0,  // a memory stream of the second line's develop could not be made
    IHL_DEV_READ_STALLED = 0x050000A7,  // a stream delivered fewer bytes than asked
    IHL_DEV_WRITE_STALLED = 0x050000A8  // a stream took fewer bytes than given
};

// The EC404/EC301 module (rawmodP01): its own codes, passed on without the develop prefix.
enum {
    IHL_P01_WORK_MEMORY = 0x20110000,    // the work memory of a develop
    IHL_P01_BUFFER_MEMORY = 0x20110001,  // a work buffer or line queue
    IHL_P01_BAD_OUTPUT = 0x20120000,     // an output kind or develop mode it does not do; a white-balance-only
                                         // develop that failed, or a white sample with a channel empty
    IHL_P01_WB_FAILED = 0x20140000,      // the white balance or a parameter was refused
    IHL_P01_REVERSED_WINDOW = 0x20140011,  // a column window whose right lies before its left
    IHL_P01_NO_STREAM = 0x20190000,      // no source or no output stream
    IHL_P01_WORK_READ_FAILED = 0x201a0000  // the work plane stream could not be read
};

// The parse library (parselib): its codes ORed with 0x04000000.
enum {
    IHL_PARSE_NOT_FOUND = 0x04000002,   // a record the file should hold is missing or inconsistent
    IHL_PARSE_NO_MEMORY = 0x04000003,
    IHL_PARSE_OTHER_MAKER = 0x04000007,  // a file of another maker's camera
    IHL_PARSE_BAD_FORMAT = 0x0400002C,  // not a file format it reads
    IHL_PARSE_BAD_DIRECTORY = 0x0400002D,  // a damaged directory of the file
    IHL_PARSE_NO_SHOOTING_INFO = 0x04000050,
    IHL_PARSE_OUTSIDE_BLOCK = 0x04000051,  // a record that points outside its block
    IHL_PARSE_BAD_ARGUMENT = 0x04000060,
    IHL_PARSE_NO_ROOM = 0x04000065,     // the caller's buffer is too small
    IHL_PARSE_SHORT_READ = 0x040000A7,
    IHL_PARSE_SHORT_WRITE = 0x040000A8
};

// The JPEG/TIFF codec (codecA, codecB): its codes ORed with 0x07000000.
enum {
    IHL_CODEC_NO_MEMORY = 0x07000003,
    IHL_CODEC_UNSUPPORTED = 0x07000007,  // a picture kind or layout it does not code
    IHL_CODEC_DAMAGED = 0x07000020,     // a damaged JPEG or TIFF
    IHL_CODEC_TOO_LARGE = 0x07000021,   // a picture too large to code
    IHL_CODEC_WRITE_FAILED = 0x07000028,
    IHL_CODEC_BAD_ARGUMENT = 0x07000060,
    IHL_CODEC_WRONG_HANDLE = 0x07000061,
    IHL_CODEC_NULL_POINTER = 0x07000062
};

#ifdef __cplusplus
}
#endif
