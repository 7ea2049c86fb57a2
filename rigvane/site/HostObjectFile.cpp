/*
 * Turns a site folder and a client id into a virtual machine through a size-limited read of one
 * file. LoadMachine chains the steps: the id gives the file name, JoinedPath the path, ReadBounded
 * the bytes and MachineFromBytes the machine. A refused name or folder travels on as an empty
 * path, which ReadBounded answers with false.
 */
#include "rigvane/site/HostObjectFile.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"

#include <Poco/Logger.h>

#include <filesystem>
#include <fstream>
#include <string_view>

namespace host_object {

CString FileName(DWORD clientId)
{
  CString name;
  name.Format(L"%lu.mx3", static_cast<unsigned long>(clientId));
  return name;
}

bool IsPlainFileName(const CString& name)
{
  // The view takes its length from the string, not from a terminator, so the loop below also sees
  // an embedded NUL.
  const std::wstring_view text(static_cast<const wchar_t*>(name), static_cast<std::size_t>(name.GetLength()));
  if (text.empty() || text == L"." || text == L"..")
    return false;
  for (wchar_t c : text)
    if (c == L'\0' || c == L':' || platform::IsPathSeparator(c))
      return false;
  return platform::StaysInsideFolder(text);
}

std::string JoinedPath(const CString& folder, const CString& name)
{
  if (folder.IsEmpty() || !IsPlainFileName(name))
    return std::string();
  const std::string base = platform::MapPath(std::wstring(static_cast<const wchar_t*>(folder)));
  if (base.empty())
    return std::string();
  return (std::filesystem::path(base) / platform::PathToUtf8(static_cast<const wchar_t*>(name))).string();
}

bool ReadBounded(const std::string& path, std::size_t limit, std::string& bytes)
{
  bytes.clear();
  if (path.empty())
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  char buffer[16384];
  while (in) {
    in.read(buffer, sizeof buffer);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // Checked before the append, so the string never grows past the limit. A file of exactly the
    // limit passes: its last read adds 0 bytes and sets the end-of-file state.
    if (bytes.size() + got > limit) {
      bytes.clear();
      return false;
    }
    bytes.append(buffer, got);
  }
  // The loop also stops on a read error; only reaching the end of the file counts as success.
  return in.eof();
}

CVirtualMachine* MachineFromBytes(const std::string& bytes)
{
  // Repeats the size limit because callers can pass bytes that did not come through ReadBounded.
  if (bytes.empty() || bytes.size() > kMaxHostObjectBytes)
    return nullptr;
  try {
    CXMLMachineFile file;
    if (!file.ReadFromString(platform::FromUtf8(std::string_view(bytes))))
      return nullptr;
    XMLMachine header;
    // Only the header's presence matters here; its content is not used, and the factory gets the
    // whole file.
    if (!file.ExtractHeader(header, 0))
      return nullptr;
    return CMachineFactory::Instance()->CreateVirtualMachine(CString(), &file);
  } catch (const std::exception& e) {
    // A standard exception from parsing or from the factory becomes a warning and a null result,
    // which the cache of client machines treats as a failed read.
    Poco::Logger::get("Rigvane.SiteClient").warning(std::string("host object refused: ") + e.what());
  }
  return nullptr;
}

CVirtualMachine* LoadMachine(const CString& siteFolder, DWORD clientId)
{
  std::string bytes;
  if (!ReadBounded(JoinedPath(siteFolder, FileName(clientId)), kMaxHostObjectBytes, bytes))
    return nullptr;
  return MachineFromBytes(bytes);
}

} // namespace host_object
