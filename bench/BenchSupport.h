#pragma once
// Helpers shared by the benchmark programs: clocks, resident size, command
// arguments, child processes and the lines the summary table is built from.
// No toolkit and no GL here, so the bare loops can use it too.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process, so a time
// taken in a parent can be compared with one a child reports.
std::int64_t MonotonicNanoseconds();

// VmRSS of this process in kilobytes, 0 when it cannot be read.
std::int64_t ResidentKilobytes();

// One "Name: N kB" field of /proc/self/status ("RssAnon", "RssFile" ...), 0
// when it cannot be read.
std::int64_t StatusKilobytes(const std::string& field);

// What glibc's heap has taken from the kernel in all its arenas, mapped
// blocks included, in kilobytes: what it holds, free space and pad too.
std::int64_t HeapFootprintKilobytes();

// What the program holds of glibc's heap in all its arenas, in kilobytes:
// the blocks in use, mapped ones included, without the free space kept.
std::int64_t HeapInUseKilobytes();

// The memory readings at a mark of a long run, as "key value" lines:
// rss_kb_after_N, and beside it rss_anon_kb_after_N, rss_file_kb_after_N,
// heap_kb_after_N (in use) and heap_footprint_kb_after_N.
void PrintMemoryMark(std::uint64_t frames);

// "A,B,C" as counts, in increasing order.
std::vector<std::uint64_t> ReadCounts(const std::string& list);

// "--name value" pairs and bare "--flag" switches.
class Arguments {
public:
  Arguments(int argc, char* argv[]);
  std::string Text(const std::string& name, const std::string& fallback) const;
  double Number(const std::string& name, double fallback) const;
  bool Flag(const std::string& name) const;

private:
  std::map<std::string, std::string> values;
};

// A program's main: runs it with its arguments; an exception is printed to
// standard error after the program's name and ends it with status 1.
int RunReportingErrors(const char* program, int argc, char* argv[],
                       int (*run)(const Arguments& arguments));

// The "key value" lines a child prints on its standard output.
struct ChildReport {
  int ExitStatus = -1;
  std::int64_t SpawnedAt = 0; // MonotonicNanoseconds just before the spawn
  std::map<std::string, std::string> Values;
  std::string Output;

  bool Has(const std::string& key) const { return Values.count(key) != 0; }
  double Number(const std::string& key) const;
};

// Runs the program with the arguments (argv[0] is the program's path) and the
// extra environment entries ("NAME=value") on top of ours, and waits for it.
ChildReport RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnvironment = {});

// The directory of this executable.
std::string ExecutableDirectory();

// Middle value (mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> values);

// Which way a figure should go against its reference.
enum class Goal { AtLeast, AtMost, Report };

// One row of the summary: printed as a line starting with "table|" that
// scripts/bench.sh gathers, fields separated by '|'.
void PrintTableRow(const std::string& figure, const std::string& ours, const std::string& reference,
                   double ratio, Goal goal, double target);

// An 8-bit RGB image, top row first, as the image check passes them between
// the loops and the driver in binary PPM files.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Rgb;

  int width() const { return Width; }
  int height() const { return Height; }
  // 0xRRGGBB, as tests/fixtures/FindPart.h reads a pixel.
  unsigned rgb(int x, int y) const
  {
    const unsigned char* pixel = &Rgb[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * 3];
    return unsigned(pixel[0]) << 16 | unsigned(pixel[1]) << 8 | pixel[2];
  }
  // The rows from top on, height of them.
  RgbImage Rows(int top, int height) const;
  // The part at (x, y) of the size given.
  RgbImage Part(int x, int y, int width, int height) const;
};

// Largest difference of one channel between two images of one size, and how
// many pixels differ at all.
std::pair<int, long> CompareImages(const RgbImage& a, const RgbImage& b);

RgbImage ReadPpm(const std::string& fileName);
void WritePpm(const std::string& fileName, const RgbImage& image);

// A number with the given count of decimals.
std::string Fixed(double value, int decimals);
