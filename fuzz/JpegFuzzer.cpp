// JPEG decoder on arbitrary bytes: libjpeg's fatal errors must come back as
// EJPEG, never as an exit or a jump past our frames, an accepted picture is
// W x H opaque RGBA pixels, and bytes handed out piece by piece come to the
// same outcome as the same bytes held in memory: the same error, refusal and
// size always, and the same pixels wherever libjpeg did not warn. On corrupt
// data libjpeg-turbo's guesses differ between its road over a whole buffer
// and the one over small pieces, and both are its best guess.
#include "fuzz/FuzzCheck.h"
#include "textures/JpegDecoder.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

// libjpeg decodes a stream that ends early as if the rest were grey, so a few
// bytes can claim a picture of gigabytes. Such pictures only measure the
// allocator; the reader's own limit keeps the fuzzer to small ones.
constexpr std::uint32_t kLargestSide = 512;

struct Outcome {
  bool raised = false;
  JpegRefusal refusal = JpegRefusal::None;
  bool warned = false;
  std::uint16_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

template <typename Decode> Outcome outcomeOf(Decode decode)
{
  Outcome outcome;
  try {
    const JpegDecoded decoded = decode();
    const bool accepted = decoded.Refusal == JpegRefusal::None;
    fuzzcheck::RequireImageShape(decoded.Image, accepted);
    outcome.refusal = decoded.Refusal;
    outcome.warned = decoded.Warned;
    outcome.width = decoded.Image.Width;
    outcome.height = decoded.Image.Height;
    outcome.pixels.assign(decoded.Image.Pixels.begin(), decoded.Image.Pixels.end());
  } catch (const EJPEG& error) {
    FUZZ_REQUIRE(error.what()[0] != '\0');
    outcome.raised = true;
  }
  return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::span<const std::uint8_t> bytes(data, size);
  const Outcome held = outcomeOf([&] { return DecodeJpeg(bytes, kLargestSide); });
  if (!held.raised && held.refusal == JpegRefusal::None) {
    FUZZ_REQUIRE(held.width <= kLargestSide && held.height <= kLargestSide);
    FUZZ_REQUIRE((size == 0) == (held.width == 0 && held.height == 0));
    for (std::size_t i = 3; i < held.pixels.size(); i += 4)
      FUZZ_REQUIRE(held.pixels[i] == 255);
  }

  // Pieces of 1 to 64 bytes, so that markers and segments fall across them.
  const std::size_t step = size == 0 ? 1 : std::size_t(data[size - 1] % 64) + 1;
  std::size_t given = 0;
  const JpegByteSource source = [&](std::span<std::uint8_t> into) {
    const std::size_t count = std::min({into.size(), step, size - given});
    std::copy_n(data + given, count, into.data());
    given += count;
    return count;
  };
  const Outcome streamed = outcomeOf([&] { return DecodeJpegStream(source, kLargestSide); });
  FUZZ_REQUIRE(streamed.raised == held.raised);
  FUZZ_REQUIRE(streamed.refusal == held.refusal);
  FUZZ_REQUIRE(streamed.width == held.width && streamed.height == held.height);
  if (!held.warned && !streamed.warned)
    FUZZ_REQUIRE(streamed.pixels == held.pixels);
  return 0;
}
