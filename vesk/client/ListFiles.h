// The site client's list files: a frame of a 16-bit version and a 32-bit checksum over the
// body (the complement of the standard CRC-32), little-endian fields, strings as a 16-bit byte
// count and UTF-8 bytes, and one record layout per list kind. Files are built in memory and
// replaced whole through the atomic write routine; readers check version, checksum and count
// before anything reaches a list.
#pragma once

#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelv_vesk {

class CVeskTaskDetail;

namespace listfile {

// File versions.
constexpr std::uint16_t kClientVersion = 5;
constexpr std::uint16_t kListVersion = 2;
constexpr std::uint16_t kActiveSiteVersion = 1;
constexpr std::uint16_t kActiveStateVersion = 1;
constexpr std::uint16_t kActiveTaskVersion = 8;

// The two texts of the active task's details: a file string holds at most a 16-bit count of
// bytes, and the reader takes whatever the writer could write (a task's description may be
// longer than a kilobyte).
constexpr std::uint16_t kTaskTextMax = 0xFFFF;

// Reads a whole file of at most `limit` bytes through the platform's file calls; false when it
// cannot be read whole.
bool ReadFileBytes(const std::wstring& path, std::vector<std::uint8_t>& bytes, std::uint32_t limit);

// The stored checksum of a body: CRC-32 register from all ones, no final inversion.
std::uint32_t Checksum(const std::uint8_t* bytes, std::size_t length);

class Writer {
public:
  Writer& U16(std::uint16_t v);
  Writer& U32(std::uint32_t v);
  Writer& U64(std::uint64_t v);
  Writer& F32(float v);
  Writer& F64(double v);
  Writer& Bytes(const void* p, std::size_t n);
  // A string longer than `max` bytes fails the writer (nothing more is written).
  Writer& Str(const std::string& utf8, std::uint16_t max);
  Writer& Str(const std::wstring& text, std::uint16_t max);
  // A display text the site may send longer than its record holds: cut after its last whole
  // UTF-8 character within `max` bytes, so the record (and every reader of it) still takes it.
  Writer& CutStr(const std::wstring& text, std::uint16_t max);
  bool Ok() const { return m_ok; }
  // Marks the record as not writable: the file is not saved.
  void Fail() { m_ok = false; }
  // The framed file: version, checksum, body.
  std::string Framed(std::uint16_t version) const;

private:
  std::vector<std::uint8_t> m_body;
  bool m_ok = true;
};

class Reader {
public:
  Reader(const std::uint8_t* bytes, std::size_t length) : m_p(bytes), m_n(length) {}
  // A framed file's body, when its version is `version` and its checksum is not 0 and right.
  static bool Unframe(const std::vector<std::uint8_t>& file, std::uint16_t version, Reader& body);
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  float F32();
  double F64();
  void Bytes(void* out, std::size_t n);
  // A count above `max` fails the reader.
  std::wstring Str(std::uint16_t max);
  std::string NarrowStr(std::uint16_t max);
  bool Ok() const { return m_ok; }

private:
  bool Take(void* out, std::size_t n);
  const std::uint8_t* m_p;
  std::size_t m_n;
  std::size_t m_at = 0;
  bool m_ok = true;
};

// Records of each list kind.
void WriteClient(Writer& w, const CVeskClient& client);
// Readers return the record read; the reader's Ok() says whether it was whole.
CVeskClient ReadClient(Reader& r);
void WriteNamed(Writer& w, const CVeskCollectionElement& element);
bool ReadNamed(Reader& r, std::uint32_t& id, std::wstring& name);
void WriteCamera(Writer& w, const CVeskCamera& camera);
CVeskCamera ReadCamera(Reader& r);
void WriteMaterialFactor(Writer& w, const CVeskMaterialFactor& factor);
CVeskMaterialFactor ReadMaterialFactor(Reader& r);
void WriteMachineSubType(Writer& w, const CVeskMachineSubType& subType);
CVeskMachineSubType ReadMachineSubType(Reader& r);
void WriteMachine(Writer& w, const CVeskMachine& machine);
CVeskMachine ReadMachine(Reader& r);
// The active task: its id, and for an id other than 0 its details (null: empty details).
void WriteActiveTask(Writer& w, std::uint32_t taskId, const CVeskTaskDetail* detail);
// Fills the id and, for an id other than 0, the details; false when the record is not whole
// (an area whose bytes do not form an area included).
bool ReadActiveTask(Reader& r, std::uint32_t& taskId, CVeskTaskDetail& detail);

} // namespace listfile
} // namespace qelv_vesk
