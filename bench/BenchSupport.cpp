/*
 * Reads clocks and memory figures, parses arguments, runs child programs and reads or compares
 * images for the benchmarks. Data passes between processes as text: a child prints "key value"
 * lines, RunChild captures its standard output through a pipe and splits them, and
 * ChildReport::Number turns a value back into a number. Images travel as PPM files instead, so
 * WritePpm's header has to stay in the form ReadPpm accepts. Most failures surface as exceptions,
 * which RunReportingErrors turns into a message and status 1, while the memory readings fall back
 * to 0.
 */
#include "bench/BenchSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::int64_t MonotonicNanoseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds are widened to 64 bits before the multiplication, so the product cannot overflow a
  // narrower type.
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t StatusKilobytes(const std::string& field)
{
  std::ifstream status("/proc/self/status");
  // The colon makes the whole field name match, not just its beginning.
  const std::string prefix = field + ":";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0)
      return std::strtoll(line.c_str() + prefix.size(), nullptr, 10);
  }
  return 0;
}

std::int64_t ResidentKilobytes()
{
  return StatusKilobytes("VmRSS");
}

std::int64_t HeapFootprintKilobytes()
{
  const struct mallinfo2 heap = mallinfo2();
  // arena counts the bytes obtained outside mmap and hblkhd those in mapped blocks, so the sum
  // counts nothing twice.
  return std::int64_t((heap.arena + heap.hblkhd) / 1024);
}

std::int64_t HeapInUseKilobytes()
{
  const struct mallinfo2 heap = mallinfo2();
  // uordblks leaves mapped blocks out, hence the addition.
  return std::int64_t((heap.uordblks + heap.hblkhd) / 1024);
}

void PrintMemoryMark(std::uint64_t frames)
{
  // The trailing blank separates key from value, as RunChild expects: for 100 frames the first
  // line reads "rss_kb_after_100 " and then the figure.
  const std::string after = "_after_" + std::to_string(frames) + ' ';
  std::cout << "rss_kb" << after << ResidentKilobytes() << "\nrss_anon_kb" << after
            << StatusKilobytes("RssAnon") << "\nrss_file_kb" << after << StatusKilobytes("RssFile")
            << "\nheap_kb" << after << HeapInUseKilobytes() << "\nheap_footprint_kb" << after
            << HeapFootprintKilobytes() << std::endl;
}

// An empty list gives no counts and a trailing comma adds none, but an empty entry between two
// commas makes stoull throw.
std::vector<std::uint64_t> ReadCounts(const std::string& list)
{
  std::vector<std::uint64_t> counts;
  for (std::size_t at = 0; at < list.size();) {
    // Without a further comma find returns npos, which min cuts to the list's size. For "300,100"
    // the first comma is at 3, the next entry starts at 4 and ends at 7, and at becomes 8, which
    // ends the loop.
    const std::size_t comma = std::min(list.find(',', at), list.size());
    counts.push_back(std::stoull(list.substr(at, comma - at)));
    at = comma + 1;
  }
  std::sort(counts.begin(), counts.end());
  return counts;
}

// Words that neither start with "--" nor follow a name are skipped, and a repeated name keeps its
// last value.
Arguments::Arguments(int argc, char* argv[])
{
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--", 0) != 0)
      continue;
    const std::string name = word.substr(2);
    // Only a second "--" marks a name, so "--x -5" stores "-5" under x. A name followed by another
    // name, or by nothing, is stored with empty text, and ++i keeps a consumed value from being
    // looked at again.
    if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
      values[name] = argv[++i];
    else
      values[name] = "";
  }
}

// A name given without a value yields empty text, not the fallback.
std::string Arguments::Text(const std::string& name, const std::string& fallback) const
{
  const auto found = values.find(name);
  return found == values.end() ? fallback : found->second;
}

