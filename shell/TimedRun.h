#pragma once
// A run the command line gave a length, a screenshot or a report: it counts
// the frames the form presents, ends the run as Escape does, saves the
// image area and reports the frame times. A run with a length draws on
// while its window is hidden (minimised, on another workspace, covered, the
// screen blanked or locked), so it ends on time either way.
#include "app/CommandLine.h"

#include <QObject>
#include <QTimer>

#include <string>
#include <vector>

class TGLForm;

class TimedRun : public QObject {
public:
  // A window that no frame was drawn in for this long, or for the run's
  // length when that is longer, ends the run without one.
  static constexpr int kLongestWaitForWindowMs = 10000;

  TimedRun(TGLForm& form, const RunOptions& options,
           int longestWaitForWindowMs = kLongestWaitForWindowMs);

  // Once the event loop has ended: prints the report and writes the files
  // asked for; returns the program's status.
  int Finish(int loopStatus);
  // What went wrong in the run, one line each, or empty.
  const QString& Failure() const { return failure; }

private:
  void framePresented();
  void end();
  void windowNeverShown();

  TGLForm& form;
  RunOptions options;
  long long presented = 0;
  std::vector<double> frameTimes; // every frame but the first, which takes in start-up
  double runSeconds = 0;          // the frame timer's time since the first frame
  bool ending = false;
  bool shotTaken = false;
  QTimer waitForWindow;
  QString failure;
  std::string renderer;
  std::string glVersion;
};
