// The host's configuration and saved query files.
#include "nimqext/HostFiles.h"

#include "nimqext/HostText.h"
#include "nimqext/MXML.h"
#include "nimqext/Plugin.h"
#include "nimqext/QueryObject.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimq_ext {

namespace {

constexpr const char* kConfigRoot = "NimqextConfig";
constexpr const char* kSavedQueryRoot = "NimqextQuery";
// Shared by both file formats and compared as exact text, so changing it makes the readers refuse
// configurations and saved queries written before.
constexpr const char* kFormatVersion = "1";

// Whether the tree under `element` keeps within the depth and element-count bounds.
bool WithinBounds(const MXMLElement& element, int depth, const XmlBounds& bounds, std::size_t& elements,
                  std::string& error)
{
  // Checked before descending, so the recursion itself is bounded: with maxDepth 16 an element at
  // depth 16 passes and its child at 17 is refused.
  if (depth > bounds.maxDepth) {
    error = "elements nested deeper than " + std::to_string(bounds.maxDepth);
    return false;
  }
  for (const MXMLElement* child = element.FindChild(nullptr); child;
       child = child->FindNextSibling(nullptr)) {
    // The counter is passed by reference through the whole recursion, so the limit covers the
    // entire tree and not one level's children.
    if (++elements > bounds.maxElements) {
      error = "more than " + std::to_string(bounds.maxElements) + " elements";
      return false;
    }
    if (!WithinBounds(*child, depth + 1, bounds, elements, error))
      return false;
  }
  return true;
}

// Collects the document's output in memory, so that WriteXmlFile has all the bytes before it opens
// the target. It only takes output; Read yields nothing.
struct StringSink : MXMLStream {
  bool Write(const void* data, std::size_t size) override
  {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::string bytes;
};

// A text value of at most HostConfig::kMaxText characters; absent is empty.
bool ReadConfigText(const MXMLElement& parent, const char* name, std::wstring& value, std::string& error)
{
  const MXMLElement* child = parent.FindChild(name);
  std::wstring text = child ? FromUtf8(child->GetText()) : std::wstring();
  // The limit counts wide characters after conversion, not the UTF-8 bytes in the file. On refusal
  // the caller's value is left alone.
  if (text.size() > HostConfig::kMaxText) {
    error = std::string("the value ") + name + " is too long";
    return false;
  }
  value = std::move(text);
  return true;
}

// An empty value still gets its element, which ReadConfigText reads the same way as an absent one.
void AppendConfigText(MXMLElement& parent, const char* name, const std::wstring& value)
{
  if (MXMLElement* child = parent.AppendElement(name))
    child->AppendText(ToUtf8(value).c_str());
}

} // namespace

bool ParseBoundedXml(const char* data, std::size_t size, const XmlBounds& bounds, MXMLDocument& doc,
                     std::string& error)
{
  // The size is tested before the parser sees any data; exactly maxBytes still passes.
  if (size > bounds.maxBytes) {
    error = "larger than " + std::to_string(bounds.maxBytes) + " bytes";
    doc.Clear();
    return false;
  }
  if (!doc.LoadFromMemory(data, size)) {
    error = "not well-formed XML";
    return false;
  }
  // Starts at 1 for the root, which WithinBounds does not count itself: a limit of 10000 admits
  // the root and 9999 descendants.
  std::size_t elements = 1;
  const MXMLElement* root = doc.GetRootElement();
  if (root == nullptr || !WithinBounds(*root, 1, bounds, elements, error)) {
    // WithinBounds sets its own reason, so an error string that came in empty and is still empty
    // here means there was no root.
    if (error.empty())
      error = "no root element";
    doc.Clear();
    return false;
  }
  return true;
}

bool ReadBoundedXml(const std::wstring& path, const XmlBounds& bounds, MXMLDocument& doc, std::string& error,
                    bool* missing)
{
  // Cleared first so that it is defined on every return; only ENOENT sets it, and a file that
  // exists but cannot be opened is not reported as missing.
  if (missing)
    *missing = false;
  const std::string file = platform::MapPath(path);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (missing)
      *missing = errno == ENOENT;
    error = std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // The check is made on the open descriptor, so it concerns the very file that is read, even if
  // the path is replaced meanwhile. A directory can be opened read-only and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "not a regular file";
    return false;
  }
  // Read through a buffer, never past the bound: a file that grows meanwhile is refused too.
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      error = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0)
      break;
    // Tested before appending, so the buffer never exceeds the bound. With a bound of 1 MiB,
    // sixteen full reads of 64 KiB pass and one further byte is refused.
    if (bytes.size() + static_cast<std::size_t>(got) > bounds.maxBytes) {
      ::close(fd);
      error = "larger than " + std::to_string(bounds.maxBytes) + " bytes";
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ParseBoundedXml(bytes.data(), bytes.size(), bounds, doc, error);
}

