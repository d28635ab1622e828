#include "textures/JpegDecoder.h"

#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

using namespace fixtures;

namespace {

// Quality 100 with no subsampling brings flat areas back within a few steps.
constexpr int kTolerance = 3;

const Rgba kRed{220, 30, 40};
const Rgba kBlue{20, 60, 230};

::testing::AssertionResult near(const std::uint8_t* pixel, const Rgba& expected)
{
  const int want[] = {expected.r, expected.g, expected.b};
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(pixel[c]) - want[c]) > kTolerance)
      return ::testing::AssertionFailure()
             << "channel " << c << " is " << int(pixel[c]) << ", expected " << want[c];
  return ::testing::AssertionSuccess();
}

// Hands out file at most step bytes a call and counts what it handed out.
struct ChunkedSource {
  const Bytes& file;
  std::size_t step;
  std::size_t given = 0;

  JpegByteSource Source()
  {
    return [this](std::span<std::uint8_t> into) {
      const std::size_t count = std::min({into.size(), step, file.size() - given});
      std::copy_n(file.begin() + std::ptrdiff_t(given), count, into.begin());
      given += count;
      return count;
    };
  }
};

// What one decoding came to, comparable between the two sources.
struct Outcome {
  bool raised = false;
  JpegRefusal refusal = JpegRefusal::None;
  int width = 0, height = 0;
  Bytes pixels;

  bool operator==(const Outcome&) const = default;
};

template <typename Decode> Outcome outcomeOf(Decode decode)
{
  Outcome outcome;
  try {
    const JpegDecoded decoded = decode();
    outcome.refusal = decoded.Refusal;
    outcome.width = decoded.Image.Width;
    outcome.height = decoded.Image.Height;
    outcome.pixels.assign(decoded.Image.Pixels.begin(), decoded.Image.Pixels.end());
  } catch (const EJPEG&) {
    outcome.raised = true;
  }
  return outcome;
}

Outcome fromMemory(const Bytes& file, std::size_t length)
{
  return outcomeOf([&] { return DecodeJpeg({file.data(), length}); });
}

Outcome fromStream(const Bytes& file, std::size_t length, std::size_t step)
{
  const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(length));
  ChunkedSource chunks{cut, step};
  return outcomeOf([&] { return DecodeJpegStream(chunks.Source()); });
}

} // namespace

TEST(JpegDecoder, PutsTheBottomPictureRowFirstWithAlpha255)
{
  constexpr int kWidth = 640, kHeight = 480;
  const JpegDecoded decoded = DecodeJpeg(
      JpegFile(kWidth, kHeight, JpegKind::Colour, TwoBands(kWidth, kHeight, kRed, kBlue)));
  ASSERT_EQ(decoded.Refusal, JpegRefusal::None);
  const DecodedImage& image = decoded.Image;
  EXPECT_EQ(image.Width, kWidth);
  EXPECT_EQ(image.Height, kHeight);
  EXPECT_EQ(image.Format, kFormatRGBA);
  ASSERT_EQ(image.Pixels.size(), std::size_t(kWidth) * kHeight * 4);
  for (int row = 0; row < kHeight; ++row) {
    // Buffer rows below the middle hold the picture's bottom band.
    const Rgba& expected = row < kHeight / 2 ? kBlue : kRed;
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t* pixel = &image.Pixels[(std::size_t(row) * kWidth + std::size_t(x)) * 4];
      ASSERT_TRUE(near(pixel, expected)) << "row " << row << ", x " << x;
      ASSERT_EQ(pixel[3], 255) << "row " << row << ", x " << x;
    }
  }
}

