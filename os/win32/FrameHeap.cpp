#include "os/FrameHeap.h"

// The Windows heap keeps the blocks a frame gives back for the next one; it
// hands no pages back to the system between frames, so nothing needs to be
// done.
void KeepHeapForFrames() {}
