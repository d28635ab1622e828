// The eight noise octaves' bytes against the plainest fill of the same
// 524,288 generator draws, and, apart from that, the mipmap chains the
// driver is handed for them.
#include <epoxy/gl.h>

#include "bench/BenchSupport.h"
#include "tests/gl/EglContext.h"
#include "bench/RecordedRuns.h"
#include "clouds/NoiseTextures.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <iostream>
#include <vector>

namespace {

// Texels of one octave: the eight octaves' 524,288 draws come to 65,536 each, a 256 by 256 square.
constexpr std::size_t kTexels = std::size_t(kNoiseSize) * kNoiseSize;
// Has to equal the multiplier behind NoiseRandom; main compares the first 1000 draws and stops the
// program if they part.
constexpr std::uint32_t kMultiplier = 134775813;

// The floor: the same generator written out in place, each draw stored once
// into all four bytes of its texel, octave after octave, and nothing else.
void plainFill(std::vector<std::uint8_t>& buffer)
{
  // Set once, outside the octave loop, so that the octaves continue one sequence instead of
  // repeating the same draws.
  std::uint32_t seed = 0;
  for (int octave = 0; octave < kOctaves; ++octave) {
    for (std::size_t texel = 0; texel < kTexels; ++texel) {
      // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From 0 the states
      // run 1, then 134775814, whose top bytes are 0 and 8.
      seed = seed * kMultiplier + 1;
      const std::uint32_t value = seed >> 24;
      // The product repeats the byte in all four places, 8 becoming 0x08080808, so the machine's
      // byte order makes no difference.
      const std::uint32_t word = value * 0x01010101u;
      // Each octave overwrites the one before it, so the buffer needs room for kTexels * 4 bytes
      // and no more.
      std::memcpy(buffer.data() + texel * 4, &word, 4);
    }
  }
}

void BM_NoiseOctaves(benchmark::State& state)
{
  // Allocated before the loop, so that only the filling is timed.
  std::vector<std::uint8_t> buffer(kNoiseBytes);
  for (auto _ : state) {
    std::uint32_t seed = 0;
    for (int octave = 0; octave < kOctaves; ++octave)
      FillNoiseOctave(seed, buffer, octave);
    // These two calls make the compiler treat the bytes as read, or it could drop the fill as
    // unused work.
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NoiseOctaves)->Unit(benchmark::kMillisecond);

void BM_PlainFill(benchmark::State& state)
{
  std::vector<std::uint8_t> buffer(kNoiseBytes);
  for (auto _ : state) {
    plainFill(buffer);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);

// The octaves' bytes, made once for the upload cases.
const std::array<std::vector<std::uint8_t>, kOctaves>& octaveBytes()
{
  // The lambda runs on the first call only; later calls return a reference to the same arrays.
  static const auto bytes = [] {
    std::array<std::vector<std::uint8_t>, kOctaves> octaves;
    std::uint32_t seed = 0;
    for (int octave = 0; octave < kOctaves; ++octave)
      octaves[std::size_t(octave)] = GenerateNoiseOctave(seed, octave);
    return octaves;
  }();
  return bytes;
}

void noiseMipmaps(benchmark::State& state, const EglContext& context)
{
  // A skipped run counts as failed, so RecordedRuns stores no time for it and printComparison
  // leaves its lines out.
  if (!context.Valid()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  NoiseTextureSet textures;
  for (auto _ : state) {
    for (int octave = 0; octave < kOctaves; ++octave)
      UploadNoiseTexture(textures[std::size_t(octave)], octaveBytes()[std::size_t(octave)].data(),
                         kNoiseSize, kNoiseSize);
    // Waits until the driver has carried out the uploads; without it the time could cover little
    // more than queueing them.
    glFinish();
  }
}

// The base level alone, to show what the chain below it costs.
void noiseBaseLevel(benchmark::State& state, const EglContext& context)
{
  if (!context.Valid()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  std::array<GLuint, kOctaves> textures{};
  // The names are made once; each iteration then specifies level 0 of the same eight textures
  // anew.
  glGenTextures(kOctaves, textures.data());
  for (auto _ : state) {
    for (int octave = 0; octave < kOctaves; ++octave) {
      glBindTexture(GL_TEXTURE_2D, textures[std::size_t(octave)]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kNoiseSize, kNoiseSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   octaveBytes()[std::size_t(octave)].data());
    }
    glFinish();
  }
  glDeleteTextures(kOctaves, textures.data());
}

void printComparison(const RecordedRuns& runs, const char* what, const char* ours,
                     const char* reference, Goal goal, double target, const std::string& figure)
{
  // A case may be missing because it was skipped or filtered out on the command line. Seconds
  // would throw for it, so this test comes first.
  if (!runs.Has(ours) || !runs.Has(reference))
    return;
  const double oursMs = runs.Seconds(ours) * 1e3, referenceMs = runs.Seconds(reference) * 1e3;
  // Below 1 means ours is faster: 3 ms against 2 ms gives 1.5, which meets a target of 2.
  const double ratio = oursMs / referenceMs;
  std::cout << what << ": " << Fixed(oursMs, 2) << " vs " << Fixed(referenceMs, 2) << " ms";
  if (goal != Goal::Report)
    std::cout << ", target <= " << Fixed(target, 2);
  std::cout << ", ratio " << Fixed(ratio, 3) << std::endl;
  PrintTableRow(figure, Fixed(oursMs, 2) + " ms", Fixed(referenceMs, 2) + " ms", ratio, goal,
                target);
}

} // namespace

// Checks the generator, registers the two cases that need the context, and only then measures,
// since Measure runs just what is registered by that time.
int main(int argc, char* argv[])
{
  // The floor must draw the very numbers the system draws.
  std::uint32_t seed = 0, plainSeed = 0;
  for (int draw = 0; draw < 1000; ++draw) {
    plainSeed = plainSeed * kMultiplier + 1;
    // A range of 256 corresponds to the top eight bits of the state, so the first two draws must
    // be 0 and 8.
    if (NoiseRandom(seed, 256) != plainSeed >> 24) {
      std::cerr << "bench_noise: the plain fill does not follow the generator\n";
      return 1;
    }
  }
  // The registered lambdas hold this by reference and run inside Measure, so it has to live in
  // main until the measuring is over.
  const EglContext context;
  if (!context.Valid())
    std::cerr << "bench_noise: no OpenGL context (" << context.Failure()
              << "); the mipmap cases are skipped\n";
  benchmark::RegisterBenchmark("BM_NoiseMipmaps", [&](benchmark::State& state) {
    noiseMipmaps(state, context);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_NoiseBaseLevel", [&](benchmark::State& state) {
    noiseBaseLevel(state, context);
  })->Unit(benchmark::kMillisecond);

  const RecordedRuns runs = RecordedRuns::Measure(argc, argv);
  printComparison(runs, "noise: eight octaves' bytes vs a plain fill of 524,288 draws",
                  "BM_NoiseOctaves", "BM_PlainFill", Goal::AtMost, 2.0,
                  "noise octaves, vs plain fill of 524,288 draws");
  printComparison(runs, "noise mipmaps: gluBuild2DMipmaps of the eight octaves vs a plain fill",
                  "BM_NoiseMipmaps", "BM_PlainFill", Goal::Report, 0,
                  "noise mipmap chains (8 x gluBuild2DMipmaps), vs plain fill");
  printComparison(runs, "noise mipmaps: whole chains vs base levels only", "BM_NoiseMipmaps",
                  "BM_NoiseBaseLevel", Goal::Report, 0, "noise mipmap chains, vs base levels only");
  return 0;
}
