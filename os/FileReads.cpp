// The reads every system shares, made of the one read each system does its
// own way (RegularFile::ReadAt).
#include "os/Files.h"

#include "core/Errors.h"

#include <algorithm>

int RegularFile::ReadExactly(std::uint64_t Offset, std::span<std::uint8_t> Into) const
{
  const Chunk chunk = ReadAt(Offset, Into);
  if (chunk.Error != 0)
    return chunk.Error;
  return chunk.Count == Into.size() ? 0 : EInOutError::kEndOfFile;
}

int RegularFile::ReadUpTo(std::size_t Limit, std::vector<std::uint8_t>& Into) const
{
  Into.clear();
  // The size is a hint only: files under /proc say 0 and still hold text,
  // and a file may grow meanwhile. What it says and a byte more are read
  // first, which finds the end of a file that holds what it says without
  // zeroing a whole step's buffer for a text of a few hundred bytes (a
  // megabyte of fresh pages for each program at start-up); then steps.
  const auto said = std::size_t(std::min<std::uint64_t>(size, Limit));
  Into.reserve(said);
  while (Into.size() < Limit) {
    const std::size_t before = Into.size();
    const std::size_t step =
        std::min(Limit - before, before < said ? said - before + 1 : kReadStep);
    Into.resize(before + step);
    const Chunk chunk = ReadAt(before, std::span(Into).subspan(before, step));
    Into.resize(before + chunk.Count);
    if (chunk.Error != 0)
      return chunk.Error;
    if (chunk.Count < step)
      break;
  }
  return 0;
}
