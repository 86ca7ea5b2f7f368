// The statuses of the EC404_301 module: plain 32-bit values, never combined with a library code.
// Stream, decoder and progress statuses pass through unchanged beside these.
#pragma once

#include <stdint.h>

enum : int32_t {
    P01_OK = 0,
    P01_NO_MEMORY = 3,                  // a plane stream or a buffer could not be had
    P01_SHORT_READ = 32,                // a work stream gave fewer bytes than asked
    P01_NOT_OUR_CAMERA = 45,            // not one of the module's two cameras, or not as they write
    P01_BAD_ARGUMENT = 96,
    P01_MISSING = 98,                   // a stream lacks an operation it needs
    P01_WORK_MEMORY = 0x20110000,       // work memory of the develop state
    P01_BUFFER_MEMORY = 0x20110001,     // a work buffer or line queue
    P01_BAD_OUTPUT = 0x20120000,        // output kind or develop mode
    P01_WB_FAILED = 0x20140000,         // white balance or parameters
    P01_REVERSED_WINDOW = 0x20140011,   // a column window whose right lies before its left
    P01_NO_STREAM = 0x20190000,         // no source or no output stream
    P01_WORK_READ_FAILED = 0x201a0000   // the work plane stream could not be read
};
