/* The stitching engine's interface: constants, records, callbacks and return codes
 * shared by the engine, the desktop application and the command-line driver. */
#ifndef PANOQUILT_QLPROC_H
#define PANOQUILT_QLPROC_H

#include "WinTypes.h"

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

/* The engine functions. Every one returns one of the codes above. One stitch at a
 * time: QLPROC_Initialize, QLPROC_MergePreview until every image is merged (again
 * after a cancel, to resume), then any number of QLPROC_ChangeMapping,
 * QLPROC_ModifyJoint and QLPROC_MergeOriginalFile, and QLPROC_Terminate. Calls made
 * out of that order are refused with QLPROC_ERR_ARGUMENT. Panoramas handed out stay the
 * engine's: never free them. */

/* file names: the original photographs as BMP files, or as JPEG files, which are decoded
 * as stored (no Exif orientation is applied) whenever their pixels are needed; DIB handles:
 * reduced 24-bit copies of them in the same row-major order. Both arrays and the files must
 * stay valid until QLPROC_Terminate; the engine never removes a file. A stitch still held is
 * ended first. */
int QLPROC_Initialize(unsigned short wMergeDir, unsigned long dwHorNoOfImg,
                      unsigned long dwVerNoOfImg, char** ppszFileName, unsigned long* phDib,
                      unsigned short wShootingMode, unsigned short wMapping,
                      float fFocalLength35mm);

/* Merges the remaining images into the preview panorama, reporting each new panorama. */
int QLPROC_MergePreview(QLPROC_PREVIEW_CALLBACK pfnPreview);

/* Re-renders the merged panorama with another mapping. */
int QLPROC_ChangeMapping(unsigned short wMapping, QLPROC_PROGRESS_CALLBACK pfnProgress,
                         unsigned long* phDib, struct tagPOINT*** pppPtImgPlace,
                         struct tagRECT* pRectCrop, unsigned short* pwLeftCutPos,
                         unsigned short* pwRightCutPos, signed char* pchWarning,
                         unsigned long* pdwOrgWidth, unsigned long* pdwOrgHeight);

/* Registers the second image anew against its neighbour, the first, from the user's
 * point pairs (joint kind 1 to 3), and re-renders. */
int QLPROC_ModifyJoint(unsigned short wFstImg, unsigned short wSndImg,
                       unsigned short wJointKind, tagTWO_POINTS_PACK points,
                       QLPROC_PROGRESS_CALLBACK pfnProgress, unsigned long* phDib,
                       struct tagPOINT*** pppPtImgPlace, struct tagRECT* pRectCrop,
                       unsigned short* pwLeftCutPos, unsigned short* pwRightCutPos,
                       unsigned long* pdwOrgWidth, unsigned long* pdwOrgHeight);

/* Renders the cropped panorama (preview pixels) from the original files at the given
 * size and writes it as a BMP file; the out value is its horizontal angle of view in
 * degrees. */
int QLPROC_MergeOriginalFile(QLPROC_PROGRESS_CALLBACK pfnProgress, struct tagRECT rectCrop,
                             unsigned short wMapping, struct tagSIZE sizeOut,
                             char* pszPathName, float* pfHorAngle);

/* The full-size panorama handed over in memory: the rows of a 24-bit DIB from the bottom
 * up (pBits is the lowest row, each row dwStride bytes, padded to 4), valid only until the
 * callback returns. Nonzero: it was taken; 0: it could not be. */
typedef signed char (*QLPROC_PANORAMA_CALLBACK)(const unsigned char* pBits, unsigned long dwStride,
                                                unsigned long dwWidth, unsigned long dwHeight,
                                                void* pUser);

/* Optional. QLPROC_MergeOriginalFile for a caller that stores the panorama itself: the
 * same render, progress and angle, with the pixels handed to pfnTake instead of written
 * as a BMP file; QLPROC_ERR_WRITE when pfnTake answers 0. */
int QLPROC_MergeOriginalRows(QLPROC_PROGRESS_CALLBACK pfnProgress, struct tagRECT rectCrop,
                             unsigned short wMapping, struct tagSIZE sizeOut,
                             QLPROC_PANORAMA_CALLBACK pfnTake, void* pUser, float* pfHorAngle);

/* Ends the stitch in progress, if any, and frees everything the engine holds for it
 * (never the caller's DIB handles or files). */
int QLPROC_Terminate(void);

/* What the automatic registration found for one pair of neighbours: the image already
 * placed and the image registered against it (0-based, row-major), whether the pair was
 * joined, the fine template matches over the overlap and how many of them the fitted
 * geometry explains, their mean peak score (0..100), the fitted overlap along the pair
 * direction and the offset across it (fractions of the image), and the pan between the
 * two in degrees. A pair the evidence does not show as overlapping neighbours ends the
 * merge with QLPROC_ERR_ARGUMENT and is logged with chJoined 0. */
