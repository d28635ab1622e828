/*
 * Draws the sky mesh and the torus and quad models in a real OpenGL context, then checks the
 * pixels, the number of primitives sent and the client state left behind. The fixture clears the
 * buffers and sets an orthographic view. A pixel test then loads a vertex and a fragment program,
 * picks a viewpoint, draws and probes single pixels. The vertex program turns one chosen input
 * into the colour, so a pixel shows either coverage or the value an array delivered. Programs and
 * queries live in scoped objects that must end while the context is still current.
 */
#include "tests/gl/GLContext.h"

#include "core/DriverText.h"

#include "geometry/SkyBox.h"
#include "geometry/Primitive.h"

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>

namespace {

// Position through the fixed-function matrices; colour from one chosen input.
std::string VertexProgramPassing(const char* input)
{
  // The input is pasted in as the operand of the last MOV, so it may be an attribute such as
  // vertex.normal or a constant such as {1, 1, 1, 1}. An enabled vertex program replaces the
  // fixed-function transform, so without the four DP4 lines the matrices set by the fixture would
  // have no effect.
  return std::string("!!ARBvp1.0\n"
                     "DP4 result.position.x, state.matrix.mvp.row[0], vertex.position;\n"
                     "DP4 result.position.y, state.matrix.mvp.row[1], vertex.position;\n"
                     "DP4 result.position.z, state.matrix.mvp.row[2], vertex.position;\n"
                     "DP4 result.position.w, state.matrix.mvp.row[3], vertex.position;\n"
                     "MOV result.color, ") +
         input + ";\nEND\n";
}

constexpr const char* kFragmentProgram = "!!ARBfp1.0\n"
                                         "MOV result.color, fragment.color;\n"
                                         "END\n";

// Owns one program, which stays bound and enabled on its target for the object's lifetime. A
// refused text does not throw: it leaves the driver's message in error, which is empty after a
// good load.
class ArbProgram {
public:
  ArbProgram(GLenum programTarget, const std::string& text) : target(programTarget)
  {
    glGenProgramsARB(1, &id);
    // glProgramStringARB loads into whatever is bound to the target, so the bind has to come
    // first.
    glBindProgramARB(target, id);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
    GLint errorPosition = 0;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    // The position is -1 when the text was accepted; any other value is the offset at which the
    // driver gave up.
    if (errorPosition != -1)
      error = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
    glEnable(target);
  }
  ~ArbProgram()
  {
    // Deleting a bound program puts the target back to program 0. Left enabled, the target would
    // make later draws fail for want of a valid program.
    glDisable(target);
    glDeleteProgramsARB(1, &id);
  }
  // A copy would delete the same name a second time.
  ArbProgram(const ArbProgram&) = delete;
  ArbProgram& operator=(const ArbProgram&) = delete;

  std::string error;

private:
  GLenum target;
  GLuint id = 0;
};

class PrimitiveQuery {
public:
  PrimitiveQuery() { glGenQueries(1, &id); }
  ~PrimitiveQuery() { glDeleteQueries(1, &id); }
  PrimitiveQuery(const PrimitiveQuery&) = delete;
  PrimitiveQuery& operator=(const PrimitiveQuery&) = delete;

