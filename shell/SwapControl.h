#pragma once
// Sets the swap interval of the current context through whichever
// swap-control extension the window system offers; without one it does nothing.
void SetCurrentSwapInterval(int interval);