double Arguments::Number(const std::string& name, double fallback) const
{
  const auto found = values.find(name);
  if (found == values.end())
    return fallback;
  char* end = nullptr;
  const double value = std::strtod(found->second.c_str(), &end);
  // The whole text must be a number: "2s" leaves end at the s, and a bare switch leaves it at the
  // start, so both throw.
  if (end == found->second.c_str() || *end != '\0')
    throw std::invalid_argument("--" + name + " wants a number, not \"" + found->second + "\"");
  return value;
}

// True also for a name that carries a value, so one option can be both tested here and read
// through Text.
bool Arguments::Flag(const std::string& name) const
{
  return values.count(name) != 0;
}

RgbImage RgbImage::Rows(int top, int height) const
{
  return Part(0, top, Width, height);
}

RgbImage RgbImage::Part(int x, int y, int width, int height) const
{
  // Checked before copying, because the memcpy below does no bounds checking.
  if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > Width || y + height > Height)
    throw std::out_of_range("a part outside the image");
  RgbImage part;
  part.Width = width;
  part.Height = height;
  part.Rgb.resize(std::size_t(width) * std::size_t(height) * 3);
  // Rows are copied singly since the source stride is the full Width. For Part(1, 1, 2, 2) of an
  // image 4 wide, 6 bytes are taken from offset 15, then 6 from offset 27.
  for (int row = 0; row < height; ++row)
    std::memcpy(&part.Rgb[std::size_t(row) * std::size_t(width) * 3],
                &Rgb[(std::size_t(y + row) * std::size_t(Width) + std::size_t(x)) * 3],
                std::size_t(width) * 3);
  return part;
}

RgbImage ReadPpm(const std::string& fileName)
{
  std::ifstream file(fileName, std::ios::binary);
  std::string magic;
  int maximum = 0;
  RgbImage image;
  file >> magic >> image.Width >> image.Height >> maximum;
  // Exactly one whitespace byte ends the header. Skipping more could swallow pixel bytes that
  // happen to look like blanks.
  file.get();
  if (!file || magic != "P6" || maximum != 255 || image.Width <= 0 || image.Height <= 0)
    throw std::runtime_error(fileName + " is not a binary 8-bit PPM");
  image.Rgb.resize(std::size_t(image.Width) * std::size_t(image.Height) * 3);
  file.read(reinterpret_cast<char*>(image.Rgb.data()), std::streamsize(image.Rgb.size()));
  // A short read sets the fail state; bytes beyond the expected size are ignored.
  if (!file)
    throw std::runtime_error(fileName + " ends early");
  return image;
}

void WritePpm(const std::string& fileName, const RgbImage& image)
{
  std::ofstream file(fileName, std::ios::binary);
  file << "P6\n" << image.Width << ' ' << image.Height << "\n255\n";
  file.write(reinterpret_cast<const char*>(image.Rgb.data()), std::streamsize(image.Rgb.size()));
  if (!file)
    throw std::runtime_error("cannot write " + fileName);
}

double ChildReport::Number(const std::string& key) const
{
  const auto found = Values.find(key);
  // A missing key throws with the child's full output, so the cause can be seen in the message.
  if (found == Values.end())
    throw std::runtime_error("the child reported no \"" + key + "\"; its output was:\n" + Output);
  return std::strtod(found->second.c_str(), nullptr);
}

