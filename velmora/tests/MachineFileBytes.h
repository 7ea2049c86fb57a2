// A machine file of one machine for the site tests, as the machine library writes it.
#pragma once

#include "pemrin/XMLMachineFile.h"

#include <cstdint>
#include <vector>

// The file of the machine `name` (of the machine type `type`, none when empty): UTF-8 without a
// terminating zero, the bytes a machine client publishes as its host object.
inline std::vector<std::uint8_t> MachineFileBytes(const wchar_t* name, const CString& type = CString())
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = name;
  header.Type = type;
  file.CreateHeader(header);
  const CStringA utf8 = file.WriteToStringUtf8(false);
  return std::vector<std::uint8_t>(utf8.GetString(), utf8.GetString() + utf8.GetLength());
}