typedef struct tagQLPROC_JOINT {
    unsigned short wFstImg;
    unsigned short wSndImg;
    signed char chJoined;
    int nMatched;
    int nConsistent;
    double dbScore;
    double dbOverlap;
    double dbAcross;
    double dbPan;
    signed char chCause; /* why a refused pair was refused: a QLDEF_CAUSE_ value */
    /* How far apart the joined pair's geometry leaves the two photos over their overlap
     * (root mean square, pixels of the photos' full size) after the best correction of the
     * pair's model: more than a pixel or two, and the seam may show a double, the focal
     * length used being the likely cause. -1 where it was not measured. */
    double dbMisfit;
    /* 1 when dbMisfit is more than two pixels: the joint could not be fitted, and its seam
     * fades over a fifth of the usual width, so that the double stays near the seam line. */
    signed char chNarrowed;
    /* The focal length at which one rotation puts the joined pair's matches closest, as a
     * factor of the one used, and how far apart the best rotation leaves them (root mean
     * square, pixels of the photos' full size) at the focal length used and at that one;
     * 0, -1 and -1 where it was not measured. */
    double dbFocalFactor;
    double dbApartUsed;
    double dbApartFits;
    /* 1 when they show that the focal length used cannot be right: the photos stay more
     * than two pixels apart at it, and a focal length at least a fifth away brings them
     * clearly closer. A pair that stays apart for a parallax, a moving subject or the
     * lens's distortion is not marked. */
    signed char chFocalWrong;
} tagQLPROC_JOINT;

/* Why a pair was refused (0 also for a joined pair). */
enum {
    QLDEF_CAUSE_NO_OVERLAP = 0, /* the evidence does not show the two overlapping */
    QLDEF_CAUSE_RING_OPEN = 1   /* the pair joined, but the pans of the ring's pairs do not add up
                                   to a full turn; the pair keeps its dbPan, as every ring pair */
};

/* The pairs registered in this stitch, in the order they were registered (a pair
 * registered again replaces its entry); QLPROC_ERR_ARGUMENT past the last one or with no
 * stitch in progress. */
int QLPROC_GetJoint(unsigned long dwIndex, tagQLPROC_JOINT* pJoint);
/* The first pair refused in this stitch; QLPROC_ERR_ARGUMENT when none was. */
int QLPROC_GetRefusedJoint(tagQLPROC_JOINT* pJoint);
/* With chKeep 1, a pair the evidence refuses no longer ends the merge: it is placed where
 * the arrangement puts it and stays logged refused until QLPROC_ModifyJoint registers it
 * from the user's points. A refused merge keeps its state, so the caller may choose this
 * and call QLPROC_MergePreview again. QLPROC_ERR_ARGUMENT with no stitch in progress. */
int QLPROC_KeepRefusedJoints(signed char chKeep);

/* Optional. With chDraw 0, QLPROC_MergePreview lays out and reports every panorama as
 * before (the same handles, quads, crop, cut positions, sizes and percentages) but leaves
 * its pixels empty, every byte 255: for a caller that shows no preview, such as one that
 * only plans its QLPROC_MergeOriginalFile from the reported crop. The other calls draw as
 * ever. 1, the default, draws them again from the next step on. QLPROC_ERR_ARGUMENT with
 * no stitch in progress. */
int QLPROC_DrawMergePreviews(signed char chDraw);

/* 35 mm equivalent focal length from a photograph's shooting information. */
int QLPROC_Calc35mmF_DC97(unsigned long dwFocalLength, unsigned long dwWidth,
                          unsigned long dwHeight, double* pdbFocal35mm);
/* Rationals are passed denominator first; resolution unit 2 inch, 3 centimetre. */
int QLPROC_Calc35mmF_DCF(unsigned long dwFocalDen, unsigned long dwFocalNum,
                         unsigned long dwXResDen, unsigned long dwXResNum,
                         unsigned long dwYResDen, unsigned long dwYResNum,
                         unsigned short wResolutionUnit, unsigned long dwWidth,
                         unsigned long dwHeight, double* pdbFocal35mm);

/* Not used by the application. */
int QLPROC_AdjustBrightness(signed char chOnOff, QLPROC_PROGRESS_CALLBACK pfnProgress,
                            unsigned long* phDib);
int QLPROC_ValidateVCylinderCropRect(struct tagRECT rectCrop, signed char* pchValid);

#ifdef __cplusplus
}
#endif

#endif
