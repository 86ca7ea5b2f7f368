/*
 * Holds a sharpening stage's place in the graph: succeeds without touching its planes when skip is
 * non-zero, otherwise returns QL_RAW_UNSUPPORTED.
 */
#include "colour/qlcApcPendingProc.h"

#include "colour/qlColourStage.h"
#include "qlRawModStatus.h"

qlcApcPendingProc::qlcApcPendingProc(int32_t kind, int32_t window, qlcImgLayout layout, int32_t planes)
    : qlcImgProc("", window, layout, 4, planes)
{
    m_kind = kind;
}

int32_t qlcApcPendingProc::ProcessLines(int32_t, int32_t)
{
    return qlBodyOf(m_raw).skip != 0 ? 0 : QL_RAW_UNSUPPORTED;
}
