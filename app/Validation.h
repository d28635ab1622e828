#pragma once
// nubivent --validate: whether this driver draws the clouds right. The
// frozen-clock frame of each model, at the start settings and the default
// client size, against the reference images installed with the program, each
// within what drivers that draw right differ by. Whichever host runs the
// demo, it draws in that host's own window and context.
#include "app/OptionValues.h"
#include "frame/FrameImage.h"
#include "frame/ImageDifference.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class Demo;

// Measured between Mesa's llvmpipe, softpipe and zink (over lavapipe) on
// these frames: softpipe rounds a fifth of the pixels one level apart from
// llvmpipe, and beyond two levels the drivers differ at no more than 0.18 %
// of the pixels (the text's glyph edges, a few cloud edges). Half a per cent
// leaves room for llvmpipe on other processors; a program or a driver that
// draws the clouds wrongly is far beyond it.
constexpr DriverTolerance kDriverTolerance{2, 0.005};

// The models in the order "+" steps through them, as the references name them.
constexpr std::array<const char*, 3> kReferenceModels = {"sky", "quad", "torus"};
// The client size --validate draws at.
constexpr ClientSize kValidationClient{800, 680};

// The file of a model's frozen-clock frame for a client size, relative to
// the folder it lies in: "sky-800x680.png".
std::string ReferenceFileName(const char* model, ClientSize client);
// A PNG file's pixels, 8-bit RGBA, top row first; none where the file is
// missing or is no PNG.
std::optional<FrameImage> ReadPng(const std::string& fileName);

// How one model's frame came out, as --validate prints it: "ok", or the share
// of its pixels that are off and by how much at most.
std::string ValidationVerdict(const ImageDifference& difference);

class Validation {
public:
  // A window that no frame was drawn in for this long ends the run without one.
  static constexpr int kLongestWaitForWindowMs = 10000;

  // Made before the host shows its window; references is the folder that
  // holds the reference images, where empty the one installed beside the
  // program. From then on it hears of every frame the
  // demo presents, keeps each, and after the last model ends the run as
  // Escape does.
  explicit Validation(Demo& demo, std::string references = {},
                      int longestWaitForWindowMs = kLongestWaitForWindowMs);
  ~Validation();
  Validation(const Validation&) = delete;
  Validation& operator=(const Validation&) = delete;

  // Once the message loop has ended: 0 when every model was drawn within the
  // tolerance, else 1 (loopStatus where that is not 0).
  int Finish(int loopStatus);

private:
  void framePresented();
  void windowNeverShown();

  Demo& demo;
  std::string folder;
  int waitForWindowMs;
  std::size_t compared = 0;
  bool failed = false;
  bool ended = false;
  // Held while the run lives; the host's timer finds it gone afterwards.
  std::shared_ptr<Validation*> alive;
};
