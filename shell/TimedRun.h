#pragma once
// A run the command line gave a length, a screenshot or a report: it counts
// the frames the form presents, ends the run as Escape does, saves the
// image area and reports the frame times.
#include "shell/CommandLine.h"

#include <QElapsedTimer>
#include <QObject>

#include <vector>

class TGLForm;

class TimedRun : public QObject {
public:
  TimedRun(TGLForm& form, const RunOptions& options);

  // Once the event loop has ended: prints the report and writes the files
  // asked for; returns the program's status.
  int Finish(int loopStatus);

private:
  void framePresented();
  void end();

  TGLForm& form;
  RunOptions options;
  long long presented = 0;
  std::vector<double> frameTimes; // every frame but the first, which takes in start-up
  QElapsedTimer sinceFirstFrame;
  bool ending = false;
  bool shotTaken = false;
  QString failure;
  std::string renderer;
  std::string glVersion;
};
