#pragma once
// What a request from outside the program to end it does (an interrupt from
// its terminal, the system asking it to stop: os/EndRequests.h): the run
// ends as Escape ends it, its report printed and its results and screenshot
// written where they were asked for, and the program then ends with the
// request's status, whichever host runs it.
#include <optional>

class Demo;
class TimedRun;

class RequestedEnd {
public:
  // run is the program's timed run, if it has one.
  RequestedEnd(Demo& ended, TimedRun* timedRun) : demo(ended), run(timedRun) {}

  // A request has come, with the status the program is to end with; on the
  // host's thread. Later ones change nothing.
  void Requested(int status);
  // The program's status once the run has finished: the request's, unless
  // the run failed on its own.
  int Status(int finished) const;

private:
  Demo& demo;
  TimedRun* run;
  std::optional<int> status;
};
