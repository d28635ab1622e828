// The frozen-clock frame of each model, at the start settings, against the
// reference images kept in the repository, within what drivers that draw the
// clouds right differ by: a driver (or a change) that draws them wrongly
// fails here, whichever driver made the references. The frames come through
// the demo's rules with a host that is no window, as every host gets them.
//
// With NUBIVENT_WRITE_REFERENCES set to a folder, the frames are written
// there as the reference images instead (scripts/references.sh).
#include "tests/gl/GLContext.h"

#include "app/Application.h"
#include "app/Demo.h"
#include "app/Screenshot.h"
#include "app/Validation.h"
#include "clouds/NoiseTextures.h"
#include "core/Clock.h"
#include "core/DriverText.h"
#include "tests/fixtures/RecordingHost.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path repository()
{
  return fs::path(__FILE__).parent_path() / ".." / ".." / "..";
}

// The size --validate draws at, whose references are installed with the
// program, and a small one that slow drivers draw in time.
constexpr ClientSize kSizes[] = {kValidationClient, {400, 340}};

fs::path referenceFolder(ClientSize size)
{
  return size == kValidationClient ? repository() / "data" / "references"
                                   : repository() / "tests" / "references";
}

class ReferenceFramesGL : public GLTest, public ::testing::WithParamInterface<ClientSize> {
protected:
  int Width() const override { return GetParam().Width; }
  int Height() const override { return GetParam().Height; }

  void SetUp() override
  {
    GLTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    RequireAssemblyPrograms();
    startFolder = fs::current_path();
    Application().SetExeDirOverride((repository() / "data").string());
    host.client = {GetParam(), 1};
    host.current = true;
    // The frames of a program just started: its noise generator at its
    // first state, the heads-up text's numbers with a point.
    NoiseSeed = 0;
    std::setlocale(LC_NUMERIC, "C");
  }
  void TearDown() override
  {
    Application().SetExeDirOverride({});
    if (!startFolder.empty())
      fs::current_path(startFolder);
    GLTest::TearDown();
  }

  FrozenClock clock;
  TTimerSystem timer{clock};
  fixtures::RecordingHost host;
  fs::path startFolder;
};

} // namespace

TEST_P(ReferenceFramesGL, EachModelsFrozenFrameIsItsReferenceWithinTheDriverTolerance)
{
  Demo demo(host, timer);
  demo.Start();
  ASSERT_TRUE(demo.Running);
  demo.KeepFrames(true);
  const char* const writeTo = std::getenv("NUBIVENT_WRITE_REFERENCES");
  for (const char* model : kReferenceModels) {
    SCOPED_TRACE(model);
    ASSERT_TRUE(demo.Frame());
    const FrameImage& frame = demo.LastFrame();
    const std::string name = ReferenceFileName(model, GetParam());
    if (writeTo != nullptr && *writeTo != '\0') {
      EXPECT_TRUE(WriteScreenshot((fs::path(writeTo) / name).string(), frame,
                                  demo.Layout().VisibleHeight()));
    } else {
      const auto reference = ReadPng((referenceFolder(GetParam()) / name).string());
      ASSERT_TRUE(reference) << "no reference image " << name;
      EXPECT_EQ(reference->Height, demo.Layout().VisibleHeight()) << "the image area's rows";
      const ImageDifference difference =
          CompareWithReference(frame, *reference, kDriverTolerance.AlikeLevels);
      // What the driver drew differs by this much: the measure the
      // tolerance was set from, for every driver the tests run on.
      RecordProperty(std::string(model) + "_off", int(difference.Off));
      RecordProperty(std::string(model) + "_largest", difference.Largest);
      std::printf("%s at %dx%d on %s: %zu of %zu pixels off, by up to %d levels\n", model,
                  GetParam().Width, GetParam().Height, DriverText(GL_RENDERER).c_str(),
                  difference.Off, difference.Pixels, difference.Largest);
      EXPECT_TRUE(Within(difference, kDriverTolerance))
          << ValidationVerdict(difference) << " (" << difference.Off << " of " << difference.Pixels
          << ")";
    }
    demo.KeyPress('+');
  }
  demo.Stop(true);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReferenceFramesGL, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<ClientSize>& size) {
                           return std::to_string(size.param.Width) + "x" +
                                  std::to_string(size.param.Height);
                         });
