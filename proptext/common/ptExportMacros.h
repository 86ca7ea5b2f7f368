// The argument list of HqvMakeImageProp2 as both libraries export it: the parse records, four
// property streams, the file information as nine arguments (text pointers pointer-wide), then
// the record and its size.
#pragma once

#include "ptBuilderInput.h"

#define PT_MAKE_IMAGE_PROP2_PARAMETERS                                                                           \
    const qlBasePictureProperties *picture, const qlBaseShootingProperties *shooting,                            \
        const qlBaseViewProperties *view, const qlBaseFullViewProperties *fullView,                              \
        const qlBaseMovieProperties *movie, qllStream *stream6, qllStream *stream7, qllStream *stream8,          \
        qllStream *stream9, const char *fileText0, const char *fileText1, const char *fileText2,                 \
        int32_t fileTime0, int32_t fileTime1, uint32_t stillLength, uint32_t movieLength, uint32_t fileWord7,    \
        uint32_t fileWord8, void *record, uint32_t size

#define PT_MAKE_IMAGE_PROP2_INPUT                                                                                \
    pt::BuilderInput                                                                                             \
    {                                                                                                            \
        picture, shooting, view, fullView, movie, {stream6, stream7, stream8, stream9},                          \
        {{fileText0, fileText1, fileText2}, {fileTime0, fileTime1}, stillLength, movieLength, fileWord7,         \
         fileWord8},                                                                                             \
    }
