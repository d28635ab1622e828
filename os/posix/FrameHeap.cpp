/*
 * Sets how much spare memory glibc keeps atop the heap.
 */
#include "os/FrameHeap.h"

#include <malloc.h>

void KeepHeapForFrames()
{
  // 16 MiB.
  constexpr int kTopPad = 16 << 20;
  mallopt(M_TOP_PAD, kTopPad);
}