TEST(JpegDecoder, GreyGivesEqualRedGreenAndBlue)
{
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"8 x 8", 8, 8}, {"one row high", 5, 1}, {"odd sizes", 13, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      Bytes samples;
      for (int i = 0; i < c.width * c.height; ++i)
        samples.push_back(std::uint8_t(i * 37 % 256));
      const JpegDecoded decoded = DecodeJpeg(JpegFile(c.width, c.height, JpegKind::Grey, samples));
      ASSERT_EQ(decoded.Refusal, JpegRefusal::None);
      EXPECT_EQ(decoded.Image.Width, c.width);
      EXPECT_EQ(decoded.Image.Height, c.height);
      ASSERT_EQ(decoded.Image.Pixels.size(), std::size_t(c.width * c.height) * 4);
      for (std::size_t i = 0; i < decoded.Image.Pixels.size(); i += 4) {
        const std::uint8_t* pixel = &decoded.Image.Pixels[i];
        ASSERT_EQ(pixel[0], pixel[1]) << "pixel " << i / 4;
        ASSERT_EQ(pixel[0], pixel[2]) << "pixel " << i / 4;
        ASSERT_EQ(pixel[3], 255) << "pixel " << i / 4;
      }
    }();
  }
}

TEST(JpegDecoder, NoBytesIsAnEmptyPicture)
{
  const JpegDecoded decoded = DecodeJpeg({});
  EXPECT_EQ(decoded.Refusal, JpegRefusal::None);
  EXPECT_EQ(decoded.Image.Width, 0);
  EXPECT_EQ(decoded.Image.Height, 0);
  EXPECT_TRUE(decoded.Image.Pixels.empty());
}

TEST(JpegDecoder, RefusesWhatItCannotLoad)
{
  struct Case {
    const char* name;
    Bytes file;
    JpegRefusal refusal;
  };
  const std::string text = "This is a plain text file, not a picture.\n";
  const Case cases[] = {
      {"plain text", Bytes(text.begin(), text.end()), JpegRefusal::NotJpeg},
      {"start of image only", Bytes{0xFF, 0xD8}, JpegRefusal::NotJpeg},
      {"one byte", Bytes{0xFF}, JpegRefusal::NotJpeg},
      {"CMYK", JpegFile(8, 8, JpegKind::Cmyk, Bytes(8 * 8 * 4, 90)), JpegRefusal::ColourSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JpegDecoded decoded = DecodeJpeg(c.file);
    EXPECT_EQ(decoded.Refusal, c.refusal);
    EXPECT_TRUE(decoded.Image.Pixels.empty());
  }
}

// Cut before its first scan header, a file has no header to load. Cut inside
// a baseline file's picture data, it still decodes to full size (libjpeg's
// warnings about the missing data are ignored). Anywhere else libjpeg may load
// the header and then raise; whatever it does, nothing is half-made.
TEST(JpegDecoder, SurvivesBeingCutAtEveryByte)
{
  for (bool progressive : {false, true}) {
    SCOPED_TRACE(progressive ? "progressive" : "baseline");
    const Bytes file = JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, kRed, kBlue),
                                {.progressive = progressive});
    const JpegSegment scan = FindJpegSegment(file, 0xDA);
    ASSERT_GT(scan.size, 0u);
    for (std::size_t length = 1; length < file.size(); ++length) {
      SCOPED_TRACE(length);
      try {
        const JpegDecoded decoded = DecodeJpeg({file.data(), length});
        if (length <= scan.offset) {
          EXPECT_EQ(decoded.Refusal, JpegRefusal::NotJpeg);
        }
        if (!progressive && length >= scan.offset + scan.size) {
          EXPECT_EQ(decoded.Refusal, JpegRefusal::None);
        }
        const std::size_t expectedBytes = decoded.Refusal == JpegRefusal::None ? 16u * 8u * 4u : 0u;
        EXPECT_EQ(decoded.Image.Pixels.size(), expectedBytes);
      } catch (const EJPEG&) {
        EXPECT_GT(length, scan.offset) << "raised before a header could load";
        EXPECT_TRUE(progressive || length < scan.offset + scan.size)
            << "a baseline picture cut in its data raised";
      }
    }
  }
}

TEST(JpegDecoder, RaisesAFatalErrorMetWhileDecoding)
{
  // A second frame header after the picture: the header loads, and libjpeg
  // stops with a fatal error when it reaches it on the way to the end.
  Bytes file = JpegFile(8, 8, JpegKind::Colour, TwoBands(8, 8, kRed, kBlue));
  const JpegSegment frame = FindJpegSegment(file, 0xC0);
  ASSERT_GT(frame.size, 0u);
  const Bytes frameHeader(file.begin() + std::ptrdiff_t(frame.offset),
                          file.begin() + std::ptrdiff_t(frame.offset + frame.size));
  file.insert(file.end() - 2, frameHeader.begin(), frameHeader.end());
  try {
    DecodeJpeg(file);
    FAIL() << "no error was raised";
  } catch (const EJPEG& error) {
    EXPECT_STRNE(error.what(), "");
  }
}

