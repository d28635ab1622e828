#pragma once
// One owner per kind of OpenGL object: the name is deleted when its owner
// goes or is given another, so every object is released in one place, with
// the context that made it current. A shutdown that finds no context to make
// current abandons the names instead, without a GL call. 0 means no object.
#include <epoxy/gl.h>

#include <utility>

template <typename Kind> class GLName {
public:
  GLName() = default;
  explicit GLName(GLuint owned) : name(owned) {}
  ~GLName() { Reset(); }
  GLName(GLName&& other) noexcept : name(std::exchange(other.name, 0u)) {}
  GLName& operator=(GLName&& other) noexcept
  {
    if (this != &other)
      Reset(std::exchange(other.name, 0u));
    return *this;
  }
  GLName(const GLName&) = delete;
  GLName& operator=(const GLName&) = delete;

  GLuint Get() const { return name; }
  explicit operator bool() const { return name != 0; }

  // Deletes the object held, if any, and holds replacement instead.
  void Reset(GLuint replacement = 0)
  {
    if (name != 0)
      Kind::Delete(name);
    name = replacement;
  }
  // Forgets the name without a GL call: there is no context to delete it in.
  void Abandon() { name = 0; }

private:
  GLuint name = 0;
};

struct GLTextureKind {
  static void Delete(GLuint name) { glDeleteTextures(1, &name); }
};
struct GLProgramKind {
  static void Delete(GLuint name) { glDeleteProgramsARB(1, &name); }
};
// A range of Count display lists from its first name.
template <GLsizei Count> struct GLListsKind {
  static void Delete(GLuint first) { glDeleteLists(first, Count); }
};

using GLTexture = GLName<GLTextureKind>;
using GLProgram = GLName<GLProgramKind>;
using GLList = GLName<GLListsKind<1>>;
