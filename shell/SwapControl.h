#pragma once
// Sets the swap interval of the current context through whichever
// swap-control extension the window system offers; without one it does
// nothing. Returns which one took it.
enum class SwapControl { Unavailable, Egl, GlxExt, GlxMesa };
SwapControl SetCurrentSwapInterval(int interval);

// Whether the current context's window system offers a way to set the swap
// interval, without setting it.
bool SwapControlOffered();
