#pragma once
// Where the gl tests of the cloud renderer find the program files, and a
// scratch folder for the files they write.
#include "tests/fixtures/DataFolder.h"
#include "tests/fixtures/ScratchPath.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

// The program files in the data folder the build names.
inline std::filesystem::path ShaderFolder()
{
  return fixtures::DataFolder() / "shader";
}

// An empty folder of its own, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder() : path(fixtures::MakeScratchFolder("nubivent-clouds")) {}
  ~ScratchFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }

  std::string Write(const std::string& name, const std::string& bytes) const
  {
    const std::filesystem::path file = path / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

private:
  std::filesystem::path path;
};