// The picture's sides are checked against the caller's limit as soon as the
// header is read; the stream handed out no data for a refused picture beyond
// its header.
TEST(JpegDecoder, RefusesASideLongerThanTheCallerTakes)
{
  const Bytes grey = JpegFile(8, 1, JpegKind::Grey, Bytes(8, 77));
  struct Case {
    const char* name;
    Bytes file;
    std::uint32_t largestSide;
    JpegRefusal refusal;
  };
  const Case cases[] = {
      {"9 x 3 within 9", JpegFile(9, 3, JpegKind::Grey, Bytes(27, 50)), 9, JpegRefusal::None},
      {"9 x 3 beyond 8", JpegFile(9, 3, JpegKind::Grey, Bytes(27, 50)), 8, JpegRefusal::TooLarge},
      {"3 x 9 beyond 8", JpegFile(3, 9, JpegKind::Grey, Bytes(27, 50)), 8, JpegRefusal::TooLarge},
      // Kept small should the limit fail: the allocator-watching test of large
      // images has the claim of 65500 x 65500.
      {"65500 x 8 claimed, beyond 16384", WithFrameSize(grey, 65500, 8), 16384,
       JpegRefusal::TooLarge},
      {"16385 x 1 claimed, beyond 16384", WithFrameSize(grey, 16385, 1), 16384,
       JpegRefusal::TooLarge},
      {"16384 x 1 claimed, within 16384", WithFrameSize(grey, 16384, 1), 16384, JpegRefusal::None},
      // libjpeg's own limit, still within the buffer's 16-bit sides.
      {"65500 x 1 claimed, no limit", WithFrameSize(grey, 65500, 1), 0xFFFFFFFF, JpegRefusal::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JpegDecoded fromBytes = DecodeJpeg(c.file, c.largestSide);
    ChunkedSource chunks{c.file, 16};
    const JpegDecoded streamed = DecodeJpegStream(chunks.Source(), c.largestSide);
    for (const JpegDecoded* decoded : {&fromBytes, &streamed}) {
      EXPECT_EQ(decoded->Refusal, c.refusal);
      EXPECT_EQ(decoded->Image.Pixels.empty(), c.refusal != JpegRefusal::None);
    }
    if (c.refusal != JpegRefusal::None) {
      const JpegSegment scan = FindJpegSegment(c.file, 0xDA);
      EXPECT_LE(chunks.given, scan.offset + scan.size + 16) << "read on into the picture";
    }
  }
  // Without a limit of its own the caller gets every side the buffer holds:
  // GLU scales a side longer than the driver takes.
  EXPECT_EQ(DecodeJpeg(WithFrameSize(grey, 16385, 1)).Refusal, JpegRefusal::None);
}

// Whether libjpeg warned is told apart from a clean decode, whichever way the
// bytes arrive: callers that compare pixels must know which are libjpeg's
// guesses.
TEST(JpegDecoder, SaysWhetherLibjpegWarned)
{
  const Bytes colour = JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, kRed, kBlue));
  const JpegSegment scan = FindJpegSegment(colour, 0xDA);
  ASSERT_GT(scan.size, 0u);
  // Bytes that are no marker, between the tables and the scan header.
  Bytes stray = colour;
  stray.insert(stray.begin() + std::ptrdiff_t(scan.offset), {0x12, 0x34, 0x56});
  // Picture data of nothing but one bits, stuffed as the format wants (a zero
  // after each 0xFF): no Huffman table has a code of sixteen ones.
  Bytes badCodes = colour;
  for (std::size_t i = scan.offset + scan.size; i + 2 + 1 < badCodes.size(); i += 2) {
    badCodes[i] = 0xFF;
    badCodes[i + 1] = 0x00;
  }
  struct Case {
    const char* name;
    Bytes file;
    bool warned;
  };
  const Case cases[] = {
      {"baseline, whole", colour, false},
      {"progressive, whole",
       JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, kRed, kBlue), {.progressive = true}),
       false},
      {"grey, whole", JpegFile(5, 3, JpegKind::Grey, Bytes(15, 99)), false},
      // libjpeg stops at the end of image marker and never sees them.
      {"bytes after the picture", joined({colour, Bytes(100, 0x00)}), false},
      {"cut in its picture data", Bytes(colour.begin(), colour.end() - 8), true},
      {"stray bytes before a marker", stray, true},
      {"picture data with codes no table has", badCodes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JpegDecoded held = DecodeJpeg(c.file);
    ASSERT_EQ(held.Refusal, JpegRefusal::None);
    EXPECT_EQ(held.Warned, c.warned) << "held in memory";
    for (std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
      ChunkedSource chunks{c.file, step};
      const JpegDecoded streamed = DecodeJpegStream(chunks.Source());
      ASSERT_EQ(streamed.Refusal, JpegRefusal::None);
      EXPECT_EQ(streamed.Warned, c.warned) << "in steps of " << step;
    }
  }
}

