#pragma once
// The headless context of the gl tier on this system: EGL's surfaceless
// platform on Linux, a WGL context on a window that is never shown on
// Windows. Either is current on the calling thread while it lives.
#ifdef _WIN32
#include "tests/gl/WglContext.h"
using HeadlessContext = HiddenWindowContext;
#else
#include "tests/gl/EglContext.h"
using HeadlessContext = EglContext;
#endif

// No context current on the calling thread any more, the context itself left
// alone: what a shutdown meets that finds no context to make current.
void ReleaseCurrentContext();