ChildReport RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnvironment)
{
  // Our entries whose names reappear in extraEnvironment are dropped first, so the child sees one
  // value for such a name instead of two competing ones.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(
        extraEnvironment.begin(), extraEnvironment.end(),
        [&](const std::string& extra) { return extra.substr(0, extra.find('=')) == name; });
    if (!replaced)
      environment.push_back(text);
  }
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());

  // The pointers refer to strings owned by argv and environment, so neither may change until the
  // spawn is done. Both arrays need a closing null.
  std::vector<char*> argPointers;
  for (const std::string& arg : argv)
    argPointers.push_back(const_cast<char*>(arg.c_str()));
  argPointers.push_back(nullptr);
  std::vector<char*> envPointers;
  for (const std::string& entry : environment)
    envPointers.push_back(const_cast<char*>(entry.c_str()));
  envPointers.push_back(nullptr);

  int channel[2];
  if (pipe(channel) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child writes its standard output into the pipe and then drops both original descriptors.
  // Standard error is not redirected.
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, channel[0]);
  posix_spawn_file_actions_addclose(&actions, channel[1]);

  ChildReport report;
  pid_t child = 0;
  report.SpawnedAt = MonotonicNanoseconds();
  const int spawned = posix_spawn(&child, argPointers[0], &actions, nullptr, argPointers.data(),
                                  envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end must go before reading, or read would never report the end of the
  // output.
  close(channel[1]);
  // posix_spawn returns its error code directly, so that value is used and not errno.
  if (spawned != 0) {
    close(channel[0]);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
  }

  char buffer[4096];
  // Output is drained before waitpid: a child blocked on a full pipe could not exit while we
  // waited for it. A read interrupted by a signal is retried.
  for (;;) {
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got > 0)
      report.Output.append(buffer, std::size_t(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  close(channel[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal is reported as in a shell, for example 137 for signal 9.
  report.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::istringstream lines(report.Output);
  std::string line;
  while (std::getline(lines, line)) {
    // The split is at the first blank, so a value may contain blanks; a repeated key keeps its
    // last value, and lines without a blank remain only in Output.
    const auto blank = line.find(' ');
    if (blank != std::string::npos)
      report.Values[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return report;
}

std::string ExecutableDirectory()
{
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0)
    return ".";
  // readlink adds no terminating null, so the length it returned bounds the text.
  std::string text(path.data(), std::size_t(length));
  return text.substr(0, text.rfind('/'));
}

double Median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // Sorted 1, 2, 3, 4 has middle 2 and gives (2 + 3) / 2 = 2.5.
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Fixed(double value, int decimals)
{
  char text[64];
  // snprintf cuts longer text to 63 characters.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void PrintTableRow(const std::string& figure, const std::string& ours, const std::string& reference,
                   double ratio, Goal goal, double target)
{
  std::string targetText = "(reported)";
  std::string verdict = "";
  if (goal != Goal::Report) {
    // The unrounded ratio decides: 0.9698 against at least 0.97 is MISSED although the row prints
    // 0.970.
    const bool met = goal == Goal::AtLeast ? ratio >= target : ratio <= target;
    targetText = std::string(goal == Goal::AtLeast ? ">= " : "<= ") + Fixed(target, 2);
    verdict = met ? "met" : "MISSED";
  }
  std::cout << "table|" << figure << '|' << ours << '|' << reference << '|' << Fixed(ratio, 3)
            << '|' << targetText << '|' << verdict << std::endl;
}

int RunReportingErrors(const char* program, int argc, char* argv[],
                       int (*run)(const Arguments& arguments))
{
  try {
    // Arguments is built inside the try block, so exceptions from parsing are reported too.
    return run(Arguments(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << program << ": " << error.what() << '\n';
    return 1;
  }
}

std::pair<int, long> CompareImages(const RgbImage& a, const RgbImage& b)
{
  if (a.Width != b.Width || a.Height != b.Height)
    throw std::runtime_error("images of different sizes compared");
  int largest = 0;
  long differing = 0;
  // Steps by whole pixels, so one that differs in several channels counts once: (10, 20, 30)
  // against (12, 20, 25) gives largest 5 and one differing pixel.
  for (std::size_t pixel = 0; pixel < a.Rgb.size(); pixel += 3) {
    bool differs = false;
    for (std::size_t c = 0; c < 3; ++c) {
      const int difference = std::abs(int(a.Rgb[pixel + c]) - int(b.Rgb[pixel + c]));
      largest = std::max(largest, difference);
      differs = differs || difference != 0;
    }
    differing += differs ? 1 : 0;
  }
  return {largest, differing};
}
