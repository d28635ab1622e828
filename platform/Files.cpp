/*
 * Looks up files, reads them whole, finds the running program's folder and changes the current
 * directory. Relative names are resolved against the current directory, so a call to
 * ChangeDirectory decides which files later lookups and reads find.
 */
#include "platform/Files.h"

#include "platform/Errors.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

bool FileExists(const std::string& fileName)
{
  // With an error_code a failed lookup gives false instead of an exception.
  std::error_code error;
  return std::filesystem::is_regular_file(fileName, error);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& fileName, int* errorCode)
{
  // Cleared so that no older error is reported. Opening a folder can succeed and leave errno at 0,
  // which is then reported as EISDIR.
  errno = 0;
  std::ifstream file(fileName, std::ios::binary);
  if (!file || std::filesystem::is_directory(fileName)) {
    if (errorCode)
      *errorCode = errno != 0 ? errno : EISDIR;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  if (file.bad()) {
    if (errorCode)
      *errorCode = EIO;
    return std::nullopt;
  }
  return bytes;
}

std::string FolderOf(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  // "/opt/demo/run" gives "/opt/demo/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::string> RunningExecutableFolder()
{
  // readlink does not say whether it cut the name short, so the buffer grows
  // until the name leaves room to spare.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length < 0)
      return std::nullopt;
    // 256 bytes in a buffer of 256 may be a cut name, so the buffer doubles to 512.
    if (std::size_t(length) < target.size()) {
      target.resize(std::size_t(length));
      return FolderOf(target);
    }
    target.resize(target.size() * 2);
  }
}

void ChangeDirectory(const std::string& dir)
{
  std::error_code error;
  std::filesystem::current_path(dir, error);
  if (error)
    throw EInOutError(error.value());
}
