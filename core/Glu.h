#pragma once
// GLU's header, for the few files that call it. On Windows it names the
// calling conventions and import attributes that <windows.h> defines, so that
// comes first there; included only by .cpp files, so that the macros of
// <windows.h> (FindResource, DrawText, CreateWindow ...) reach no shared
// header. libepoxy's GL header comes before both, as everywhere.
#include <epoxy/gl.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <GL/glu.h>
