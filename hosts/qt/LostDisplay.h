#pragma once
// When the window system goes away under a running program, Xlib prints two
// cryptic lines and exits, and the toolkit's Wayland plugin a line of its
// own; this says in the program's own line what happened instead, and ends
// the program with status 1 at once, as they would.
class QString;

// For the toolkit's platform, once it has started.
void EndOnLostDisplay(const QString& platformName);
