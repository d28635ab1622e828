#pragma once
// Sets the swap interval of the current context through whichever
// swap-control extension the window system offers; without one it does
// nothing. Returns which one took it.
enum class SwapControl { Unavailable, Egl, GlxExt, GlxMesa };
SwapControl SetCurrentSwapInterval(int interval);

// Whether the current context's window system can present part of a window
// (GLX_MESA_copy_sub_buffer): the rest keeps what was presented last.
bool CanPresentRectangle();
// Presents the rectangle (x, y from the bottom left) of the back buffer; only
// where CanPresentRectangle said so.
void PresentRectangle(int x, int y, int width, int height);
