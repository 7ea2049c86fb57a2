// What is known of one component by name: its type and connection kind. The empty record stands
// for a component that does not exist.
#pragma once

#include <string>

namespace McLib {

struct ComponentInfo {
  ComponentInfo() = default;
  ComponentInfo(std::string name, std::string type, std::string connection)
      : name(std::move(name)), type(std::move(type)), connection(std::move(connection))
  {
  }
  bool operator==(const ComponentInfo&) const = default;

  std::string name;
  std::string type;
  std::string connection;
};

} // namespace McLib
