#include "platform/Files.h"

#include "platform/Errors.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

bool FileExists(const std::string& fileName)
{
  std::error_code error;
  return std::filesystem::is_regular_file(fileName, error);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& fileName, int* errorCode)
{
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

void ChangeDirectory(const std::string& dir)
{
  std::error_code error;
  std::filesystem::current_path(dir, error);
  if (error)
    throw EInOutError(error.value());
}