bool WriteXmlFile(const std::wstring& path, MXMLDocument& doc, std::string& error)
{
  StringSink sink;
  doc.SetFormatting(2, 0);
  if (!doc.Save(sink, false)) {
    error = "the document could not be written out";
    return false;
  }
  platform::AtomicFile file;
  // The steps short-circuit, so Commit runs only after a complete write, and GetLastError is read
  // right after the step that failed.
  if (!file.Open(path) || !file.Write(sink.bytes) || !file.Commit()) {
    error = "the file could not be written (error " + std::to_string(::GetLastError()) + ")";
    return false;
  }
  return true;
}

// ---- the configuration ----

void HostConfig::AddRecentSavedQuery(const std::wstring& path)
{
  // ReadHostConfig refuses the whole configuration over one empty or overlong path, so such a path
  // must not enter the list.
  if (path.empty() || path.size() > kMaxText)
    return;
  // Erasing before inserting is what keeps the list free of duplicates: adding B to A, B, C gives
  // B, A, C. A new path on a full list makes eleven entries, and the last is cut.
  std::erase(recentSavedQueries, path);
  recentSavedQueries.insert(recentSavedQueries.begin(), path);
  if (recentSavedQueries.size() > kMaxRecent)
    recentSavedQueries.resize(kMaxRecent);
}

bool ReadHostConfig(const MXMLDocument& doc, HostConfig& config, std::string& error)
{
  const MXMLElement* root = doc.GetRootElement();
  if (root == nullptr || std::strcmp(root->GetName(), kConfigRoot) != 0) {
    error = std::string("the root element is not ") + kConfigRoot;
    return false;
  }
  const char* version = const_cast<MXMLElement*>(root)->GetAttributes().GetNamedItem("version");
  if (version == nullptr || std::strcmp(version, kFormatVersion) != 0) {
    error = "a format version this host does not know";
    return false;
  }
  // Everything is read into a local and moved out at the end, so a failure leaves the caller's
  // configuration untouched. Absent sections give defaults, not the caller's earlier values.
  HostConfig read;
  if (const MXMLElement* options = root->FindChild("Options")) {
    if (!ReadConfigText(*options, "LastQuery", read.options.lastQueryGuid, error) ||
        !ReadConfigText(*options, "Server", read.options.serverAddress, error) ||
        !ReadConfigText(*options, "UserName", read.options.userName, error) ||
        !ReadConfigText(*options, "Database", read.options.databaseName, error))
      return false;
    if (const MXMLElement* auth = options->FindChild("AuthType")) {
      const char* text = auth->GetText();
      // Only the exact texts "0" and "1" pass, so the subtraction below can yield nothing but 0 or
      // 1. An absent element keeps the default 0.
      if (text == nullptr || (std::strcmp(text, "0") != 0 && std::strcmp(text, "1") != 0)) {
        error = "the authentication type is unreadable";
        return false;
      }
      read.options.authType = text[0] - '0';
    }
  }
  if (const MXMLElement* recent = root->FindChild("RecentQueries")) {
    for (const MXMLElement* file = recent->FindChild("File"); file; file = file->FindNextSibling("File")) {
      std::wstring path = FromUtf8(file->GetText());
      if (path.empty() || path.size() > HostConfig::kMaxText) {
        error = "a recent query's path is empty or too long";
        return false;
      }
      // Oldest last: adding from the end keeps the order and drops duplicates and the excess.
      read.recentSavedQueries.push_back(std::move(path));
    }
    // The swap empties the member so the adds rebuild it from nothing. A file listing A, B, A is
    // added as A, B, A from the end and becomes A, B; of twelve distinct paths, the last two are
    // pushed out.
    std::vector<std::wstring> listed;
    listed.swap(read.recentSavedQueries);
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
      read.AddRecentSavedQuery(*it);
  }
  config = std::move(read);
  return true;
}

