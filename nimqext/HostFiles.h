// The host's files: its configuration ("nimqext_config.xml": the host's own options and the
// recently used saved queries) and saved query files (the query's GUID, the host's values and the
// plug-in's own). Both are read through a bounded reader (file size, element depth, element
// count) that refuses a malformed or oversized file with a reason, and written through the
// system's atomic file replacement, so a failed save leaves an earlier file whole.
#pragma once

#include "platform/com/Guid.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace nimq_ext {

class MXMLDocument;
class MXMLElement;
class Query;
class QueryObject;

// Limits of the bounded reader.
struct XmlBounds {
  std::size_t maxBytes;
  int maxDepth; // the root element is depth 1
  std::size_t maxElements;
};
inline constexpr XmlBounds kConfigBounds{1u << 20, 16, 10000};
inline constexpr XmlBounds kSavedQueryBounds{16u << 20, 64, 1000000};

// Parses `data` into `doc` within the bounds; false with `error` set (the document then empty).
bool ParseBoundedXml(const char* data, std::size_t size, const XmlBounds& bounds, MXMLDocument& doc,
                     std::string& error);
// Reads a file (a Linux path or one as the system spells it) through a buffer, then parses it.
// `missing` is set when the file does not exist.
bool ReadBoundedXml(const std::wstring& path, const XmlBounds& bounds, MXMLDocument& doc, std::string& error,
                    bool* missing = nullptr);
// Writes the document as UTF-8 (indented, with a declaration) through the atomic replacement.
bool WriteXmlFile(const std::wstring& path, MXMLDocument& doc, std::string& error);

// ---- the configuration ----

// The host's own options: what the pages offer first on the next start (never the password).
struct HostOptions {
  std::wstring lastQueryGuid; // braced text form, empty: none
  std::wstring serverAddress;
  int authType = 0;
  std::wstring userName;
  std::wstring databaseName;
};

struct HostConfig {
  static constexpr std::size_t kMaxRecent = 10;
  static constexpr std::size_t kMaxText = 4096; // characters of one value

  HostOptions options;
  // Most recent first, no duplicates, at most kMaxRecent.
  std::vector<std::wstring> recentSavedQueries;

  // Puts `path` first (moving it when already listed) and drops the oldest beyond the limit.
  void AddRecentSavedQuery(const std::wstring& path);
};

// From a parsed document: false with `error` when the root is not the host's configuration or a
// value is unreadable (`config` is then left as it was).
bool ReadHostConfig(const MXMLDocument& doc, HostConfig& config, std::string& error);
bool ParseHostConfig(const char* data, std::size_t size, HostConfig& config, std::string& error);
void WriteHostConfig(const HostConfig& config, MXMLDocument& doc);

// ---- saved queries ----

// A saved query file as read: the query's GUID and the document whose root the query object's
// Serialise loads from.
class SavedQuery {
public:
  SavedQuery();
  ~SavedQuery();
  SavedQuery(const SavedQuery&) = delete;
  SavedQuery& operator=(const SavedQuery&) = delete;

  bool Parse(const char* data, std::size_t size, std::string& error);
  bool Read(const std::wstring& path, std::string& error);
  const GUID& Guid() const { return m_guid; }
  // The query object's values from the file (its Serialise with load true); false when the file
  // does not hold every value the object needs.
  bool LoadInto(QueryObject& object);

private:
  bool Take(std::string& error);
  std::unique_ptr<MXMLDocument> m_doc;
  GUID m_guid{};
};

// Saves the query's GUID and the object's values (the host's, never the password, and the
// plug-in's) to `path`; false with `error` when the object's Serialise fails or the file cannot be
// written (an earlier file is then left whole).
bool SaveQueryFile(const std::wstring& path, const Query& query, QueryObject& object, std::string& error);

} // namespace nimq_ext
