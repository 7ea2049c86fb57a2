// What the machine-file command tests read back from a machine file they had written.
#pragma once

#include "pemrin/XMLMachineFile.h"

#include <filesystem>
#include <utility>

namespace velmora::test {

// The first machine's name and its "Remark" value in the file at `path`; empty when it does not
// read.
inline std::pair<CString, CString> MachineNameAndRemark(const std::filesystem::path& path)
{
  CXMLMachineFile file;
  XMLMachine header;
  header.Name.Empty();
  CString remark;
  if (!file.ReadFromFile(CString(path.wstring().c_str())) || !file.ExtractHeader(header, 0))
    return {};
  file.ExtractStringElement(L"Remark", remark);
  return {header.Name, remark};
}

} // namespace velmora::test
