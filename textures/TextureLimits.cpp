// Apart from the other GL code: the X11 headers behind GLX define macros
// (None, Bool, Status) that clash with names elsewhere.
#include "textures/Textures.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace {

// Asking the driver without a context is undefined, so look for one first,
// on both ways a context can be made current here.
bool contextCurrent()
{
  return eglGetCurrentContext() != EGL_NO_CONTEXT || glXGetCurrentContext() != nullptr;
}

} // namespace

std::uint32_t LargestTextureSide()
{
  if (!contextCurrent())
    return kLargestSideWithoutContext;
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side > 0 ? std::uint32_t(side) : kLargestSideWithoutContext;
}