  // Runs draw inside the query and returns how many primitives it sent. They are counted before
  // clipping and culling, so neither the view nor the facing matters. The callback must not begin
  // another query of this target.
  GLuint Count(const std::function<void()>& draw) const
  {
    glBeginQuery(GL_PRIMITIVES_GENERATED, id);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    // Asking for GL_QUERY_RESULT waits until the driver has the count, so no polling is needed.
    glGetQueryObjectuiv(id, GL_QUERY_RESULT, &count);
    return count;
  }

private:
  GLuint id = 0;
};

// The framebuffer shows -8 to 8 on both axes.
constexpr double kHalfView = 8;
constexpr std::array<int, 3> kClear = {0, 0, 0};
constexpr std::array<int, 3> kWhite = {255, 255, 255};
constexpr std::array<int, 3> kRed = {255, 0, 0};
constexpr std::array<int, 3> kGreen = {0, 255, 0};
constexpr std::array<int, 3> kBlue = {0, 0, 255};

enum class View { FromFront, FromAbove };

class GeometryDraw : public GLTest {
protected:
  void SetUp() override
  {
    GLTest::SetUp();
    // A skip raised in a called function returns only from that function, so it has to be looked
    // for after each step before going on to the GL calls below.
    if (IsSkipped())
      return;
    RequireAssemblyPrograms();
    if (IsSkipped())
      return;
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Sixteen units span the picture on each axis. Depth also runs from -8 to 8, so geometry on
    // both sides of the origin is kept.
    glOrtho(-kHalfView, kHalfView, -kHalfView, kHalfView, -kHalfView, kHalfView);
    // Modelview stays the current matrix mode, which Look relies on when it loads the identity.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  // From above, +x points right and -z up the picture; +y faces the viewer.
  static void Look(View view)
  {
    // Starting from the identity keeps the rotation from adding up when a test calls this once per
    // case.
    glLoadIdentity();
    if (view == View::FromAbove)
      glRotatef(90, 1, 0, 0);
  }

  // World coordinate at the centre of pixel p along one axis.
  static double WorldAt(int p) { return ((p + 0.5) / (kSize / 2.0) - 1) * kHalfView; }

  struct Probe {
    int x, y;
    std::array<int, 3> colour;
  };
  // A wrong pixel does not stop the rest, so one run reports all the probes that fail.
  void ExpectPixels(std::initializer_list<Probe> probes) const
  {
    for (const Probe& probe : probes) {
      SCOPED_TRACE(testing::Message() << "pixel (" << probe.x << ", " << probe.y << ")");
      EXPECT_TRUE(PixelNear(probe.x, probe.y, probe.colour));
    }
  }
};

// Colour value from 0 to 1 as a byte, rounded to nearest: 0.2125 gives 54.19, so 54. Nothing is
// clamped.
int Channel(double value)
{
  return int(std::lround(255 * value));
}

} // namespace

TEST_F(GeometryDraw, SkyMeshCoversTheUpperHalfDiscAndNothingElse)
{
  const ArbProgram vertexProgram(GL_VERTEX_PROGRAM_ARB, VertexProgramPassing("{1, 1, 1, 1}"));
  const ArbProgram fragmentProgram(GL_FRAGMENT_PROGRAM_ARB, kFragmentProgram);
  // Checked before drawing, so that a refused program is reported by its message and not as
  // missing pixels.
  ASSERT_EQ(vertexProgram.error, "");
  ASSERT_EQ(fragmentProgram.error, "");
  TSkyBox sky;
  sky.Build(10, TSkyBox::kCubeDome);
  sky.Place(MakeVec3f(0, 0, 0));
  Look(View::FromFront);
  sky.Draw();
  // Seen along -z: the half disc of radius 5 on y >= 0. Row 31 lies at
  // y = -0.125, row 32 at 0.125.
  ExpectPixels({
      {32, 42, kWhite}, // (0.125, 2.625)
      {48, 40, kWhite}, // (4.125, 2.125), radius 4.64
      {20, 36, kWhite}, // (-2.875, 1.125)
      {32, 50, kWhite}, // (0.125, 4.625)
      {40, 32, kWhite}, // (2.125, 0.125), just above the rim
      {40, 31, kClear}, // (2.125, -0.125), just below it
      {32, 28, kClear}, // (0.125, -0.875)
      {32, 53, kClear}, // (0.125, 5.375), above the apex
      {56, 36, kClear}, // (6.125, 1.125), beside the dome
  });
}

TEST_F(GeometryDraw, SkyMeshCarriesEachCornersTextureCoordinate)
{
  const ArbProgram vertexProgram(GL_VERTEX_PROGRAM_ARB, VertexProgramPassing("vertex.texcoord[0]"));
  const ArbProgram fragmentProgram(GL_FRAGMENT_PROGRAM_ARB, kFragmentProgram);
  ASSERT_EQ(vertexProgram.error, "");
  TSkyBox sky;
  sky.Build(10, TSkyBox::kCubeDome);
  Look(View::FromAbove);
  sky.Draw();
  // Near the apex the top face's lattice step of 1 projects to 5 / sqrt(65);
  // there s = (8 - z) / 16 and t = (x + 8) / 16 in lattice units.
  const double lattice = std::sqrt(65.0) / 5;
  // Pixel 32 lies at 0.125, which is about 0.2016 in lattice units. With z at -0.2016 both
  // coordinates come to 8.2016 / 16 = 0.5126, so red and green are expected at 131.
  const double x = WorldAt(32) * lattice;
  const double z = -WorldAt(32) * lattice;
  ExpectPixels({{32, 32, {Channel((8 - z) / 16), Channel((x + 8) / 16), 0}}});
}

TEST_F(GeometryDraw, TorusCoversItsRingAndLeavesTheHole)
{
  const ArbProgram vertexProgram(GL_VERTEX_PROGRAM_ARB, VertexProgramPassing("{1, 1, 1, 1}"));
  const ArbProgram fragmentProgram(GL_FRAGMENT_PROGRAM_ARB, kFragmentProgram);
  const TglPrimitive torus(TglPrimitive::kTorus);
  Look(View::FromAbove);
  torus.Draw();
  // From above: the ring between radius 2.5 and 5.5.
  ExpectPixels({
      {48, 32, kWhite}, // radius 4.13
      {32, 48, kWhite},
      {20, 20, kWhite}, // (-2.875, 2.875), radius 4.07
      {32, 32, kClear}, // the hole
      {36, 36, kClear}, // radius 1.59
      {60, 32, kClear}, // radius 7.13
      {58, 58, kClear},
  });
}

// The quad seen from above with one vertex input shown as colour: each array
// must reach the unit the vertex program reads it from.
TEST_F(GeometryDraw, QuadHandsEachFieldToItsArray)
{
  struct Case {
    const char* name;
    const char* input;
    // A function because the texture coordinate varies over the quad; the other inputs are
    // constant and ignore the position.
    std::function<std::array<int, 3>(double x, double z)> colour; // at world (x, z)
  };
  const Case cases[] = {
      {"texture coordinate on unit 0", "vertex.texcoord[0]",
       [](double x, double z) {
         // Both coordinates run from 0 to 1 over -5 to 5. Pixel (20, 44) is x = -2.875, z =
         // -3.125, giving 0.2125 and 0.1875, so the colour is {54, 48, 0}.
         return std::array<int, 3>{Channel((x + 5) / 10), Channel((z + 5) / 10), 0};
       }},
      {"tangent on unit 1", "vertex.texcoord[1]", [](double, double) { return kRed; }},
      {"binormal on unit 2", "vertex.texcoord[2]", [](double, double) { return kBlue; }},
      {"normal on unit 3", "vertex.texcoord[3]", [](double, double) { return kGreen; }},
      {"normal array", "vertex.normal", [](double, double) { return kGreen; }},
  };
  const TglPrimitive quad(TglPrimitive::kQuad);
  const ArbProgram fragmentProgram(GL_FRAGMENT_PROGRAM_ARB, kFragmentProgram);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed ASSERT returns from the enclosing function; inside the lambda it ends this case
    // only, and the loop goes on.
    [&] {
      const ArbProgram vertexProgram(GL_VERTEX_PROGRAM_ARB, VertexProgramPassing(c.input));
      ASSERT_EQ(vertexProgram.error, "");
      // Depth must be cleared too: under the default comparison a quad at the same depth as the
      // last one is rejected, and the old colour would stay.
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      Look(View::FromAbove);
      quad.Draw();
      // The picture's y runs along -z.
      const auto at = [&](int px, int py) {
        return Probe{px, py, c.colour(WorldAt(px), -WorldAt(py))};
      };
      // clang-format off
      ExpectPixels({at(32, 32), at(20, 44), at(44, 20), at(14, 14), at(49, 49),
                    {8, 32, kClear}, {32, 56, kClear}, {53, 53, kClear}});
      // clang-format on
    }();
  }
}

