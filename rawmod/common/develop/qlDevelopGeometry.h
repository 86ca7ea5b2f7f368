// Where a develop's lines come from and go to: the output layout (the columns and lines written
// out), the processing layout the stages work on (a margin wider at full scale), the working
// scale and the output size.
#pragma once

#include <stdint.h>

#include "develop/qlDevelopRequest.h"
#include "qlcImgLayout.h"

struct qlDevelopGeometry {
    qlcImgLayout output;      // A
    qlcImgLayout processing;  // M
    int32_t scale;            // S: the request's scale, 512 for the thumbnail modes
    int32_t outWidth;
    int32_t outHeight;
    int16_t crop;             // the RAW object's crop flag when the request has a rectangle
    bool cropSet;
    bool thumbnail;           // modes 1 and 3: the lines go to a work stream and become 160 x 120
};

enum { QL_THUMB_WIDTH = 160, QL_THUMB_HEIGHT = 120 };

// Computes the geometry of a develop of the sensor record for the request (which the thumbnail
// modes turn into a reduced one). 96 when the scale is not positive, or the request's area or
// the scaled layout do not fit the 16-bit layout words and the planes.
int32_t qlComputeDevelopGeometry(const qlcImgLayout& sensor, uint32_t mode, qlcDevelopRequest& request,
                                 qlDevelopGeometry& g);

// A module whose reduced develops of the whole frame read a few columns beyond the area's right
// edge: below full scale, with the crop flag (the develop's own, else the RAW object's) 0, the
// processing layout reaches up to columns further right, as far as the planes allow.
void qlWidenWholeFrameMargin(qlDevelopGeometry& g, int16_t objectCrop, uint16_t columns);
