#include "textures/ChannelOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 40;

std::vector<std::uint8_t> storedPixels(std::size_t count, std::size_t pixelBytes)
{
  std::vector<std::uint8_t> bytes(count * pixelBytes);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = std::uint8_t(state >> 24);
  }
  return bytes;
}

// Pixels 0 to count - 1 of out must be those of in with bytes 0 and 2
// exchanged.
::testing::AssertionResult swapped(const std::uint8_t* out, const std::uint8_t* in,
                                   std::size_t count, std::size_t pixelBytes)
{
  for (std::size_t i = 0; i < count * pixelBytes; i += pixelBytes) {
    for (std::size_t c = 0; c < pixelBytes; ++c) {
      const std::size_t from = c == 0 ? 2 : c == 2 ? 0 : c;
      if (out[i + c] != in[i + from])
        return ::testing::AssertionFailure() << "byte " << c << " of pixel " << i / pixelBytes;
    }
  }
  return ::testing::AssertionSuccess();
}

// A routine under test: it converts the first pixels it returns and may write
// only inside the count pixels. It takes step pixels at a time, and a step
// needs reach pixels before it (a vector step loads and stores more than it
// converts); it must take every step it can, so fewer than reach pixels are
// left. The public routines convert everything: step and reach 1.
struct Routine {
  const char* name;
  std::size_t pixelBytes;
  bool available;
  std::size_t step, reach;
  std::size_t (*run)(const std::uint8_t*, std::uint8_t*, std::size_t);
};

std::vector<Routine> routines()
{
  std::vector<Routine> list = {
      {"SwapRedBlue24", 3, true, 1, 1,
       [](const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
         SwapRedBlue24(in, out, count);
         return count;
       }},
      {"SwapRedBlue32", 4, true, 1, 1,
       [](const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
         SwapRedBlue32(in, out, count);
         return count;
       }},
  };
#if defined(__x86_64__) || defined(__i386__)
  // Each vector path on its own, so that a machine with AVX2 checks the SSSE3
  // path too.
  const bool avx2 = __builtin_cpu_supports("avx2");
  list.push_back({"swapWide24", 3, avx2, 8, 11, channel_order_detail::swapWide24});
  list.push_back({"swapWide32", 4, avx2, 8, 8, channel_order_detail::swapWide32});
  list.push_back({"swapShuffled24", 3, bool(__builtin_cpu_supports("ssse3")), 4, 6,
                  channel_order_detail::swapShuffled24});
#endif
  return list;
}

} // namespace

// Every count around the vector step sizes, with guard bytes on both sides of
// the output: nothing may be written outside the count pixels.
TEST(ChannelOrder, SwapsRedAndBlueAndWritesOnlyInsideTheRow)
{
  for (const Routine& routine : routines()) {
    if (!routine.available)
      continue;
    for (std::size_t count = 0; count <= 70; ++count) {
      SCOPED_TRACE(std::string(routine.name) + ", " + std::to_string(count) + " pixels");
      const std::vector<std::uint8_t> in = storedPixels(count, routine.pixelBytes);
      std::vector<std::uint8_t> out(kGuardBytes + in.size() + kGuardBytes, kGuard);
      std::uint8_t* target = out.data() + kGuardBytes;
      const std::size_t done = routine.run(in.data(), target, count);
      ASSERT_LE(done, count);
      EXPECT_EQ(done % routine.step, 0u) << "converted part of a step";
      EXPECT_LT(count - done, routine.reach) << "stopped with a whole step left";
      EXPECT_TRUE(swapped(target, in.data(), done, routine.pixelBytes));
      for (std::size_t i = 0; i < kGuardBytes; ++i) {
        ASSERT_EQ(out[i], kGuard) << "written before the output";
        ASSERT_EQ(out[kGuardBytes + in.size() + i], kGuard) << "written past the output";
      }
    }
  }
}
