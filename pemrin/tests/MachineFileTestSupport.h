// Shared helpers of the machine-file tests.
#pragma once

#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The names of the element children of the node that `xpath` selects, joined with ",".
inline std::wstring ChildNames(TestMachineFile& file, const wchar_t* xpath)
{
  std::wstring names;
  IXMLDOMNodePtr node = file.Node(xpath);
  for (IXMLDOMNodePtr child = node ? node->GetfirstChild() : nullptr; child;
       child = child->GetnextSibling()) {
    if (child->GetnodeType() != NODE_ELEMENT)
      continue;
    _bstr_t name = child->GetnodeName();
    names += (names.empty() ? L"" : L",") + std::wstring(static_cast<const wchar_t*>(name));
  }
  return names;
}

// With VELMORA_FUZZ_SEEDS naming a folder, leaves `bytes` there under "pemrin-machinefile/" as a
// seed of the machine file's fuzz target.
inline void SaveFuzzSeed(const std::string& name, const std::string& bytes)
{
  const char* root = std::getenv("VELMORA_FUZZ_SEEDS");
  if (!root || !*root)
    return;
  std::filesystem::path folder = std::filesystem::path(root) / "pemrin-machinefile";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

inline std::wstring W(const CString& text)
{
  return text.ToStdString();
}

// A fixture whose file holds one machine, the current machine element, with a header of "Type"
// only; Machine() replaces it by one holding `body` after that header.
class MachineTest : public testing::Test {
protected:
  void SetUp() override { Machine(L""); }
  void Machine(const std::wstring& body)
  {
    Load(file_, L"<Machine name=\"M\"><Type>T</Type>" + body + L"</Machine>");
  }
  std::wstring Text(const wchar_t* xpath) { return W(file_.SelectTextNodes(xpath)); }

  TestMachineFile file_;
};

// The create, extract, modify (create flag set) and remove texts of a record kind on a file with
// no document: the create and remove texts whole, the others built from `label`.
template <class R>
void ExpectClosedTexts(const wchar_t* createText, const wchar_t* label, const wchar_t* removeText)
{
  TestMachineFile file;
  R record;
  EXPECT_FALSE(file.CreateRecord(record));
  EXPECT_EQ(W(file.LastError()), createText);
  EXPECT_FALSE(file.ExtractRecord(record));
  EXPECT_EQ(W(file.LastError()), std::wstring(label) + L": No DOM Document open");
  EXPECT_FALSE(file.ModifyRecord(record, true));
  EXPECT_EQ(W(file.LastError()), std::wstring(label) + L": No DOM Document open");
  EXPECT_FALSE(file.RemoveRecord(record));
  EXPECT_EQ(W(file.LastError()), removeText);
}

} // namespace machinefile_test
