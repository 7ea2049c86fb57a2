// Helpers shared by the XML layer tests.
#pragma once

#include "platform/xml/MsXml.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace xmltest {

inline MSXML2::IXMLDOMDocumentPtr NewDocument(const wchar_t* progId = L"Msxml2.DOMDocument")
{
  MSXML2::IXMLDOMDocumentPtr doc;
  if (FAILED(doc.CreateInstance(progId)))
    return nullptr;
  doc->Putasync(VARIANT_FALSE);
  return doc;
}

inline std::wstring W(const _bstr_t& b)
{
  return b.length() ? std::wstring(static_cast<const wchar_t*>(b)) : L"";
}

// A temporary folder removed at the end of the test.
class TempDir {
public:
  TempDir()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-xml-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void Write(const std::string& name, const std::string& bytes) const
  {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const
  {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::wstring Wide(const std::string& name) const { return (path_ / name).wstring(); }

private:
  std::filesystem::path path_;
};

// UTF-16 bytes of ASCII text, little or big endian, with or without byte-order mark.
inline std::string Utf16(const std::string& ascii, bool little, bool bom)
{
  std::string out;
  if (bom)
    out += little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
  for (char c : ascii) {
    out.push_back(little ? c : '\0');
    out.push_back(little ? '\0' : c);
  }
  return out;
}

} // namespace xmltest
