/*
 * Checks that the program's folder is cut from its path as plain bytes, first on given strings and
 * then on the running process. The last test copies this binary into awkwardly named folders and
 * runs the middle test there as a child, so that test must pass both on its own and in a copy.
 */
#include "app/Application.h"
#include "os/Files.h"

#include "tests/fixtures/ChildProcess.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(ExecutableFolder, IsThePathUpToAndIncludingTheLastSlash)
{
  struct Case {
    const char* name;
    std::string path, folder;
  };
  const Case cases[] = {
      {"usual", "/opt/nubivent/lib/nubivent", "/opt/nubivent/lib/"},
      {"at the root", "/nubivent", "/"},
      {"folder of bytes FF FE", "/tmp/\xFF\xFE/nubivent", "/tmp/\xFF\xFE/"},
      {"Latin-1 e acute", "/home/caf\xE9/nubivent", "/home/caf\xE9/"},
      {"blanks and a newline", "/a b/c\nd/nubivent", "/a b/c\nd/"},
      {"no slash at all", "nubivent", ""},
      {"ends in a slash", "/a/b/", "/a/b/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderOf(c.path), c.folder);
  }
}

// Also run by the next test from a copy of this program in folders whose
// names are no valid text in any encoding Qt could assume.
TEST(ExecutableFolder, IsTheKernelsRecordOfThisProgramByteForByte)
{
  const std::string executable = fs::read_symlink("/proc/self/exe").string();
  // The + 1 keeps the slash, as the folder is expected to end in one.
  const std::string expected = executable.substr(0, executable.rfind('/') + 1);
  EXPECT_EQ(Application().ExeDir(), expected);
  EXPECT_EQ(RunningExecutableFolder(), expected);
}

TEST(ExecutableFolder, HoldsInFoldersWhoseNamesAreNotText)
{
  std::string pattern = (fs::temp_directory_path() / "nubivent-exe-XXXXXX").string();
  // Replaces the X's in place, so the pattern holds the real folder's name afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path scratch = pattern;
  struct Case {
    const char* name;
    std::string folder;
  };
  // The long path is split in two, since file systems commonly limit a single name to 255 bytes.
  const Case cases[] = {
      {"bytes FF FE", "\xFF\xFE"},
      {"Latin-1 e acute", "caf\xE9"},
      {"path longer than 256 bytes", std::string(200, 'a') + "/" + std::string(200, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = scratch / c.folder;
    fs::create_directories(folder);
    const fs::path copy = folder / "unit_platform";
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_all);
    // Names one test exactly; unfiltered, the copy would run this test as well and start copies of
    // its own.
    const std::string filter =
        "--gtest_filter=ExecutableFolder.IsTheKernelsRecordOfThisProgramByteForByte";
    const fixtures::ChildRun run =
        fixtures::RunProgram({copy.string(), filter}, {"LANG=C", "LC_ALL=C"}, 60);
    EXPECT_TRUE(run.Exited) << "signal " << run.Signal;
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    // A filter that matches nothing can also end with status 0, so the summary must show that one
    // test ran.
    EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << run.Output;
  }
  fs::remove_all(scratch);
}
