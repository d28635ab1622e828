#pragma once
// An OpenGL context on Windows for the gl test tier: WGL on a window of its
// own that is never shown (the tests draw into framebuffer objects), with the
// form's pixel format; current on the calling thread while the object lives.
#include <string>

class HiddenWindowContext {
public:
  HiddenWindowContext();
  ~HiddenWindowContext();
  HiddenWindowContext(const HiddenWindowContext&) = delete;
  HiddenWindowContext& operator=(const HiddenWindowContext&) = delete;

  bool Valid() const { return context != nullptr; }
  const std::string& Failure() const { return failure; }

private:
  // The system's handles, kept without its header here.
  void* window = nullptr;
  void* dc = nullptr;
  void* context = nullptr;
  std::string failure;
};
