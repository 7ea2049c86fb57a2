/*
 * Turns the records of the site's lists into bytes and back. A Writer gathers the fields and
 * Framed puts the header before them; Reader::Unframe checks that header and opens the body, from
 * which the read functions take the fields in the order their write partners put them. Writer and
 * Reader both remember their first failure, so record code runs on without testing each field and
 * Ok() is asked at the end. Nothing in a record names its fields, so a change of order or width on
 * one side needs the same change on the other.
 */
#include "vesk/client/ListFiles.h"

#include "vesk/data/Strings.h"
#include "vesk/data/Tasks.h"
#include "vesk/protocol/TextItems.h"

#include "platform/base/File.h"
#include "platform/base/Handle.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace qelv_vesk::listfile {

// Takes the size first, then reads pieces of up to 4096 bytes. An empty file succeeds with an
// empty vector; after false the vector may be partly filled and must not be used.
bool ReadFileBytes(const std::wstring& path, std::vector<std::uint8_t>& bytes, std::uint32_t limit)
{
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  bool ok = high == 0 && size <= limit;
  if (ok) {
    try {
      bytes.assign(size, 0);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  DWORD done = 0;
  // A read of 0 bytes, as when the file has become shorter since its size was taken, ends the loop
  // with failure; otherwise the position would stop advancing.
  for (DWORD at = 0; ok && at < size; at += done)
    ok = ReadFile(file, bytes.data() + at, std::min<DWORD>(size - at, 4096), &done, nullptr) && done > 0;
  CloseHandle(file);
  return ok;
}

// Inverts zlib's result, which undoes its final inversion. For the nine bytes "123456789" zlib
// gives 0xCBF43926 and this returns 0x340BC6D9; an empty body gives 0xFFFFFFFF.
std::uint32_t Checksum(const std::uint8_t* bytes, std::size_t length)
{
  uLong crc = crc32(0L, Z_NULL, 0);
  while (length > 0) {
    // zlib takes the length as a uInt, so a longer body is passed in pieces of at most 1 GiB.
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(length, 1u << 30));
    crc = crc32(crc, bytes, chunk);
    bytes += chunk;
    length -= chunk;
  }
  return ~static_cast<std::uint32_t>(crc);
}

Writer& Writer::U16(std::uint16_t v)
{
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  return Bytes(b, 2);
}

// Low half first: 0x12345678 becomes the bytes 78 56 34 12.
Writer& Writer::U32(std::uint32_t v)
{
  return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16));
}

Writer& Writer::U64(std::uint64_t v)
{
  return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32));
}

Writer& Writer::F32(float v)
{
  return U32(std::bit_cast<std::uint32_t>(v));
}

Writer& Writer::F64(double v)
{
  return U64(std::bit_cast<std::uint64_t>(v));
}

Writer& Writer::Bytes(const void* p, std::size_t n)
{
  if (m_ok) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    m_body.insert(m_body.end(), b, b + n);
  }
  return *this;
}

Writer& Writer::Str(const std::string& utf8, std::uint16_t max)
{
  if (utf8.size() > max)
    m_ok = false;
  // For a string over max the truncated count does not reach the body: m_ok is already false and
  // Bytes appends nothing.
  return U16(static_cast<std::uint16_t>(utf8.size())).Bytes(utf8.data(), utf8.size());
}

Writer& Writer::Str(const std::wstring& text, std::uint16_t max)
{
  return Str(ToUtf8(text), max);
}

Writer& Writer::CutStr(const std::wstring& text, std::uint16_t max)
{
  std::string utf8 = ToUtf8(text);
  if (utf8.size() > max) {
    // With max 64 and a two-byte character in bytes 63 and 64, byte 64 is a continuation byte, so
    // end moves to 63 and the character is left out whole.
    std::size_t end = max;
    // Back to the first byte of the character the cut falls in.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
      --end;
    utf8.resize(end);
  }
  return Str(utf8, max);
}

// Does not look at m_ok; the caller has to ask Ok() before saving the result.
std::string Writer::Framed(std::uint16_t version) const
{
  const std::uint32_t sum = Checksum(m_body.data(), m_body.size());
  std::string file;
  file.push_back(static_cast<char>(version));
  file.push_back(static_cast<char>(version >> 8));
  for (int i = 0; i < 4; ++i)
    file.push_back(static_cast<char>(sum >> (8 * i)));
  file.append(reinterpret_cast<const char*>(m_body.data()), m_body.size());
  return file;
}

