// CExpntPan: the initial alignment search for panning shots, whose neighbours differ by
// a camera rotation. Besides the displacement it searches the roll between the two
// photographs: automatically by a vote over trial rolls of the coarse pairs, or, for a
// user's joint, explicitly by scoring trial rolls of the first image.
#pragma once

#include "registration/CExpntManager.h"

class CAnalysis;

class CExpntPan : public CExpntManager {
public:
    CExpntPan();
    // The search object of a pair registration; size is the caller's (the first image's)
    // size and is overwritten with the fine size by the fine stage.
    CExpntPan(CDib* first, CDib* second, const int& pairDir, CSize* size,
              const double* focal, const unsigned short& mode,
              const unsigned short& mergeDir);
    // For GetNoCoPointsParam alone.
    CExpntPan(const double* focal, const unsigned short& pairDir,
              const unsigned short& mergeDir);
    ~CExpntPan() override;

    int GetExpntList(CGeometry* geometry, CTwoPointList* list,
                     QLPROC_PREVIEW_CALLBACK progress, const unsigned short& start,
                     const unsigned short& span, const double* transform) override;
    int GetExpntCoarse(CGeometry* geometry, CTwoPointList* list) override;
    int GetExpntFine(CGeometry* geometry, CTwoPointList* list) override;
    void GetNoCoPointsParam(CGmtyAffine& affine, CGeometry* geometry,
                            CTwoPointList* list) override;

    // Scores one trial roll in whole degrees. Automatic matching returns the voted roll
    // (or 360 when the callback cancelled), a joint returns the angle itself; list
    // receives the pairs kept.
    int ResultRoleTemp(const int& angle, int* score, int* clusters, CTwoPointList* list);

    const double* m_pdbFocal;  // shared with the caller, not copied
    CSize* m_pSize;
    unsigned short m_wMergeDir;  // QLDEF_HDIR, QLDEF_VDIR, QLDEF_2DIM or QLDEF_360

private:
    void FitStartingGeometry(CGeometry* geometry, CTwoPointList* coarse, double roll);
    // The explicit search of a joint: the roll, with the list of its trial.
    double SearchJointRoll(CTwoPointList* list);
    // The automatic vote over the scored pairs; the list becomes the consistent ones.
    int VoteRoll(CTwoPointList* list, CAnalysis& analysis, const CTwoPointList& dominant);
    void SetJointGeometry(CGeometry* geometry, CTwoPointList* list);
    void SetJointShift(CGeometry* geometry, CTwoPointList* list);
};
