/*
 * Joins the processor's AVX2 check with a process-wide atomic flag, read relaxed because it guards
 * no other data.
 */
#include "qlP01WideLines.h"

#include <atomic>

#include "cpu/ProcessorFeatures.h"

namespace p01 {

namespace {

std::atomic<bool> plainLines{false};

}  // namespace

bool VkfPlay_WideLines()
{
    return ProcessorHasAvx2() && !plainLines.load(std::memory_order_relaxed);
}

void VkfPlay_SetPlainLines(bool plain)
{
    plainLines.store(plain, std::memory_order_relaxed);
}

}  // namespace p01
