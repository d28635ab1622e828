#include "os/ProgramResources.h"

#include "os/win32/Utf16.h"

#include <windows.h>

SystemResource FindSystemResource(const std::string& type, const std::string& name)
{
  SystemResource found;
  found.result = SystemResource::Result::NotFound;
  const std::wstring wideType = Utf16(type);
  const std::wstring wideName = Utf16(name);
  if (wideType.empty() || wideName.empty())
    return found;
  // The module that holds this code: the program, or a test program that
  // links the readers.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC resource = FindResourceW(module, wideName.c_str(), wideType.c_str());
  if (resource == nullptr)
    return found;
  found.result = SystemResource::Result::Unreadable;
  const DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr)
    return found;
  // A resource needs no releasing: it lives as long as the module.
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  found.bytes.assign(first, first + size);
  found.result = SystemResource::Result::Found;
  return found;
}
