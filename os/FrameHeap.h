#pragma once
// Heap behaviour for drawing frames on Mesa's llvmpipe. The driver takes a
// fresh 64 KiB block from the heap for every draw it bins (each glyph of the
// heads-up text is one, some 150 a frame) and gives them all back once the
// frame is shaded. glibc then hands the top of the heap back to the kernel,
// and the next frame faults every one of those pages in again, zero-filled:
// measured, that was more than half of a frame's time. A pad kept at the top
// of the heap, larger than one frame's blocks, stops the churn.
// Where the heap has no such behaviour, nothing needs to be done.
void KeepHeapForFrames();
