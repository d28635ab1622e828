// The two routines of the geometry units that talk to OpenGL.
#include <epoxy/gl.h>

#include "geometry/SkyBox.h"
#include "geometry/Primitive.h"

#include <algorithm>

namespace {

constexpr GLsizei kVertexStride = sizeof(TPrimitiveVertex);

// Address of one field of the first entry; null for an empty array, where
// there is no first entry to point into.
const void* fieldPointer(const std::vector<TPrimitiveVertex>& vertices, std::size_t offset)
{
  if (vertices.empty())
    return nullptr;
  return reinterpret_cast<const char*>(vertices.data()) + offset;
}

void texCoordArray(GLenum unit, GLint size, const void* pointer)
{
  glClientActiveTexture(unit);
  glTexCoordPointer(size, GL_FLOAT, kVertexStride, pointer);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glClientActiveTexture(GL_TEXTURE0);
}

} // namespace

void TSkyBox::Draw() const
{
  if (!Built)
    return;
  const std::size_t corners = std::min(
      {static_cast<std::size_t>(std::max(IndexCount, 0)), Indices.size(), TexCoords.size()});
  const std::size_t vertices =
      std::min(static_cast<std::size_t>(std::max(VertexCount, 0)), Vertices.size());
  for (std::size_t first = 0; first + 3 <= corners; first += 3) {
    if (Indices[first] >= vertices || Indices[first + 1] >= vertices ||
        Indices[first + 2] >= vertices)
      return; // an index list that does not belong to these vertices
    glBegin(GL_TRIANGLES);
    for (std::size_t c = first; c < first + 3; ++c) {
      glTexCoord2f(TexCoords[c].s, TexCoords[c].t);
      const TSkyVertex& vertex = Vertices[Indices[c]];
      glVertex3f(vertex.x, vertex.y, vertex.z);
    }
    glEnd();
  }
}

void TglPrimitive::Draw() const
{
  glVertexPointer(3, GL_FLOAT, 0, Positions.empty() ? nullptr : Positions.data());
  glEnableClientState(GL_VERTEX_ARRAY);
  const void* normals = fieldPointer(Vertices, offsetof(TPrimitiveVertex, Normal));
  glNormalPointer(GL_FLOAT, kVertexStride, normals);
  glEnableClientState(GL_NORMAL_ARRAY);
  // Unit 0 is the client-active one on entry.
  glTexCoordPointer(2, GL_FLOAT, kVertexStride,
                    fieldPointer(Vertices, offsetof(TPrimitiveVertex, TexCoord)));
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  texCoordArray(GL_TEXTURE1, 3, fieldPointer(Vertices, offsetof(TPrimitiveVertex, Tangent)));
  texCoordArray(GL_TEXTURE2, 3, fieldPointer(Vertices, offsetof(TPrimitiveVertex, Binormal)));
  texCoordArray(GL_TEXTURE3, 3, normals);

  if (Indices.empty())
    return;
  const auto count = static_cast<GLsizei>(Indices.size());
  if (Kind == kTorus)
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, Indices.data());
  else if (Kind == kQuad)
    glDrawElements(GL_QUADS, count, GL_UNSIGNED_INT, Indices.data());
}
