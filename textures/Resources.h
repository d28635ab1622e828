#pragma once
// The program's own resources, found by a type ("TGA", "BMP", "JPEG") and a
// name: byte tables built into the executable and registered by it at start
// (the program itself has none; the texture readers' tests register theirs),
// or, while none is registered, those the system keeps in the executable
// (os/ProgramResources.h: on Windows the module's, built from a .rc file).
// Registered names match byte for byte, case included; the system's as the
// system compares them.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Resource {
  std::string_view Type;
  std::string_view Name;
  std::span<const std::uint8_t> Bytes;
};

// The table LookUpResource searches from now on; it must outlive every
// lookup. An empty table gives the system's resources back.
void RegisterResources(std::span<const Resource> table);

struct ResourceLookup {
  // Unreadable: where resources are the system's, it found one and could not
  // load it.
  enum class Result { Found, NotFound, Unreadable };
  Result result = Result::NotFound;
  std::vector<std::uint8_t> bytes;
};

ResourceLookup LookUpResource(const std::string& type, const std::string& name);

// The resource name of a file name: the part before its first ".". A name
// without "." has none, and so matches no resource.
std::string ResourceNameOf(const std::string& fileName);
