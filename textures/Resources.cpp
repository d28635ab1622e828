#include "textures/Resources.h"

#include "os/ProgramResources.h"

#include <utility>

namespace {

std::span<const Resource>& registered()
{
  static std::span<const Resource> table;
  return table;
}

} // namespace

void RegisterResources(std::span<const Resource> table)
{
  registered() = table;
}

ResourceLookup LookUpResource(const std::string& type, const std::string& name)
{
  ResourceLookup lookup;
  // An empty name matches no resource, even if resources of that type exist.
  if (name.empty() || type.empty())
    return lookup;
  if (registered().empty()) {
    // The system's own, where it keeps resources in executables.
    SystemResource found = FindSystemResource(type, name);
    if (found.result == SystemResource::Result::Found) {
      lookup.result = ResourceLookup::Result::Found;
      lookup.bytes = std::move(found.bytes);
    } else if (found.result == SystemResource::Result::Unreadable) {
      lookup.result = ResourceLookup::Result::Unreadable;
    }
    return lookup;
  }
  for (const Resource& resource : registered()) {
    if (resource.Type == type && resource.Name == name) {
      lookup.result = ResourceLookup::Result::Found;
      lookup.bytes.assign(resource.Bytes.begin(), resource.Bytes.end());
      return lookup;
    }
  }
  return lookup;
}

// A name without "." has no resource name, and so matches no resource.
std::string ResourceNameOf(const std::string& fileName)
{
  const std::size_t dot = fileName.find('.');
  return dot == std::string::npos ? std::string() : fileName.substr(0, dot);
}
