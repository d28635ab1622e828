// How far a frame lies from its reference: which pixels are off, by how much
// at most, and whether that is within a driver tolerance.
#include "frame/ImageDifference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// width x height pixels, all of one grey, opaque.
FrameImage grey(int width, int height, std::uint8_t level)
{
  FrameImage image;
  image.Width = width;
  image.Height = height;
  // The fill writes the grey level into all four bytes of each pixel, alpha included, so the loop
  // below has to come after it to set every fourth byte to 255.
  image.Rgba.assign(std::size_t(width) * std::size_t(height) * 4, level);
  for (std::size_t pixel = 0; pixel < image.Rgba.size() / 4; ++pixel)
    image.Rgba[pixel * 4 + 3] = 255;
  return image;
}

} // namespace

TEST(ImageDifference, CountsThePixelsBeyondTheAlikeLevelsAndTheLargestDifference)
{
  struct Case {
    const char* name;
    std::size_t pixel; // of the 2 x 2 reference, changed in the drawn frame
    std::size_t channel;
    int change;
    std::size_t off;
    int largest;
  };
  const Case cases[] = {
      {"the same", 0, 0, 0, 0, 0},
      {"two levels up is alike", 1, 0, 2, 0, 2},
      {"three levels down is off", 2, 1, -3, 1, 3},
      {"blue counts too", 3, 2, 90, 1, 90},
      {"alpha does not", 0, 3, -200, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameImage reference = grey(2, 2, 100);
    FrameImage drawn = reference;
    std::uint8_t& value = drawn.Rgba[c.pixel * 4 + c.channel];
    // The sum is made in int and narrowed back to a byte. Each change in the table keeps it within
    // 0 to 255 (100 + 90 = 190, 255 - 200 = 55), so nothing wraps and the expected largest
    // difference is the change itself.
    value = std::uint8_t(int(value) + c.change);
    const ImageDifference difference = CompareWithReference(drawn, reference, 2);
    EXPECT_TRUE(difference.SameSize);
    EXPECT_EQ(difference.Pixels, 4u);
    EXPECT_EQ(difference.Off, c.off);
    EXPECT_EQ(difference.Largest, c.largest);
    EXPECT_DOUBLE_EQ(difference.ShareOff(), double(c.off) / 4);
  }
}

TEST(ImageDifference, ComparesTheFramesTopRowsOfTheReferencesSize)
{
  // The drawn frame's third row (the panels) is not the reference's.
  FrameImage drawn = grey(2, 3, 100);
  // A row of 2 pixels takes 8 bytes, so byte 16 is where the third row starts; bytes 16 to 23 go
  // to zero, alpha too.
  for (std::size_t at = 8 * 2; at < drawn.Rgba.size(); ++at)
    drawn.Rgba[at] = 0;
  // With 0 alike levels a single differing byte of colour in the compared rows would count as off.
  const ImageDifference top = CompareWithReference(drawn, grey(2, 2, 100), 0);
  EXPECT_TRUE(top.SameSize);
  EXPECT_EQ(top.Pixels, 4u);
  EXPECT_EQ(top.Off, 0u);

  struct Case {
    const char* name;
    FrameImage drawn;
  };
  const Case others[] = {
      {"narrower", grey(1, 2, 100)},
      {"wider", grey(3, 2, 100)},
      {"fewer rows", grey(2, 1, 100)},
      {"nothing drawn", FrameImage{}},
  };
  for (const Case& c : others) {
    SCOPED_TRACE(c.name);
    const ImageDifference difference = CompareWithReference(c.drawn, grey(2, 2, 100), 0);
    EXPECT_FALSE(difference.SameSize);
    // This tolerance allows any level and a full share of pixels off, so only the size can make
    // the answer false.
    EXPECT_FALSE(Within(difference, {255, 1.0}));
  }
}

TEST(ImageDifference, IsWithinTheToleranceUpToItsShareOfPixelsOff)
{
  const DriverTolerance tolerance{2, 0.25};
  struct Case {
    std::size_t off;
    bool within;
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{4, false}}) {
    SCOPED_TRACE(testing::Message() << c.off << " of 4 off");
    ImageDifference difference;
    difference.Pixels = 4;
    difference.Off = c.off;
    // The largest difference stays at 255 in every case, far above the 2 alike levels, so the
    // share alone decides: 1 of 4 is exactly 0.25 and passes, 2 of 4 is 0.5 and fails.
    difference.Largest = 255;
    EXPECT_EQ(Within(difference, tolerance), c.within);
  }
}
