// Shared helpers of the machine-file tests.
#pragma once

#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <string>

namespace machinefile_test {

// Opens the protected helpers of the machine file to the tests.
class TestMachineFile : public CXMLMachineFile {
public:
  using CXMLMachineFile::CheckBaudRate;
  using CXMLMachineFile::DllVersion;
  using CXMLMachineFile::HeadingOverrideToString;
  using CXMLMachineFile::IsLRBluetoothConnection;
  using CXMLMachineFile::IsSerialConnection;
  using CXMLMachineFile::IsTCPConnection;
  using CXMLMachineFile::IsUDPConnection;
  using CXMLMachineFile::NavigationElevationModeToString;
  using CXMLMachineFile::NavigationModeToString;
  using CXMLMachineFile::RemoveByKey;
  using CXMLMachineFile::RemoveByPosition;
  using CXMLMachineFile::RemoveByType;
  using CXMLMachineFile::StringToHeadingOverride;
  using CXMLMachineFile::StringToNavigationElevationMode;
  using CXMLMachineFile::StringToNavigationMode;

  IXMLDOMNodePtr Root() const { return m_pRoot; }
  IXMLDOMNodePtr Machine() const { return m_pMachineElement; }
  // The first element the XPath expression selects from the root.
  IXMLDOMNodePtr Node(const wchar_t* xpath) const { return m_pRoot->selectSingleNode(xpath); }
  int Count(const wchar_t* xpath) const { return static_cast<int>(m_pRoot->selectNodes(xpath)->Getlength()); }
  std::wstring Text() { return WriteToStringW(false).ToStdString(); }
};

// A machine file read from `body` placed inside the root element; with `select`, machine 0 is the
// current machine element.
inline void Load(TestMachineFile& file, const std::wstring& body, bool select = true)
{
  ASSERT_TRUE(file.ReadFromString((L"<HalvexMachinery>" + body + L"</HalvexMachinery>").c_str()))
      << file.LastError();
  if (select) {
    XMLMachine header;
    file.ExtractHeader(header, 0);
  }
}

inline std::wstring W(const CString& text)
{
  return text.ToStdString();
}

} // namespace machinefile_test
