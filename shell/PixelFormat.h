#pragma once
#include <QSurfaceFormat>

// The pixel format the form asks for: 8-bit red, green and blue in 32-bit
// pixels, 24-bit depth, no stencil, double buffered. No alpha channel: nothing
// reads the destination's alpha, and asking for one makes Qt give the GL
// window a 32-bit-deep visual inside the 24-bit form, which made every frame
// dearer to draw and to present (measured on llvmpipe under Xvfb: about a
// tenth of the frame rate). A 2.0 compatibility context: asking for 3.x or
// later makes Mesa hand out a core context without the ARB assembly programs.
inline QSurfaceFormat PixelFormat()
{
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(0);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(0);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setSwapInterval(0);
  return format;
}
