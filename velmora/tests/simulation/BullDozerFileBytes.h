// The bytes of a bulldozer's machine file as the bulldozer writes it: what a site machine client
// publishes as its host object, from which the office makes the machine's virtual machine.
#pragma once

#include "rigvane/tests/dozers/BullDozerTestSupport.h"

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> BullDozerFileBytes(const wchar_t* name)
{
  dozertest::DozerFileSpec spec;
  spec.controlType = L"None";
  auto file = dozertest::DozerFile(spec);
  CBullDozer dozer(name, *file);
  dozer.UpdateParametersFromXML(*file);
  dozer.BuildXML(*file);
  const CStringA utf8 = file->WriteToStringUtf8(false);
  return std::vector<std::uint8_t>(utf8.GetString(), utf8.GetString() + utf8.GetLength());
}
