// Helpers shared by the spreadsheet stand-in's tests.
#pragma once

#include "platform/base/Path.h"

#include "platform/com/Dispatch.h"
#include "platform/sheet/Spreadsheet.h"
#include "platform/sheet/Workbook.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sheettest {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Through UTF-8, as the layer names files: the wide form of std::filesystem::path takes no
// letter beyond ASCII.
inline std::wstring Wide(const std::filesystem::path& path)
{
  return platform::PathFromUtf8(path.string());
}

// A workbook file in the format, leaving it as a seed of the reader's fuzz target too.
inline void WriteWorkbookFile(const std::filesystem::path& path, const std::string& bytes,
                              const char* seedName)
{
  WriteFile(path, bytes);
  testsupport::LeaveFuzzSeed("spreadsheetxml", seedName, bytes);
}

// `body` inside a workbook element of the spreadsheet namespace.
inline std::string WorkbookDocument(const std::string& body)
{
  const std::string ns = platform::com::Utf8FromWide(platform::sheet::kSpreadsheetNamespace);
  return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"" + ns + "\" xmlns:ss=\"" + ns + "\">" + body +
         "</Workbook>\n";
}

inline std::wstring Text(const VARIANT& v)
{
  return v.vt == VT_BSTR ? std::wstring(platform::com::BstrView(v.bstrVal)) : L"<not text>";
}

} // namespace sheettest
