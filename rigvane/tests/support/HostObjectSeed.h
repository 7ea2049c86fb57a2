// The machine files the tests build seed the host-object fuzz target: a host object stores another
// client's machine file as it is, so each fixture file is a realistic input for that reader.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "testsupport/FuzzSeeds.h"

#include <cctype>
#include <cstddef>
#include <string>

namespace rigvanetest {

// Leaves `file` as the seed `name`.mx3 (characters other than letters, digits, '-' and '+' become
// '_'), when the tests are run to gather seeds.
inline void LeaveHostObjectSeed(std::string name, CXMLMachineFile& file)
{
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '+')
      c = '_';
  const CStringA text = file.WriteToStringUtf8(false);
  testsupport::LeaveFuzzSeed("hostobject", name + ".mx3",
                             std::string(text.GetString(), static_cast<std::size_t>(text.GetLength())));
}

} // namespace rigvanetest
