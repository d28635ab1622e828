#pragma once
// The program's command line, read before any window or GL work, so that
// --help and a bad option need no display. Qt's own options (-platform,
// -geometry, -display and the like) are let through for the toolkit.
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

struct RunOptions {
  std::optional<QSize> Size; // the client area, logical pixels
  bool FullScreen = false;
  int SwapInterval = 0; // vertical blanks between presentations
  std::optional<long long> Frames;
  std::optional<double> Seconds;
  bool Benchmark = false; // the report printed when the run ends
  QString Results;        // the report as JSON, or empty
  QString Screenshot;     // a PNG of the image area, or empty
  QString Platform;       // the toolkit's -platform, or empty

  bool Timed() const { return Frames || Seconds; }
  // A run that ends by itself; it draws on while its window is hidden.
  bool HasLength() const { return Timed() || !Screenshot.isEmpty(); }
  bool Measured() const { return Benchmark || !Results.isEmpty(); }
};

struct CommandLine {
  // Set when the program is to end at once: with this status, after the
  // texts (help or version on standard output, an error on standard error).
  std::optional<int> ExitStatus;
  QString Output;
  QString Error;
  RunOptions Options;
};

constexpr int kUsageStatus = 2;

// arguments as the program got them, the program's name first. The files
// to be written are checked here too, before any window: their folder must
// exist and let them be written.
CommandLine ReadCommandLine(const QStringList& arguments);