namespace {

// Why the driver cannot count the primitives a draw sends, or nullptr.
const char* primitiveQueryMissing()
{
  // epoxy reports the version as ten times the major number plus the minor, so 30 is OpenGL 3.0.
  if (epoxy_gl_version() < 30)
    return "primitive queries need OpenGL 3.0";
  // Its query of generated primitives answers 0 whatever was drawn.
  if (DriverText(GL_RENDERER) == "softpipe")
    return "softpipe's primitive-count query answers 0 for any draw";
  return nullptr;
}

} // namespace

TEST_F(GeometryDraw, MeshesSendAllTheirTriangles)
{
  // The skip is raised here and not in the helper, because it has to return from the test body
  // itself.
  if (const char* missing = primitiveQueryMissing())
    GTEST_SKIP() << missing;
  const PrimitiveQuery query;
  TSkyBox sky;
  sky.Build(10, TSkyBox::kCubeDome);
  EXPECT_EQ(query.Count([&] { sky.Draw(); }), 1536u);
  const TglPrimitive torus(TglPrimitive::kTorus);
  EXPECT_EQ(query.Count([&] { torus.Draw(); }), 4608u);
}

TEST_F(GeometryDraw, MeshesWithNothingToDrawDrawNothing)
{
  struct Case {
    const char* name;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"sky mesh never built", [] { TSkyBox().Draw(); }},
      {"sky mesh cleared",
       [] {
         TSkyBox sky;
         sky.Build(10, TSkyBox::kCubeDome);
         sky.Clear();
         sky.Draw();
       }},
      {"spherical dome",
       [] {
         TSkyBox sky;
         sky.Build(10, TSkyBox::kDome);
         sky.Draw();
       }},
      {"flat square",
       [] {
         TSkyBox sky;
         sky.Build(10, TSkyBox::kSquare);
         sky.Draw();
       }},
      {"cube dome rebuilt as a dome",
       [] {
         TSkyBox sky;
         sky.Build(10, TSkyBox::kCubeDome);
         // The second build must replace the first mesh; triangles left over from the cube dome
         // would show up in the count.
         sky.Build(10, TSkyBox::kDome);
         sky.Draw();
       }},
      {"sky mesh of unknown kind",
       [] {
         TSkyBox sky;
         sky.Build(10, 2);
         sky.Draw();
       }},
      {"model of unknown kind", [] { TglPrimitive(2).Draw(); }},
  };
  if (const char* missing = primitiveQueryMissing())
    GTEST_SKIP() << missing;
  const ArbProgram vertexProgram(GL_VERTEX_PROGRAM_ARB, VertexProgramPassing("{1, 1, 1, 1}"));
  const ArbProgram fragmentProgram(GL_FRAGMENT_PROGRAM_ARB, kFragmentProgram);
  const PrimitiveQuery query;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(query.Count(c.draw), 0u);
    // The last two probes are white when a cube dome is drawn from the front, so a leftover mesh
    // would be seen here as well.
    ExpectPixels({{32, 32, kClear}, {32, 42, kClear}, {48, 40, kClear}});
    // Reading the error also clears it, so one case's error is not blamed on the next.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}

TEST_F(GeometryDraw, ModelLeavesItsArraysEnabledAndUnitZeroClientActive)
{
  for (const std::uint8_t kind : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2)}) {
    SCOPED_TRACE(int(kind));
    const TglPrimitive model(kind);
    model.Draw();
    GLint active = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GLint(GL_TEXTURE0));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    for (const GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2, GL_TEXTURE3}) {
      // Each texture unit has its own coordinate array switch, and glIsEnabled answers for the
      // client-active unit.
      glClientActiveTexture(unit);
      EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << "unit " << unit - GL_TEXTURE0;
    }
    // The loop above ends on unit 3; going back to unit 0 keeps that out of the next model's draw.
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
}