// Every way the stream test can go wrong, one line each; empty when none does.
std::string streamMismatches()
{
  const Bytes colour = JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, kRed, kBlue));
  const Bytes progressive =
      JpegFile(16, 8, JpegKind::Colour, TwoBands(16, 8, kRed, kBlue), {.progressive = true});
  const Bytes grey = JpegFile(5, 3, JpegKind::Grey, Bytes(15, 99));
  // An application segment that libjpeg skips unread, holding what would end
  // the picture if any of it were taken for markers.
  Bytes skipped = {0xFF, 0xE1, 0x00, 0xCA};
  for (int i = 0; i < 50; ++i)
    skipped.insert(skipped.end(), {0xFF, 0xD9, 0xFF, 0xDA});
  Bytes withSkip = colour;
  withSkip.insert(withSkip.begin() + 2, skipped.begin(), skipped.end());
  std::string mismatches;
  // libjpeg's source over memory and ours end a cut stream alike.
  for (const Bytes* file : {&colour, &progressive})
    for (std::size_t length = 1; length < file->size(); ++length)
      if (!(fromStream(*file, length, 7) == fromMemory(*file, length)))
        mismatches += (file == &colour ? "baseline" : "progressive") + std::string(" cut at ") +
                      std::to_string(length) + " decodes otherwise\n";

  struct Case {
    const char* name;
    Bytes file;
    std::size_t picture; // where its end of image marker ends
  };
  const Case cases[] = {
      {"baseline colour", colour, colour.size()},
      {"progressive", progressive, progressive.size()},
      {"grey", grey, grey.size()},
      {"a segment skipped across pieces", withSkip, withSkip.size()},
      {"trailing bytes after the picture", joined({colour, Bytes(1 << 20, 0xAA)}), colour.size()},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    const Outcome expected = fromMemory(c.file, c.file.size());
    for (std::size_t step : {std::size_t(1), std::size_t(5), std::size_t(4096)}) {
      const std::string row = std::string(c.name) + ", steps of " + std::to_string(step);
      ChunkedSource chunks{c.file, step};
      const Outcome streamed = outcomeOf([&] { return DecodeJpegStream(chunks.Source()); });
      if (!(streamed == expected))
        mismatches += row + ": decodes otherwise\n";
      // libjpeg asks for no byte after the end of image marker.
      if (chunks.given >= c.picture + step && c.picture > 0)
        mismatches += row + ": read " + std::to_string(chunks.given) + " bytes\n";
    }
  }
  return mismatches;
}

// In a child with a deadline: a source that never ends the data would keep
// libjpeg looking for its next marker for good.
TEST(JpegDecoder, StreamDecodesAsMemoryDoesAndStopsAtThePicturesEnd)
{
  const ChildRun run = RunForked(streamMismatches, 60);
  EXPECT_FALSE(run.TimedOut()) << "a decoding never ended";
  EXPECT_TRUE(run.Exited) << "ended by signal " << run.Signal;
  EXPECT_EQ(run.Output, "");
}
