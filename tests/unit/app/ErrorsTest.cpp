#include "app/Application.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(ErrorMessages, OperatingSystemError)
{
  EXPECT_EQ(EOSError(0).what(), std::string("A call to an OS function failed"));
  EXPECT_EQ(EOSError(ENOENT).what(),
            std::string("System Error.  Code: 2.\n") + std::strerror(ENOENT));
  EXPECT_EQ(EOSError(ENOENT).ErrorCode(), ENOENT);
}

TEST(ErrorMessages, InOutErrorCarriesItsCode)
{
  const EInOutError missing(ENOENT);
  EXPECT_EQ(missing.ErrorCode(), ENOENT);
  EXPECT_EQ(missing.what(), std::string("I/O error 2: ") + std::strerror(ENOENT));
  EXPECT_EQ(EInOutError(EInOutError::kEndOfFile).what(), std::string("Read beyond end of file"));
}

TEST(ExceptionBox, FullStopWhenTheLastCharacterSortsAfterTheDot)
{
  struct Case {
    const char* message;
    const char* shown;
  };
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