// On success body points into file and copies nothing, so file must outlive it unchanged. Fewer
// than the six header bytes fail, and on false body is left as it was.
bool Reader::Unframe(const std::vector<std::uint8_t>& file, std::uint16_t version, Reader& body)
{
  if (file.size() < 6)
    return false;
  const std::uint16_t stored = static_cast<std::uint16_t>(file[0] | file[1] << 8);
  const std::uint32_t sum = std::uint32_t(file[2]) | std::uint32_t(file[3]) << 8 |
                            std::uint32_t(file[4]) << 16 | std::uint32_t(file[5]) << 24;
  if (stored != version || sum == 0 || sum != Checksum(file.data() + 6, file.size() - 6))
    return false;
  body = Reader(file.data() + 6, file.size() - 6);
  return true;
}

// The other read methods all come down to this one. m_at does not pass m_n, so the subtraction
// cannot wrap. On a short read the output is zeroed and later reads fail too, which gives callers
// defined values until they ask Ok().
bool Reader::Take(void* out, std::size_t n)
{
  // Comes before memset and memcpy, as the data() of an empty vector may be null.
  if (n == 0)
    return m_ok;
  if (!m_ok || m_n - m_at < n) {
    m_ok = false;
    std::memset(out, 0, n);
    return false;
  }
  std::memcpy(out, m_p + m_at, n);
  m_at += n;
  return true;
}

