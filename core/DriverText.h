#pragma once
// A text the driver keeps (GL_RENDERER, GL_VERSION, a program's error
// string), copied out; empty where the driver gives none. Needs a current
// context.
#include <epoxy/gl.h>

#include <string>

inline std::string DriverText(GLenum name)
{
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? std::string(text) : std::string();
}
