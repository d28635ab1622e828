#pragma once
// Runs the registered Google Benchmark cases with their console output and
// keeps each case's repetitions, so that a program can print how two cases
// measured in the same run compare.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RecordedRuns : public benchmark::ConsoleReporter {
public:
  // Runs every case with the given arguments; repetitions are interleaved at
  // random unless the arguments say otherwise.
  static RecordedRuns Measure(int argc, char* argv[]);

  // Plain text, so that the output reads the same in a file or a pipe.
  RecordedRuns() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override;

  // Seconds of one iteration of the case in its fastest repetition: other
  // work on the machine can only make a repetition slower, so the fastest is
  // the least disturbed. Throws when the case did not run.
  double Seconds(const std::string& name) const;
  bool Has(const std::string& name) const { return seconds.count(name) != 0; }

private:
  std::map<std::string, std::vector<double>> seconds;
};
