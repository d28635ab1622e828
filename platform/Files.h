#pragma once
// Plain file access for the readers: whole files as bytes, relative to the
// current directory.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

bool FileExists(const std::string& fileName);

// nullopt when the file cannot be opened; errorCode then holds the errno.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& fileName,
                                                       int* errorCode = nullptr);

// The folder part of a path: everything up to and including its last "/",
// byte for byte; a path without "/" has none.
std::string FolderOf(const std::string& path);

// The folder of the running executable, from the kernel's record of it; nullopt
// where the system keeps no such record.
std::optional<std::string> RunningExecutableFolder();

// Makes dir the current directory; raises EInOutError with the errno on failure.
void ChangeDirectory(const std::string& dir);
