/*
 * Checks the texts that errors carry and the text an exception's box shows. Expected system
 * wording is fetched at run time, so the tests do not depend on the platform's phrasing.
 */
#include "app/Application.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The system's words for its error 2 (a file not found, errno's and
// GetLastError's alike), asked for through another call than the program's.
std::string systemWordsForTwo()
{
#ifdef _WIN32
  char words[512] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 2,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), words, sizeof words, nullptr);
  // Built from the returned length; a failed call returns 0 and gives an empty text.
  std::string text(words, length);
  // Without the line end the system puts after them.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
#else
  return std::strerror(ENOENT);
#endif
}

} // namespace

TEST(ErrorMessages, OperatingSystemError)
{
  // Code 0 has no system wording to add, so it gets a fixed sentence without a number.
  EXPECT_EQ(EOSError(0).what(), std::string("A call to an OS function failed"));
  EXPECT_EQ(EOSError(2).what(), std::string("System Error.  Code: 2.\n") + systemWordsForTwo());
  EXPECT_EQ(EOSError(2).ErrorCode(), 2);
}

TEST(ErrorMessages, InOutErrorCarriesItsCode)
{
  const EInOutError missing(2);
  EXPECT_EQ(missing.ErrorCode(), 2);
  EXPECT_EQ(missing.what(), std::string("I/O error 2: ") + systemWordsForTwo());
  // This code has a text of its own, without the "I/O error" prefix.
  EXPECT_EQ(EInOutError(EInOutError::kEndOfFile).what(), std::string("Read beyond end of file"));
}

TEST(ExceptionBox, FullStopWhenTheLastCharacterSortsAfterTheDot)
{
  struct Case {
    const char* message;
    const char* shown;
  };
  // Compared by character code, where the dot is 46: '!' (33), ')' (41) and a line break (10) sort
  // before it and add nothing, while '/' (47) and letters or digits get a full stop. An empty
  // message has no last character and stays empty.
  const Case cases[] = {
      {"shader/fp.txt->error", "shader/fp.txt->error."},
      {"Code 2", "Code 2."},
      {"Exiting app!", "Exiting app!"},
      {"(see above)", "(see above)"},
      {"Done.", "Done."},
      {"ends with a line break\n", "ends with a line break\n"},
      {"ends with a slash/", "ends with a slash/."},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(ExceptionBoxText(c.message), c.shown);
  }
}
