/*
 * Implements file access with POSIX calls. RegularFile's constructor settles the state, descriptor
 * and size once; ReadAt then reads by explicit offset and changes no member, so reads do not
 * depend on each other's order. Failures come back as errno values, text or false, except in
 * ChangeDirectory, which throws.
 */
#include "os/Files.h"

#include "core/Errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

bool isRegularFile(const std::string& fileName)
{
  struct stat status {};
  return ::stat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

RegularFile::RegularFile(const std::string& fileName)
{
  // Looking first keeps us from opening a device at all, since opening some
  // has effects of its own; the check after opening covers a file swapped in
  // between. Without O_NONBLOCK, opening a FIFO waits for a writer.
  if (!isRegularFile(fileName))
    return;
  const int descriptor = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    // Saved before isRegularFile runs, since its stat call may overwrite errno. The second look
    // tells a file that refuses to open from a name that is gone.
    error = errno;
    state = isRegularFile(fileName) ? Opening::Unopenable : Opening::Missing;
    return;
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    // state is still Missing and file still kNoFile, so the destructor does not close the
    // descriptor again.
    return;
  }
  file = descriptor;
  state = Opening::Open;
  size = std::uint64_t(status.st_size);
}

RegularFile::~RegularFile()
{
  if (file != kNoFile)
    ::close(int(file));
}

RegularFile::Chunk RegularFile::ReadAt(std::uint64_t Offset, std::span<std::uint8_t> Into) const
{
  Chunk chunk;
  if (!IsOpen()) {
    chunk.Error = EBADF;
    return chunk;
  }
  constexpr auto kLastOffset = std::uint64_t(std::numeric_limits<off_t>::max());
  while (chunk.Count < Into.size()) {
    const std::uint64_t at = Offset + chunk.Count;
    // An offset beyond off_t's range would turn negative in the cast below; it is treated as the
    // end of the file.
    if (at > kLastOffset)
      break;
    // At most 1 MiB a call: 2.5 MiB takes at least three, of 1, 1 and 0.5 MiB.
    const std::size_t wanted = std::min(Into.size() - chunk.Count, kReadStep);
    const ssize_t got = ::pread(int(file), Into.data() + chunk.Count, wanted, off_t(at));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      chunk.Error = errno;
      break;
    }
    // The file has ended: Count stays short and Error 0, which ReadExactly turns into kEndOfFile.
    if (got == 0)
      break;
    chunk.Count += std::size_t(got);
  }
  return chunk;
}

std::string FolderOf(const std::string& path)
{
  // "a/b.txt" gives "a/", and "b.txt" gives an empty string.
  const std::size_t slash = path.rfind('/');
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
    // A result of exactly 256 in the first buffer may have been cut, so it is read again with 512.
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
  // The error_code overload does not throw filesystem_error, so callers see only EInOutError.
  std::filesystem::current_path(dir, error);
  if (error)
    throw EInOutError(error.value());
}

std::string CannotWriteFile(const std::string& path)
{
  bool made = true;
  // O_EXCL makes the open fail on an existing file, so success proves this call made it and may
  // remove it below.
  int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno == EEXIST) {
    made = false;
    descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (descriptor < 0)
    return std::strerror(errno);
  ::close(descriptor);
  if (made)
    ::unlink(path.c_str());
  return {};
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0)
    return false;
  // Only a regular file is removed after a failure, never a device.
  struct stat status {};
  const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  bool written = true;
  // write may take fewer bytes than asked, so each pass goes on from done; empty input skips the
  // loop and leaves an empty file.
  for (std::size_t done = 0; done < bytes.size() && written;) {
    const ssize_t count = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR)
      continue;
    written = count > 0;
    if (written)
      done += std::size_t(count);
  }
  // Some file systems report a failed write only at close.
  if (::close(descriptor) != 0)
    written = false;
  if (!written && regular)
    ::unlink(path.c_str());
  return written;
}
