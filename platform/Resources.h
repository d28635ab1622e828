#pragma once
// The program's own resources, found by a type ("TGA", "BMP", "JPEG") and a name.
#include <cstdint>
#include <string>
#include <vector>

struct ResourceLookup {
  enum class Result { Found, NotFound, Unreadable };
  Result result = Result::NotFound;
  std::vector<std::uint8_t> bytes;
};

ResourceLookup FindResource(const std::string& type, const std::string& name);

// The resource name of a file name: the part before its first ".". A name
// without "." has none, and so matches no resource.
std::string ResourceNameOf(const std::string& fileName);
