#pragma once
// When the X server goes away under a running program, Xlib prints two
// cryptic lines and exits; this says in one line what happened instead, and
// ends the program with status 1 at once, as Xlib would.
void EndOnLostX11Display();
