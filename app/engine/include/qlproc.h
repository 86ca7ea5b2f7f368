/* The stitching engine's interface: constants, records, callbacks and return codes
 * shared by the engine, the desktop application and the command-line driver. */
#ifndef PANOQUILT_QLPROC_H
#define PANOQUILT_QLPROC_H

#include "port/WinTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Merge directions: how the photographs are arranged. */
enum {
    QLDEF_HDIR = 0, /* one row, left to right */
    QLDEF_VDIR = 1, /* one column, top to bottom */
    QLDEF_2DIM = 2, /* a grid of rows and columns, numbered row-major */
    QLDEF_360 = 3   /* one row closing into a full circle */
};

/* Automatic choice for the alignment search. */
enum { QLDEF_AUTO = 0 };

/* Corner indexes of a placement quad. */
enum {
    QLDEF_LEFTTOP = 0,
    QLDEF_LEFTBOTTOM = 1,
    QLDEF_RIGHTBOTTOM = 2,
    QLDEF_RIGHTTOP = 3
};

/* Shooting modes. */
enum {
    QLDEF_SHOOT_PAN = 0,   /* camera panned about its centre */
    QLDEF_SHOOT_SHIFT = 1, /* camera moved in parallel */
    QLDEF_SHOOT_SCAN = 2   /* a flat original scanned in sections */
};

/* Mappings (projections) of the panorama. */
enum {
    QLDEF_MAP_SPHERE = 0,
    QLDEF_MAP_VCYLINDER = 1,
    QLDEF_MAP_HCYLINDER = 2,
    QLDEF_MAP_PLANE = 3,
    QLDEF_MAP_NONE = 4
};

/* Return codes of the engine functions. */
enum {
    QLPROC_OK = 0,
    QLPROC_ERR_NOTHING_DRAWN = 2,  /* a renderer found nothing to draw */
    QLPROC_ERR_WRITE = 4,          /* the full-size panorama could not be written */
    QLPROC_ERR_MEMORY = 5,
    QLPROC_ERR_ARGUMENT = 6,       /* also: a registration that cannot be fitted */
    QLPROC_ERR_CANCELLED = 7,      /* a callback returned 0 */
    QLPROC_ERR_ROTATION = 10,      /* user joint points imply an impossible rotation */
    QLPROC_ERR_GEOMETRY = 12,      /* a pair or panorama geometry failed its check */
    QLPROC_ERR_HOLDS_IMAGES = 20   /* never leaves the engine */
};

/* A count and a memory handle of count * 16 bytes: per corresponding pair, x and y in
 * the first image, then x and y in the second (32-bit signed, preview pixels). */
typedef struct tagTWO_POINTS_PACK {
    unsigned long dwCount;
    unsigned long hPoints;
} tagTWO_POINTS_PACK;

/* Both callbacks return 0 to ask the engine to stop. */
typedef signed char (*QLPROC_PROGRESS_CALLBACK)(unsigned short percent);
typedef signed char (*QLPROC_PREVIEW_CALLBACK)(unsigned short percent, unsigned long hDib,
                                               unsigned short count, struct tagPOINT** quads,
                                               struct tagRECT crop, unsigned short leftCut,
                                               unsigned short rightCut, unsigned long width,
                                               unsigned long height);

#ifdef __cplusplus
}
#endif

#endif
