/*
 * Compares one presented frame per model with its reference PNG and turns the outcome into an exit
 * status. The constructor hooks the demo's frame callback and starts a timer for a window that
 * never shows. Each frame is then judged against the current model's reference and '+' brings up
 * the next, so compared indexes kReferenceModels and must stay in step with the demo. After the
 * last model, a wrong client size or a timeout, the hook is removed and Escape is sent; Finish
 * reads the failed and compared left behind.
 */
#include "app/Validation.h"

#include "app/Application.h"
#include "app/Demo.h"
#include "core/DriverText.h"
#include "os/Files.h"

#include <stb_image.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The largest reference read: a few megabytes even at 16384 x 16384 pixels
// would be more than any reference is, compressed.
constexpr std::size_t kLargestPng = std::size_t(64) << 20;

void say(std::FILE* stream, const std::string& line)
{
  std::fputs(("nubivent: " + line + "\n").c_str(), stream);
  std::fflush(stream);
}

} // namespace

std::string ReferenceFileName(const char* model, ClientSize client)
{
  return std::string(model) + "-" + std::to_string(client.Width) + "x" +
         std::to_string(client.Height) + ".png";
}

std::optional<FrameImage> ReadPng(const std::string& fileName)
{
  const RegularFile file(fileName);
  std::vector<std::uint8_t> bytes;
  // stb takes the length as an int, so a larger buffer is refused before the cast below.
  if (!file.IsOpen() || file.ReadUpTo(kLargestPng, bytes) != 0 || bytes.empty() ||
      bytes.size() > std::size_t(std::numeric_limits<int>::max()))
    return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // The final 4 makes stb deliver four bytes a pixel whatever the file holds, which the copy below
  // counts on.
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
  if (pixels == nullptr)
    return std::nullopt;
  FrameImage image;
  image.Width = width;
  image.Height = height;
  image.Rgba.assign(pixels, pixels + std::size_t(width) * std::size_t(height) * 4);
  stbi_image_free(pixels);
  return image;
}

std::string ValidationVerdict(const ImageDifference& difference)
{
  if (!difference.SameSize)
    return "drawn at another size than its reference";
  if (Within(difference, kDriverTolerance))
    return "ok";
  char text[96];
  // A ShareOff of 0.0123 with Largest 7 gives "1.23 % of the pixels off, by up to 7 levels".
  std::snprintf(text, sizeof text, "%.3g %% of the pixels off, by up to %d levels",
                difference.ShareOff() * 100, difference.Largest);
  return text;
}

Validation::Validation(Demo& watched, std::string references, int longestWaitForWindowMs)
    : demo(watched),
      folder(references.empty() ? Application().ExeDir() + "/references" : std::move(references)),
      waitForWindowMs(longestWaitForWindowMs),
      alive(std::make_shared<Validation*>(this))
{
  // The heads-up text writes the scales with the user's decimal separator;
  // the references have the C locale's point.
  std::setlocale(LC_NUMERIC, "C");
  demo.FramePresented = [this] { framePresented(); };
  demo.KeepFrames(true);
  // A run that ends by itself draws on while its window is hidden.
  demo.DrawUnseen(true);
  // The timer can fire after this object is gone; the weak pointer then fails to lock and nothing
  // is called.
  demo.WindowHost().After(waitForWindowMs, [run = std::weak_ptr<Validation*>(alive)] {
    if (const std::shared_ptr<Validation*> living = run.lock())
      (*living)->windowNeverShown();
  });
}

Validation::~Validation()
{
  if (!ended)
    demo.FramePresented = nullptr;
}

void Validation::framePresented()
{
  if (ended)
    return;
  if (compared == 0)
    say(stdout, "drawn by " + DriverText(GL_RENDERER) + ", OpenGL " + DriverText(GL_VERSION));
  const ClientLayout layout = demo.Layout();
  const char* const model = kReferenceModels[compared];
  if (layout.Width != kValidationClient.Width || layout.Height != kValidationClient.Height) {
    say(stdout, "the client is " + std::to_string(layout.Width) + " x " +
                    std::to_string(layout.Height) + " device pixels, not " +
                    std::to_string(kValidationClient.Width) + " x " +
                    std::to_string(kValidationClient.Height) +
                    ", so no frame can be compared with the references");
    failed = true;
    // Jumping to the end skips the '+' below and ends the run; without failed set, Finish would
    // take this for a full comparison.
    compared = kReferenceModels.size();
  } else {
    const std::string file = folder + "/" + ReferenceFileName(model, kValidationClient);
    const std::optional<FrameImage> reference = ReadPng(file);
    // A reference that can't be read fails the run, yet the remaining models are still compared.
    if (!reference) {
      say(stdout, std::string(model) + ": no reference image " + file);
      failed = true;
    } else {
      const ImageDifference difference =
          CompareWithReference(demo.LastFrame(), *reference, kDriverTolerance.AlikeLevels);
      failed = failed || !Within(difference, kDriverTolerance);
      say(stdout, std::string(model) + ": " + ValidationVerdict(difference));
    }
    ++compared;
  }
  if (compared < kReferenceModels.size()) {
    // The next model, in the order the key steps through them.
    demo.KeyPress('+');
    return;
  }
  ended = true;
  demo.FramePresented = nullptr;
  demo.KeyPress(kEscapeKey);
}

void Validation::windowNeverShown()
{
  // framePresented raises compared on its first call, so a nonzero count means a frame was drawn
  // in time.
  if (compared > 0 || ended)
    return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", waitForWindowMs / 1000.0);
  say(stderr, demo.Running ? std::string("the window was never shown within ") + seconds +
                                 " s, so no frame was drawn"
                           : std::string("start-up did not finish, so no frame was drawn"));
  failed = true;
  ended = true;
  demo.FramePresented = nullptr;
  demo.KeyPress(kEscapeKey);
}

int Validation::Finish(int loopStatus)
{
  if (loopStatus != 0)
    return loopStatus;
  // A window closed after the first of the three models leaves compared at 1, which gives status 1
  // even if that model was within tolerance.
  return failed || compared < kReferenceModels.size() ? 1 : 0;
}