std::uint16_t Reader::U16()
{
  std::uint8_t b[2];
  Take(b, 2);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t Reader::U32()
{
  // Read in a statement of its own: with two U16() calls in one expression the order of the halves
  // would be unspecified.
  const std::uint32_t low = U16();
  return low | std::uint32_t(U16()) << 16;
}

std::uint64_t Reader::U64()
{
  const std::uint64_t low = U32();
  return low | std::uint64_t(U32()) << 32;
}

float Reader::F32()
{
  return std::bit_cast<float>(U32());
}

double Reader::F64()
{
  return std::bit_cast<double>(U64());
}

void Reader::Bytes(void* out, std::size_t n)
{
  Take(out, n);
}

// The count is checked before the string is allocated, so a damaged count costs at most max bytes.
std::string Reader::NarrowStr(std::uint16_t max)
{
  const std::uint16_t count = U16();
  if (count > max) {
    m_ok = false;
    return std::string();
  }
  std::string text(count, '\0');
  Take(text.data(), count);
  return m_ok ? text : std::string();
}

std::wstring Reader::Str(std::uint16_t max)
{
  return Utf8ToString(NarrowStr(max));
}

namespace {
// A client's project settings hold what its settings message carried: a project name of up to
// 80 bytes and surface and alignment names of up to 140.
constexpr std::uint16_t kProjectNameMax = CWIProjectSettings::kMaxProject - 1;
constexpr std::uint16_t kSurfaceNameMax = CWIProjectSettings::kMaxSurface - 1;
} // namespace

void WriteClient(Writer& w, const CVeskClient& client)
{
  // The site's client list carries names and sub-types longer than the 64 bytes the record holds.
  w.U32(client.GetID()).CutStr(client.GetName(), 64).Str(client.addressText, 64).U32(client.GetClientType());
  w.CutStr(client.GetClientSubType(), 64).U32(client.GetMachineId());
  // Stored as the struct's raw memory, so a change to VeskMachinePosition changes the file format
  // and needs a new kClientVersion.
  w.Bytes(&client.Position(), sizeof(VeskMachinePosition));
  w.U32(client.announcedHostObjectSize).Bytes(client.announcedHostObjectDigest, 16);
  w.U32(client.heldHostObjectSize).Bytes(client.heldHostObjectDigest, 16);
  w.Str(client.GetProjectName(), kProjectNameMax)
      .Str(client.GetDesignSurface(), kSurfaceNameMax)
      .F64(client.GetDesignSurfaceOffset());
  w.Str(client.GetAsBuiltSurface(), kSurfaceNameMax).Str(client.GetAlignment(), kSurfaceNameMax);
}

CVeskClient ReadClient(Reader& r)
{
  const std::uint32_t id = r.U32();
  const std::wstring name = r.Str(64);
  CVeskClient client(id, name);
  client.addressText = r.Str(64);
  client.SetClientType(static_cast<VeskClientType>(r.U32()));
  client.SetClientSubType(r.Str(64));
  client.SetMachineId(r.U32());
  VeskMachinePosition position{};
  r.Bytes(&position, sizeof(position));
  client.SetPosition(position);
  client.announcedHostObjectSize = r.U32();
  r.Bytes(client.announcedHostObjectDigest, 16);
  client.heldHostObjectSize = r.U32();
  r.Bytes(client.heldHostObjectDigest, 16);
  const std::wstring project = r.Str(kProjectNameMax), design = r.Str(kSurfaceNameMax);
  const double offset = r.F64();
  const std::wstring asBuilt = r.Str(kSurfaceNameMax), alignment = r.Str(kSurfaceNameMax);
  client.SetProjectSettings(project, design, offset, asBuilt, alignment);
  // Set for stored settings as well, so that PublishLists posts them like settings just received.
  client.projectSettingsChanged =
      !project.empty() || !design.empty() || !asBuilt.empty() || !alignment.empty() || offset != 0;
  // The object's bytes are not part of the record; ValidateHeldHostObject loads them from the
  // cache file or resets the held size.
  client.heldHostObject.clear();
  return client;
}

void WriteNamed(Writer& w, const CVeskCollectionElement& element)
{
  w.U32(element.GetID()).Str(element.GetName(), 64);
}

bool ReadNamed(Reader& r, std::uint32_t& id, std::wstring& name)
{
  id = r.U32();
  name = r.Str(64);
  return r.Ok();
}

void WriteCamera(Writer& w, const CVeskCamera& camera)
{
  w.U32(camera.GetID())
      .CutStr(camera.GetName(), 64)
      .U32(camera.GetClientId())
      .Str(camera.GetAddressText(), 64);
}

CVeskCamera ReadCamera(Reader& r)
{
  const std::uint32_t id = r.U32();
  const std::wstring name = r.Str(64);
  const std::uint32_t clientId = r.U32();
  // One read is left for the argument list; with two, their order would be unspecified.
  return CVeskCamera(id, name, clientId, r.NarrowStr(64));
}

void WriteMaterialFactor(Writer& w, const CVeskMaterialFactor& factor)
{
  w.U32(factor.GetID()).F32(factor.BulkingFactor()).F32(factor.ProductionRate());
}

CVeskMaterialFactor ReadMaterialFactor(Reader& r)
{
  const std::uint32_t id = r.U32();
  const float bulking = r.F32();
  return CVeskMaterialFactor(id, bulking, r.F32());
}

void WriteMachineSubType(Writer& w, const CVeskMachineSubType& subType)
{
  w.U32(subType.GetID()).Str(subType.Description(), 255).F32(subType.CapacityRate());
  w.U16(static_cast<std::uint16_t>(subType.CapacityRateUnitId()));
}

CVeskMachineSubType ReadMachineSubType(Reader& r)
{
  const std::uint32_t id = r.U32();
  CVeskMachineSubType subType(id, r.Str(255));
  subType.CapacityRate(r.F32());
  subType.CapacityRateUnitId(r.U16());
  return subType;
}

void WriteMachine(Writer& w, const CVeskMachine& machine)
{
  w.U32(machine.GetID()).CutStr(machine.GetName(), 64).CutStr(machine.secondText, 64).U16(machine.entryValue);
  w.Bytes(machine.uuid, 16);
}

CVeskMachine ReadMachine(Reader& r)
{
  const std::uint32_t id = r.U32();
  CVeskMachine machine(id, r.Str(64));
  machine.secondText = r.Str(64);
  machine.entryValue = r.U16();
  r.Bytes(machine.uuid, 16);
  return machine;
}

void WriteActiveTask(Writer& w, std::uint32_t taskId, const CVeskTaskDetail* detail)
{
  w.U32(taskId);
  if (taskId == 0)
    return;
  // Written when there are no details, so that the layout after an id other than 0 is the same
  // with or without them.
  const CVeskTaskDetail empty(taskId);
  const CVeskTaskDetail& d = detail ? *detail : empty;
  w.Str(d.GetDescription(), kTaskTextMax).Str(d.GetDesignSurface(), kTaskTextMax);
  w.U64(d.GetUtcStartDate()).U32(d.GetDuration()).U64(d.GetActualUtcStartDate());
  w.U32(d.GetMaterialId()).U32(d.GetActivityId()).U32(d.GetAsbuiltLayerId()).U32(d.GetDesignSurfaceFileId());
  w.F32(d.GetTotalVolume()).F32(d.GetPercentComplete()).F64(d.GetSurfaceOffset());
  w.U32(static_cast<std::uint32_t>(d.GetStatus())).Bytes(&d.GetTypeUuid(), sizeof(VeskGuid_t));
  const CVeskBlob& blob = d.GetBlob();
  // The length is written even when it is 0, since the reader expects it before the allocations.
  w.U16(blob.Size());
  if (blob.Size() > 0)
    w.Bytes(blob.Get(), blob.Size());
  w.U32(static_cast<std::uint32_t>(d.Allocations().size()));
  for (const VeskAllocation& a : d.Allocations())
    w.F32(a.amount).U32(a.resourceId);
  w.U32(static_cast<std::uint32_t>(d.Reservations().size()));
  for (const VeskReservation& r : d.Reservations())
    w.U32(r.id).F32(r.value);
  w.U32(static_cast<std::uint32_t>(d.Dependencies().size()));
  for (const VeskDependency& dep : d.Dependencies())
    w.U32(dep.taskId).U16(dep.value);
  w.U32(static_cast<std::uint32_t>(d.Areas().size()));
  for (const CVeskArea& area : d.Areas()) {
    // An area too large for its 16-bit length fails the writer: the file is not saved.
    if (area.GetBlobSize() > 0xFFFF) {
      w.Fail();
      return;
    }
    CVeskBlob form(static_cast<std::uint16_t>(area.GetBlobSize()));
    area.GetBlob(form);
    w.U16(form.Size()).Bytes(form.Get(), form.Size());
  }
}

namespace {

// Reads a u32 count, then entries one by one until the count or the bytes end: a stored count
// alone sizes nothing.
template <class T, class Read> void ReadCounted(Reader& r, CVeskTaskList<T>& list, Read read)
{
  for (std::uint32_t i = 0, n = r.U32(); r.Ok() && i < n; ++i) {
    const T entry = read();
    // An entry cut short by the end of the bytes is not kept. With a count of 1000 and 20 bytes
    // left, two allocations of 8 bytes are added; the third gets its amount, lacks its id and ends
    // the loop.
    if (r.Ok())
      list.push_back(entry);
  }
}

} // namespace

// Builds the details in a local object and copies them out at the end, so that detail is unchanged
// on false; taskId is overwritten in either case. Id 0 ends the record and leaves detail alone
// too.
bool ReadActiveTask(Reader& r, std::uint32_t& taskId, CVeskTaskDetail& detail)
{
  taskId = r.U32();
  if (!r.Ok() || taskId == 0)
    return r.Ok();
  CVeskTaskDetail d(taskId);
  d.SetDescription(r.Str(kTaskTextMax));
  d.SetDesignSurface(r.Str(kTaskTextMax));
  d.SetUtcStartDate(r.U64());
  d.SetDuration(r.U32());
  d.SetActualUtcStartDate(r.U64());
  d.SetMaterialId(r.U32());
  d.SetActivityId(r.U32());
  d.SetAsbuiltLayerId(r.U32());
  d.SetDesignSurfaceFileId(r.U32());
  d.SetTotalVolume(r.F32());
  d.SetPercentComplete(r.F32());
  d.SetSurfaceOffset(r.F64());
  d.SetStatus(static_cast<CVeskTaskDetail::TaskStatus>(r.U32()));
  VeskGuid_t uuid{};
  r.Bytes(&uuid, sizeof(uuid));
  d.SetTypeUuid(uuid);
  const std::uint16_t blobLength = r.U16();
  if (blobLength > 0) {
    std::vector<std::uint8_t> bytes(blobLength);
    r.Bytes(bytes.data(), bytes.size());
    d.SetBlob(bytes.data(), blobLength);
  }
  // The fields are read in separate statements in the writer's order, which differs between the
  // kinds: amount before id for allocations, id before value for reservations.
  ReadCounted(r, d.Allocations(), [&] {
    VeskAllocation a;
    a.amount = r.F32();
    a.resourceId = r.U32();
    return a;
  });
  ReadCounted(r, d.Reservations(), [&] {
    VeskReservation v;
    v.id = r.U32();
    v.value = r.F32();
    return v;
  });
  ReadCounted(r, d.Dependencies(), [&] {
    VeskDependency dep;
    dep.taskId = r.U32();
    dep.value = r.U16();
    return dep;
  });
  for (std::uint32_t i = 0, n = r.U32(); r.Ok() && i < n; ++i) {
    const std::uint16_t length = r.U16();
    std::vector<std::uint8_t> form(length);
    r.Bytes(form.data(), form.size());
    CVeskArea area;
    // Ok() is asked before Set, as a short read leaves the form filled with zeros instead of an
    // area's bytes.
    if (!r.Ok() || !area.Set(form.data(), form.size()))
      return false;
    d.Areas().push_back(area);
  }
  if (!r.Ok())
    return false;
  detail = d;
  return true;
}

} // namespace qelv_vesk::listfile
