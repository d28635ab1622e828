#pragma once
// Sets the swap interval of the current context through whichever
// swap-control extension the window system offers; without one it does
// nothing. Returns which one took it.
enum class SwapControl { Unavailable, Egl, GlxExt, GlxMesa };
SwapControl SetCurrentSwapInterval(int interval);
