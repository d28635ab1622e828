#pragma once
#include "frame/FormDescription.h"

#include <QSurfaceFormat>

// The form's pixel format as the toolkit takes it. Without an alpha channel:
// asking for one makes Qt give the GL window a 32-bit-deep visual inside the
// 24-bit form, which made every frame dearer to draw and to present
// (measured on llvmpipe under Xvfb: about a tenth of the frame rate). A 2.0
// compatibility context: asking for 3.x or later makes Mesa hand out a core
// context without the ARB assembly programs.
inline QSurfaceFormat SurfaceFormat()
{
  constexpr FormDescription::PixelFormatBits bits = FormDescription::kPixelFormat;
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(bits.Red);
  format.setGreenBufferSize(bits.Green);
  format.setBlueBufferSize(bits.Blue);
  format.setAlphaBufferSize(bits.Alpha);
  format.setDepthBufferSize(bits.Depth);
  format.setStencilBufferSize(bits.Stencil);
  format.setSwapBehavior(bits.DoubleBuffered ? QSurfaceFormat::DoubleBuffer
                                             : QSurfaceFormat::SingleBuffer);
  format.setSwapInterval(0);
  return format;
}
