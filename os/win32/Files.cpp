#include "os/Files.h"

#include "core/Errors.h"
#include "os/win32/Utf16.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace {

// Everyone else may go on reading, writing, renaming or deleting the file
// while it is open, as on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool missingError(DWORD error)
{
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH || error == ERROR_BAD_PATHNAME ||
         error == ERROR_DIRECTORY;
}

// A file on a disk and not a folder: pipes, consoles and devices (NUL, CON,
// COM1, whatever name they are reached by) are none.
bool isPlainDiskFile(HANDLE file)
{
  if (GetFileType(file) != FILE_TYPE_DISK)
    return false;
  BY_HANDLE_FILE_INFORMATION information{};
  return GetFileInformationByHandle(file, &information) != 0 &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Asks only for the file's attributes, which opens no device for reading:
// what the name stands for is known before any byte of it is asked for.
bool namesPlainDiskFile(const std::wstring& name)
{
  HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const bool plain = isPlainDiskFile(file);
  CloseHandle(file);
  return plain;
}

} // namespace

RegularFile::RegularFile(const std::string& fileName)
{
  const std::wstring name = Utf16(fileName);
  if (name.empty())
    return;
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return;
  HANDLE opened = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    // A plain file that would not open is unopenable; anything else, and a
    // name that went away meanwhile, is missing.
    if (!missingError(failure) && namesPlainDiskFile(name)) {
      error = int(failure);
      state = Opening::Unopenable;
    }
    return;
  }
  LARGE_INTEGER fileSize{};
  if (!isPlainDiskFile(opened) || !GetFileSizeEx(opened, &fileSize)) {
    CloseHandle(opened);
    return;
  }
  file = reinterpret_cast<std::intptr_t>(opened);
  state = Opening::Open;
  size = std::uint64_t(fileSize.QuadPart);
}

RegularFile::~RegularFile()
{
  if (file != kNoFile)
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

RegularFile::Chunk RegularFile::ReadAt(std::uint64_t Offset, std::span<std::uint8_t> Into) const
{
  Chunk chunk;
  if (!IsOpen()) {
    chunk.Error = ERROR_INVALID_HANDLE;
    return chunk;
  }
  constexpr auto kLastOffset = std::uint64_t(std::numeric_limits<LONGLONG>::max());
  while (chunk.Count < Into.size()) {
    const std::uint64_t at = Offset + chunk.Count;
    if (at > kLastOffset)
      break;
    const auto wanted = DWORD(std::min(Into.size() - chunk.Count, kReadStep));
    // The offset goes with each read, so no read depends on where another
    // left the file's position.
    OVERLAPPED place{};
    place.Offset = DWORD(at & 0xFFFFFFFFu);
    place.OffsetHigh = DWORD(at >> 32);
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(file), Into.data() + chunk.Count, wanted, &got,
                  &place)) {
      const DWORD failure = GetLastError();
      if (failure != ERROR_HANDLE_EOF)
        chunk.Error = int(failure);
      break;
    }
    if (got == 0)
      break;
    chunk.Count += got;
  }
  return chunk;
}

std::string FolderOf(const std::string& path)
{
  // Windows takes either separator.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::string> RunningExecutableFolder()
{
  // GetModuleFileNameW cuts a long name short without failing, so the buffer
  // grows until the name leaves room to spare.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0)
      return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return FolderOf(Utf8(path));
    }
    if (path.size() >= 32768)
      return std::nullopt;
    path.resize(path.size() * 2);
  }
}

void ChangeDirectory(const std::string& dir)
{
  const std::wstring name = Utf16(dir);
  if (name.empty())
    throw EInOutError(ERROR_INVALID_NAME);
  if (!SetCurrentDirectoryW(name.c_str()))
    throw EInOutError(int(GetLastError()));
}

std::string CannotWriteFile(const std::string& path)
{
  const std::wstring name = Utf16(path);
  if (name.empty())
    return SystemErrorText(ERROR_INVALID_NAME);
  bool made = true;
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    made = false;
    file = CreateFileW(name.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE)
    return SystemErrorText(int(GetLastError()));
  CloseHandle(file);
  if (made)
    DeleteFileW(name.c_str());
  return {};
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
  const std::wstring name = Utf16(path);
  if (name.empty())
    return false;
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  // Only a disk file is removed after a failure, never a device.
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  bool written = true;
  for (std::size_t done = 0; done < bytes.size() && written;) {
    const auto step = DWORD(std::min<std::size_t>(bytes.size() - done, RegularFile::kReadStep));
    DWORD count = 0;
    written = WriteFile(file, bytes.data() + done, step, &count, nullptr) != 0 && count > 0;
    done += count;
  }
  if (!CloseHandle(file))
    written = false;
  if (!written && disk)
    DeleteFileW(name.c_str());
  return written;
}
