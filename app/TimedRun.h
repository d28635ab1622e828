#pragma once
// A run the command line gave a length, a screenshot or a report: it counts
// the frames the demo presents, ends the run as Escape does, saves the image
// area and reports the frame times, whichever host runs the demo. A run with
// a length draws on while its window is hidden (minimised, on another
// workspace, covered, the screen blanked or locked), so it ends on time
// either way.
#include "app/CommandLine.h"

#include <memory>
#include <string>
#include <vector>

class Demo;

class TimedRun {
public:
  // A window that no frame was drawn in for this long, or for the run's
  // length when that is longer, ends the run without one.
  static constexpr int kLongestWaitForWindowMs = 10000;

  // Made before the host shows its window; from then on it hears of every
  // frame the demo presents.
  TimedRun(Demo& demo, const RunOptions& options,
           int longestWaitForWindowMs = kLongestWaitForWindowMs);
  ~TimedRun();
  TimedRun(const TimedRun&) = delete;
  TimedRun& operator=(const TimedRun&) = delete;

  // Ends the run now, as its length would have: a screenshot asked for is
  // taken of the next frame, and the run then ends as Escape does. A run
  // that has drawn no frame yet ends at once, without a screenshot.
  void EndNow();
  // Once the message loop has ended: prints the report and writes the files
  // asked for; returns the program's status.
  int Finish(int loopStatus);
  // What went wrong in the run, one line each, or empty.
  const std::string& Failure() const { return failure; }

private:
  void framePresented();
  void end();
  void windowNeverShown();

  Demo& demo;
  RunOptions options;
  int waitForWindowMs = 0;
  long long presented = 0;
  std::vector<double> frameTimes; // every frame but the first, which takes in start-up
  double runSeconds = 0;          // the frame timer's time since the first frame
  bool ending = false;
  bool ended = false;
  bool shotTaken = false;
  std::string failure;
  std::string notice; // said, but the run did not fail
  std::string renderer;
  std::string glVersion;
  // Held while the run lives; the host's timer finds it gone afterwards.
  std::shared_ptr<TimedRun*> alive;
};
