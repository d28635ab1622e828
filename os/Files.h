#pragma once
// File access for everything the program reads, relative to the current
// directory. Only regular files are read, after following links: a FIFO, a
// device, a folder, a dangling link or a link loop counts as missing (on
// Windows: anything but a plain file on a disk, so pipes, consoles and
// devices such as NUL or COM1 too). Opening never waits, and every read says
// how many bytes it wants, so no reader can block on a file or read one
// without end. Names are UTF-8 on Windows; error numbers are the system's
// own (errno, or GetLastError's).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A regular file open for reading; closed when the object goes.
class RegularFile {
public:
  enum class Opening {
    Open,
    Missing,    // no regular file of that name
    Unopenable, // a regular file is there, but opening it failed; see Error()
  };

  explicit RegularFile(const std::string& fileName);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  Opening State() const { return state; }
  bool IsOpen() const { return state == Opening::Open; }
  // The system's error number of a failed opening; 0 otherwise.
  int Error() const { return error; }
  // The size the file had when it was opened, in bytes.
  std::uint64_t Size() const { return size; }

  // The most a single system call reads or writes: large enough that a read
  // costs few calls, small enough to sit on no one's mind when a limit is far
  // from reached.
  static constexpr std::size_t kReadStep = std::size_t(1) << 20;

  // Fills as much of Into as the file holds from Offset on. Count is short
  // only where the file ends; Error is the system's error number of a failed
  // read (0 if none),
  // Count then what came before it.
  struct Chunk {
    std::size_t Count = 0;
    int Error = 0;
  };
  Chunk ReadAt(std::uint64_t Offset, std::span<std::uint8_t> Into) const;

  // Fills all of Into from Offset on. 0 when every byte came,
  // EInOutError::kEndOfFile when the file ended first, else the read's error
  // number.
  int ReadExactly(std::uint64_t Offset, std::span<std::uint8_t> Into) const;

  // The file's bytes from its start until it ends, but never more than Limit
  // of them; a file that grows while it is read cannot hold the reader. 0, or
  // the error number of a failed read.
  int ReadUpTo(std::size_t Limit, std::vector<std::uint8_t>& Into) const;

private:
  // The system's handle of the open file; kNoFile while none is open.
  static constexpr std::intptr_t kNoFile = -1;
  std::intptr_t file = kNoFile;
  Opening state = Opening::Missing;
  int error = 0;
  std::uint64_t size = 0;
};

// The folder part of a path: everything up to and including its last "/"
// (on Windows "/" or "\\"), byte for byte; a path without one has none.
std::string FolderOf(const std::string& path);

// The folder of the running executable, from the system's record of it
// (/proc/self/exe, GetModuleFileNameW); nullopt where it keeps none.
std::optional<std::string> RunningExecutableFolder();

// Makes dir the current directory; raises EInOutError with the system's error
// number on failure.
void ChangeDirectory(const std::string& dir);

// Writes bytes as the whole of the file at path, made or emptied first.
// False when any of it could not be written; what was written is removed
// then, so no half file is left behind.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether a file can be written at path: it is opened for writing without
// truncating it and closed again, and one made for the trial is removed, so
// nothing is lost either way. Opening never waits (a FIFO without a reader
// counts as unwritable). Empty when it can be written, else the system's
// words for why not.
std::string CannotWriteFile(const std::string& path);
