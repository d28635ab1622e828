#pragma once
// Stored blue, green, red (, alpha) pixels into red, green, blue (, alpha):
// the inner loop of the TGA and BMP readers. Pure. Each routine reads count
// pixels at in and writes count pixels at out, never a byte outside either;
// in and out must not overlap.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NUBIVENT_X86_VECTORS 1
#endif

namespace channel_order_detail {

inline void swapScalar(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                       std::size_t pixelBytes)
{
  for (std::size_t i = 0; i < count; ++i, in += pixelBytes, out += pixelBytes) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    if (pixelBytes == 4)
      out[3] = in[3];
  }
}

#ifdef NUBIVENT_X86_VECTORS
// Eight pixels a step, one byte shuffle within each 128-bit half.
__attribute__((target("avx2"))) inline std::size_t swapWide32(const std::uint8_t* in,
                                                              std::uint8_t* out, std::size_t count)
{
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1,
                                         0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  std::size_t done = 0;
  for (; done + 8 <= count; done += 8) {
    const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done * 4),
                        _mm256_shuffle_epi8(stored, order));
  }
  return done;
}

// Eight pixels (24 bytes) a step: bytes 12 to 23 are moved to the upper half,
// each half is shuffled, and the two halves are packed together again. A step
// loads and stores 32 bytes, so it runs only while 11 pixels (33 bytes) are
// left; the eight bytes it stores past its pixels are the next step's.
__attribute__((target("avx2"))) inline std::size_t swapWide24(const std::uint8_t* in,
                                                              std::uint8_t* out, std::size_t count)
{
  const __m256i spread = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15, 2, 1,
                                         0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  const __m256i pack = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  std::size_t done = 0;
  for (; done + 11 <= count; done += 8) {
    __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + done * 3));
    pixels = _mm256_permutevar8x32_epi32(pixels, spread);
    pixels = _mm256_shuffle_epi8(pixels, order);
    pixels = _mm256_permutevar8x32_epi32(pixels, pack);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done * 3), pixels);
  }
  return done;
}

// Four pixels (12 bytes) a step through one byte shuffle; loads and stores 16
// bytes, so it runs only while 6 pixels (18 bytes) are left.
__attribute__((target("ssse3"))) inline std::size_t
swapShuffled24(const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  std::size_t done = 0;
  for (; done + 6 <= count; done += 4) {
    const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + done * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done * 3), _mm_shuffle_epi8(stored, order));
  }
  return done;
}
#endif

} // namespace channel_order_detail

inline void SwapRedBlue24(const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
  std::size_t done = 0;
#ifdef NUBIVENT_X86_VECTORS
  if (__builtin_cpu_supports("avx2"))
    done = channel_order_detail::swapWide24(in, out, count);
  else if (__builtin_cpu_supports("ssse3"))
    done = channel_order_detail::swapShuffled24(in, out, count);
#endif
  channel_order_detail::swapScalar(in + done * 3, out + done * 3, count - done, 3);
}

inline void SwapRedBlue32(const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
  std::size_t done = 0;
#ifdef NUBIVENT_X86_VECTORS
  if (__builtin_cpu_supports("avx2"))
    done = channel_order_detail::swapWide32(in, out, count);
#endif
  channel_order_detail::swapScalar(in + done * 4, out + done * 4, count - done, 4);
}

#undef NUBIVENT_X86_VECTORS