bool ParseHostConfig(const char* data, std::size_t size, HostConfig& config, std::string& error)
{
  MXMLDocument doc;
  return ParseBoundedXml(data, size, kConfigBounds, doc, error) && ReadHostConfig(doc, config, error);
}

void WriteHostConfig(const HostConfig& config, MXMLDocument& doc)
{
  doc.Clear();
  doc.AppendDeclaration("1.0", "UTF-8");
  MXMLElement* root = doc.AppendElement(kConfigRoot);
  root->GetAttributes().SetNamedItem("version", kFormatVersion);
  MXMLElement* options = root->AppendElement("Options");
  AppendConfigText(*options, "LastQuery", config.options.lastQueryGuid);
  AppendConfigText(*options, "Server", config.options.serverAddress);
  // Any type other than 1 is written as 0, since the reader accepts no other values.
  if (MXMLElement* auth = options->AppendElement("AuthType"))
    auth->AppendTextFormatted("%d", config.options.authType == 1 ? 1 : 0);
  AppendConfigText(*options, "UserName", config.options.userName);
  AppendConfigText(*options, "Database", config.options.databaseName);
  MXMLElement* recent = root->AppendElement("RecentQueries");
  for (const std::wstring& path : config.recentSavedQueries)
    AppendConfigText(*recent, "File", path);
}

// ---- saved queries ----

SavedQuery::SavedQuery() : m_doc(std::make_unique<MXMLDocument>()) {}

// Defined here because the header only forward-declares MXMLDocument, and the unique_ptr needs the
// complete type to delete it.
SavedQuery::~SavedQuery() = default;

// Checks the parsed document's root, version and GUID. m_guid is set only once all have passed, so
// a non-zero GUID marks a usable document for LoadInto.
bool SavedQuery::Take(std::string& error)
{
  MXMLElement* root = m_doc->GetRootElement();
  if (root == nullptr || std::strcmp(root->GetName(), kSavedQueryRoot) != 0) {
    error = std::string("the root element is not ") + kSavedQueryRoot;
    return false;
  }
  const char* version = root->GetAttributes().GetNamedItem("version");
  if (version == nullptr || std::strcmp(version, kFormatVersion) != 0) {
    error = "a format version this host does not know";
    return false;
  }
  const char* guid = root->GetAttributes().GetNamedItem("guid");
  GUID parsed{};
  // The length is bounded before the text is converted; the braced form of a GUID takes 38
  // characters.
  if (guid == nullptr || std::strlen(guid) > 64 ||
      !platform::com::GuidFromString(FromUtf8(guid).c_str(), &parsed)) {
    error = "no readable query GUID";
    return false;
  }
  m_guid = parsed;
  return true;
}

bool SavedQuery::Parse(const char* data, std::size_t size, std::string& error)
{
  // Reset first, so that after a failed parse the GUID of an earlier file does not remain and let
  // LoadInto go ahead.
  m_guid = GUID{};
  return ParseBoundedXml(data, size, kSavedQueryBounds, *m_doc, error) && Take(error);
}

bool SavedQuery::Read(const std::wstring& path, std::string& error)
{
  m_guid = GUID{};
  return ReadBoundedXml(path, kSavedQueryBounds, *m_doc, error) && Take(error);
}

bool SavedQuery::LoadInto(QueryObject& object)
{
  MXMLElement* root = m_doc->GetRootElement();
  // Needs a successful Parse or Read before it; otherwise the object's Serialise is not called at
  // all.
  return root != nullptr && m_guid != GUID{} && object.Serialise(root, true);
}

bool SaveQueryFile(const std::wstring& path, const Query& query, QueryObject& object, std::string& error)
{
  MXMLDocument doc;
  doc.AppendDeclaration("1.0", "UTF-8");
  MXMLElement* root = doc.AppendElement(kSavedQueryRoot);
  root->GetAttributes().SetNamedItem("version", kFormatVersion);
  // Version and GUID go on the root as attributes, where Take looks for them; the object then
  // stores its values through the same root.
  root->GetAttributes().SetNamedItem("guid",
                                     ToUtf8(platform::com::GuidToString(query.GetQueryGuid())).c_str());
  // Serialise runs before any file is opened, so a failure here leaves an existing file at the
  // path as it was.
  if (!object.Serialise(root, false)) {
    error = "the query's values could not be saved";
    return false;
  }
  return WriteXmlFile(path, doc, error);
}

} // namespace nimq_ext
