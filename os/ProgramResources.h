#pragma once
// The resources that the system itself builds into an executable and finds by
// a type and a name: on Windows a module's resources (FindResource,
// LoadResource, LockResource). Where the system keeps none, every lookup
// says so.
#include <cstdint>
#include <string>
#include <vector>

struct SystemResource {
  enum class Result {
    NoneKept, // the system keeps no resources in its executables
    Found,
    NotFound,
    Unreadable, // found, but it could not be loaded
  };
  Result result = Result::NoneKept;
  std::vector<std::uint8_t> bytes;
};

// In the running executable; names as the system compares them (on
// Windows without regard to case).
SystemResource FindSystemResource(const std::string& type, const std::string& name);
