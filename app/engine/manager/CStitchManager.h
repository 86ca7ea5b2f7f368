// CStitchManager: everything the engine knows about one stitch. It owns one record per
// image (row-major), the accumulated whole-panorama correction and two renderer slots
// whose DIBs are the current and the previous panorama. Every engine call runs one pass
// of the manager; a pass builds a short-lived registrar and composer over the records.
// The manager also holds the state the interface reports of the stitch, which every
// render pass rewrites and every registration reports its progress with.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "composition/OutlineMemo.h"
#include "composition/PreviewMemo.h"
#include "dib/PreviewCallback.h"
#include "port/CObject.h"
#include "port/PointTypes.h"
#include "qlproc.h"
#include "records/StitchState.h"

class CDib;
class CMergeTwo;
class CParamBox;
struct PairSearchInputs;
struct PairSearchOutcome;

class CStitchManager : public CObject {
public:
    CStitchManager();
    ~CStitchManager() override;

    CStitchManager(const CStitchManager&) = delete;
    CStitchManager& operator=(const CStitchManager&) = delete;

    // Set-up from the caller's original BMP paths and reduced DIB handles (same order,
    // row-major). 0, 5 (no memory), 6 (bad argument or focal length), 20 (already set up).
    int InitialUpdate(char** fileNames, unsigned long* dibHandles,
                      const unsigned short& shootingMode, const double& focal35,
                      const unsigned long& columns, const unsigned long& rows,
                      const unsigned short& mergeDir, const unsigned short& mapping);

    // 0 for an empty slot or one out of range.
    unsigned long GetDibHandle(int slot) const;
    void FreeDib(int slot);

    // Merge passes.
    int MergeSequential(unsigned long* outDib, int step, QLPROC_PREVIEW_CALLBACK callback,
                        unsigned short progress, unsigned short stepSize);
    int ChangeMapping(unsigned long* outDib, unsigned short mapping, signed char* outWide,
                      QLPROC_PROGRESS_CALLBACK callback);
    int MergeModify(unsigned long* outDib, unsigned short first, unsigned short second,
                    unsigned short kind, const tagTWO_POINTS_PACK* pack,
                    QLPROC_PROGRESS_CALLBACK callback);
    int StoreMergeImg(tagRECT crop, unsigned short mapping, tagSIZE size, char* path,
                      QLPROC_PROGRESS_CALLBACK callback, float* outAngle);
    // StoreMergeImg with the panorama's rows handed to `take` rather than written.
    int HandMergeImg(tagRECT crop, tagSIZE size, QLPROC_PANORAMA_CALLBACK take, void* user,
                     QLPROC_PROGRESS_CALLBACK callback, float* outAngle);

    // The full-size render of StoreMergeImg, its result given to `keep` before the
    // renderer goes; keep's code is the result.
    int RenderOriginal(tagRECT crop, tagSIZE size, QLPROC_PROGRESS_CALLBACK callback,
                       float* outAngle, const std::function<int(CDib&)>& keep);

    // Optimisation passes on an inner grid record (column and row both >= 1).
    // Optimize3: 1 done or fit failed, -1 rejected.
    int Optimize3(CParamBox* record);
    signed char Optimize2(CParamBox* record);
    void OptimizeColor(CParamBox* record);
    // Straightens a closed 360 row; angles (six) may be null.
    void Optimize360(const double* angles);
    // The global alternative to Optimize3 and Optimize2 through the optimiser; the
    // merge passes do not call it. Optimize5 applies the optimiser's list entries.
    void Optimize4(CParamBox* record);
    void Optimize5(CParamBox* record);
    int AdjustBrightness(unsigned long* outDib, const signed char& onOff,
                         QLPROC_PROGRESS_CALLBACK callback);

    // A new empty renderer for the mapping: a plain CDib for any unknown mapping.
    static CDib* NewRenderer(unsigned short mapping);

    unsigned long m_dwHorNoOfImg;
    unsigned long m_dwVerNoOfImg;
    CSize m_sizeOrg;
    CSize m_sizeMid;
    signed char m_chAdjust;
    CDib** m_ppMergeDib;
    unsigned short m_wShootingMode;
    unsigned short m_wMapping;
    unsigned short m_wMergeDir;
    double m_dbFocalLength;
    CParamBox** m_ppParamBox;
    double* m_pdbModifyParam;
    int m_nCurDib;

    // The six whole-panorama parameters every render turns the panorama by: -0.5 * the
    // modification parameters.
    void GetCorrection(double* correction) const;

    // The merge steps' previews start from the last one where the step left the earlier
    // images as they were; false draws every preview whole.
    bool m_bReusePreviews = true;
    const PreviewMemo& Memo() const { return m_previewMemo; }

    StitchState& State() { return m_state; }
    const StitchState& State() const { return m_state; }

private:
    int Count() const;
    // The record at a grid position; null outside the grid.
    CParamBox* RecordAt(long column, long row) const;
    // A fresh renderer for the mapping in a slot that is not the current one (a
    // leftover there is replaced); null for the current slot or without memory.
    CDib* SlotRenderer(int slot, unsigned short mapping);
    // Copies of every record; null when one cannot be allocated.
    CParamBox** BackupRecords() const;
    void RestoreRecords(CParamBox** backup);
    void DeleteBackup(CParamBox** backup) const;
    // The record's slot-s reference record, null when it has none.
    CParamBox* ReferenceOf(const CParamBox* record, int slot) const;
    // The first record a merge step writes to when it registers and optimises its
    // image; -1 past the last step.
    int FirstRecordChanged(int step) const;

    // A pair a merge step registers: the second image against the first, placed.
    struct StepPair {
        CParamBox* first;
        CParamBox* second;
        unsigned short pairDir;  // 0 side by side, 1 one above the other
    };
    // The pairs of a step in the order it registers them: a ring's closing pair at step
    // 0; then two neighbours in the first row, or the first images of two rows, or
    // further down a grid the left neighbour and then the one above.
    std::vector<StepPair> PairsOfStep(int step) const;
    // The largest roll (degrees) a merge step's pair fit may keep.
    double MergeMaxRoll() const;
    // The registrar set up for a pair with the stitch's focal length, modes and sizes.
    void SetUpRegistrar(CMergeTwo& registrar, CParamBox** pair, unsigned short pairDir) const;
    // Searches the pairs of this step and of the next ones in one round on the engine's
    // threads, a few per thread, and takes each joined pair's second look, unless this
    // step's pairs were searched already; nothing on one thread.
    void SearchAhead(int step);
    using SearchesAhead = std::vector<std::unique_ptr<PairSearchOutcome>>;
    // The search made ahead for these inputs in the store, or its end.
    SearchesAhead::iterator FindSearchAhead(const PairSearchInputs& inputs);
    // The search made ahead for these inputs, taken out of the store; null when none.
    std::unique_ptr<PairSearchOutcome> TakeSearchAhead(const PairSearchInputs& inputs);

    StitchState m_state;
    PreviewMemo m_previewMemo;
    // The merge steps' outline boxes; each vouches for itself, so none is ever cleared.
    OutlineMemo m_outlineMemo;
    SearchesAhead m_searchesAhead;
};
