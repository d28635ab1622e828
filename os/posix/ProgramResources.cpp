#include "os/ProgramResources.h"

// Linux executables carry no resources the system looks up by name.
SystemResource FindSystemResource(const std::string&, const std::string&)
{
  return {};
}
