/*
 * Runs the registered benchmarks with this class as their reporter: the library passes finished
 * runs to ReportRuns, which files their times by case name for Seconds to search.
 */
#include "bench/RecordedRuns.h"

#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <stdexcept>

RecordedRuns RecordedRuns::Measure(int argc, char* argv[])
{
  std::vector<char*> arguments(argv, argv + argc);
  bool repetitionsGiven = false;
  for (char* argument : arguments)
    repetitionsGiven =
        repetitionsGiven || std::strncmp(argument, "--benchmark_repetitions", 23) == 0;
  // Named strings, because Initialize takes writable char pointers that must stay valid during the
  // call.
  std::string repetitions = "--benchmark_repetitions=10";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string plain = "--benchmark_color=false";
  if (!repetitionsGiven) {
    arguments.push_back(repetitions.data());
    arguments.push_back(interleave.data());
    arguments.push_back(plain.data());
  }
  int count = int(arguments.size());
  // Added after counting, so the list ends in a null as main's does.
  arguments.push_back(nullptr);
  benchmark::Initialize(&count, arguments.data());
  RecordedRuns reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter;
}

void RecordedRuns::ReportRuns(const std::vector<Run>& runs)
{
  for (const Run& run : runs) {
    // Leaves out failed runs and aggregates such as means; 2 seconds over 100 iterations is stored
    // as 0.02.
    if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
      seconds[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                    double(run.iterations));
  }
  ConsoleReporter::ReportRuns(runs);
}

double RecordedRuns::Seconds(const std::string& name) const
{
  const auto found = seconds.find(name);
  if (found == seconds.end())
    throw std::runtime_error("the case " + name + " did not run");
  // A name enters the map together with its first time, so the list is not empty.
  return *std::min_element(found->second.begin(), found->second.end());
}
