// The machine position log file: its head, the embedded machine configuration, the records of
// every format version and the positioning by time.
#include "rigvane/machine/MachinePositionLogFile.h"

#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/File.h"
#include "platform/base/Process.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/machine/XMLMB3Converter.h"
#include "tessam/GeoPoint.h"
#include "zentha/Geodesy.h"
#include "zentha/Paths.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// An angle is stored in steps of pi / 32768, about 0.0055 degrees, so 16 signed bits cover one
// full turn: 16384 is a quarter turn and -32768 is half a turn.
constexpr double kAngleSteps = 32768.0;
// A record within this many milliseconds of the target ends a seek.
constexpr std::int64_t kSeekTolerance = 60000;
// The record layouts of the older versions.
constexpr std::uint32_t kVersion1RecordSize = 31;
constexpr std::uint32_t kVersion2RecordSize = 44;

// The bytes the decoder of a version consumes, which may be less than the record size a file's
// header names. ReadHead takes this as the least record size it accepts, and ReadRecord skips what
// lies beyond it.
std::uint32_t LayoutSize(std::uint32_t version)
{
  if (version == 1)
    return kVersion1RecordSize;
  if (version >= 2 && version <= 6)
    return kVersion2RecordSize;
  if (version == 7)
    return CMachinePositionLogFile::kRecordSize;
  // 0 stands for a version without a known layout, version 0 included; ReadRecord refuses to read
  // records then.
  return 0;
}

// ---- Little-endian fields ----

template <class T> T Get(const std::uint8_t* bytes)
{
  using U = std::make_unsigned_t<T>;
  // The value is assembled in the unsigned type and cast at the end, so the result depends neither
  // on the host's byte order nor on shifting into a sign bit. The bytes 34 12 (hex) give 0x1234.
  U value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
  return static_cast<T>(value);
}

template <class T> void Put(std::uint8_t* bytes, T value)
{
  using U = std::make_unsigned_t<T>;
  const U bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Each field is put at a fixed byte offset instead of copying the struct, whose padding may
// differ: the 8-byte time starts at 12, which is not a multiple of 8. DecodeHeader must keep the
// same offsets.
void EncodeHeader(const mblog_Header& header, std::uint8_t (&bytes)[24])
{
  Put(bytes + 0, header.version);
  Put(bytes + 4, header.infoSize);
  Put(bytes + 8, header.xmlLength);
  Put(bytes + 12, header.firstRecordTime);
  Put(bytes + 20, header.recordSize);
}

void DecodeHeader(const std::uint8_t (&bytes)[24], mblog_Header& header)
{
  header.version = Get<std::uint32_t>(bytes + 0);
  header.infoSize = Get<std::uint32_t>(bytes + 4);
  header.xmlLength = Get<std::uint32_t>(bytes + 8);
  header.firstRecordTime = Get<std::uint64_t>(bytes + 12);
  header.recordSize = Get<std::uint32_t>(bytes + 20);
}

void EncodeRecord(const mblog_PosRecord& r, std::uint8_t (&bytes)[48])
{
  Put(bytes + 0, r.timeOffset);
  Put(bytes + 4, r.flags);
  Put(bytes + 8, r.easting);
  Put(bytes + 12, r.northing);
  Put(bytes + 16, r.elevation);
  Put(bytes + 20, r.pitch);
  Put(bytes + 22, r.roll);
  Put(bytes + 24, r.zero);
  Put(bytes + 26, r.heading);
  Put(bytes + 28, r.activity);
  Put(bytes + 30, r.operatorId);
  Put(bytes + 32, r.delay);
  Put(bytes + 34, r.material);
  for (int i = 0; i < 5; ++i)
    Put(bytes + 36 + 2 * i, r.componentAngles[i]);
  bytes[46] = r.speed;
  bytes[47] = 0;
}

// The fields every layout starts with: time offset, flags, easting, northing, elevation.
void DecodeCommon(const std::uint8_t* bytes, mblog_PosRecord& r)
{
  r.timeOffset = Get<std::uint32_t>(bytes + 0);
  r.flags = Get<std::uint32_t>(bytes + 4);
  r.easting = Get<std::int32_t>(bytes + 8);
  r.northing = Get<std::int32_t>(bytes + 12);
  r.elevation = Get<std::int32_t>(bytes + 16);
}

// The four 16-bit body angles of versions 2 to 7, at offset 20.
void DecodeBodyAngles(const std::uint8_t* bytes, mblog_PosRecord& r)
{
  r.pitch = Get<std::int16_t>(bytes + 20);
  r.roll = Get<std::int16_t>(bytes + 22);
  r.zero = Get<std::int16_t>(bytes + 24);
  r.heading = Get<std::int16_t>(bytes + 26);
}

void DecodeVersion7(const std::uint8_t* bytes, mblog_PosRecord& r)
{
  DecodeCommon(bytes, r);
  DecodeBodyAngles(bytes, r);
  r.activity = Get<std::uint16_t>(bytes + 28);
  r.operatorId = Get<std::uint16_t>(bytes + 30);
  r.delay = Get<std::uint16_t>(bytes + 32);
  r.material = Get<std::uint16_t>(bytes + 34);
  for (int i = 0; i < 5; ++i)
    r.componentAngles[i] = Get<std::int16_t>(bytes + 36 + 2 * i);
  r.speed = bytes[46];
  r.reserved = bytes[47];
}

// Versions 2 to 6: 16-bit body angles, byte-wide speed and ids, five machine angles, material.
void DecodeVersion2(const std::uint8_t* bytes, mblog_PosRecord& r)
{
  // Speed, activity, operator and delay come before the machine angles here, while version 7 puts
  // them in other places and widens all but speed to 16 bits. Only the first 28 bytes can share a
  // decoder with version 7.
  DecodeCommon(bytes, r);
  DecodeBodyAngles(bytes, r);
  r.speed = bytes[28];
  r.activity = bytes[29];
  r.operatorId = bytes[30];
  r.delay = bytes[31];
  for (int i = 0; i < 5; ++i)
    r.componentAngles[i] = Get<std::int16_t>(bytes + 32 + 2 * i);
  r.material = bytes[42];
  r.reserved = bytes[43];
}

// Version 1: body angles as signed bytes of 256 steps, no machine angles and no material.
void DecodeVersion1(const std::uint8_t* bytes, mblog_PosRecord& r)
{
  DecodeCommon(bytes, r);
  std::int16_t* angles[] = {&r.pitch, &r.roll, &r.zero, &r.heading};
  // One step of the signed byte equals 256 steps of the 16-bit angle, so Angle() serves every
  // version: -64 becomes -16384, a quarter turn to the negative side.
  for (int i = 0; i < 4; ++i)
    *angles[i] = static_cast<std::int16_t>(static_cast<std::int8_t>(bytes[20 + i]) * 256);
  r.speed = bytes[24];
  r.activity = bytes[25];
  r.operatorId = bytes[26];
  r.delay = bytes[27];
}

// ---- Scaling ----

// The integer part (toward zero) of a scaled value, kept to the low bits of the field: a
// value that is not finite gives 0.
std::int64_t Truncated(double value)
{
  if (!std::isfinite(value))
    return 0;
  // Casting a double outside the range of the integer type is undefined in C++, so the value is
  // first held within a bound that 64 bits can take.
  constexpr double kBound = 4.0e18;
  return static_cast<std::int64_t>(std::trunc(std::fmax(-kBound, std::fmin(kBound, value))));
}

// Keeping the low 16 bits wraps an angle by whole turns, since 65536 steps make one turn. A
// heading of 270 degrees is 49152 steps and is stored as -16384, which reads back as -90 degrees.
std::int16_t LowWord(std::int64_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// Body angles: integer part of angle * 32768 / pi + 0.5.
std::int16_t BodyAngle(double radians) { return LowWord(Truncated(radians * kAngleSteps / kPi + 0.5)); }

// Machine angles without a machine to encode them: rounded half away from zero.
std::int16_t MachineAngle(double radians)
{
  const double scaled = radians * kAngleSteps / kPi;
  return LowWord(Truncated(scaled + (radians > 0 ? 0.5 : -0.5)));
}

double Angle(std::int16_t value) { return value * kPi / kAngleSteps; }

// A coordinate in its field's unit, rounded half away from zero (so that a negative value read
// back and written again keeps its bytes), or false when it is not finite or does not fit 32
// bits.
bool Scaled(double metres, double perMetre, std::int32_t& out)
{
  // The limits are checked after the half is added but before truncation, so values that truncate
  // to either end of the 32-bit range still pass. With 100 per metre, -1.234 m gives -123.9 and is
  // stored as -123. The caller's field is untouched on failure.
  const double scaled = metres * perMetre + (metres < 0 ? -0.5 : 0.5);
  if (!std::isfinite(scaled) || scaled <= -2147483649.0 || scaled >= 2147483648.0)
    return false;
  out = static_cast<std::int32_t>(std::trunc(scaled));
  return true;
}

// Puts the file position back where it was, whatever the operation left.
class PositionKeeper {
public:
  explicit PositionKeeper(CFile& file) : m_file(file), m_position(file.GetPosition()) {}
  ~PositionKeeper()
  {
    // A destructor must not let an exception out, least of all while another one is unwinding the
    // stack, so a failed seek is dropped here.
    try {
      m_file.Seek(static_cast<LONGLONG>(m_position), CFile::begin);
    } catch (CException* error) {
      error->Delete();
    }
  }
  PositionKeeper(const PositionKeeper&) = delete;
  PositionKeeper& operator=(const PositionKeeper&) = delete;
  // Changes the place to return to, for an operation that moves the data the saved position
  // pointed at; SetMachineInfo needs it when the first record's offset shifts.
  void MoveTo(ULONGLONG position) { m_position = position; }
  ULONGLONG Position() const { return m_position; }

private:
  CFile& m_file;
  ULONGLONG m_position;
};

// Runs `body`, answering `failed` for a framework exception it raises.
template <class Body, class Result> Result Guarded(Body body, Result failed)
{
  // Only exceptions thrown as CException pointers are caught, and deleted, here; others pass
  // through. Objects inside the body, such as a PositionKeeper, are destroyed before the handler
  // runs, so the file position is already restored when `failed` is returned.
  try {
    return body();
  } catch (CException* error) {
    error->Delete();
    return failed;
  }
}

CString TemporaryMachineFilePath()
{
  // The process id keeps two processes apart. Within one process the name is the same each time,
  // so the file has to be deleted after use or the next WritePrivateFile finds the name taken.
  CString name;
  name.Format(L"_mobj_%i.mx3", static_cast<int>(::GetCurrentProcessId()));
  return _tempFilePath() + name;
}

// The bytes into a new file that only the owner may read; false when the name is taken or the
// write fails (nothing is left behind then).
bool WritePrivateFile(const CString& path, const std::string& bytes)
{
  // CREATE_NEW fails when the name exists, so a file or link already placed there is neither
  // overwritten nor followed by the write. The share mode of 0 keeps others from opening it during
  // the write.
  HANDLE file = ::CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_OWNER_ONLY, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  const bool ok = bytes.empty() || (::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                                    written == bytes.size());
  ::CloseHandle(file);
  if (!ok)
    ::DeleteFileW(path.GetString());
  return ok;
}

} // namespace

// ---- Life ----

CMachinePositionLogFile::CMachinePositionLogFile() = default;

// CMachinePositionLog closes its file in its own destructor, which runs first; this handles a file
// still open in an object used without that class.
CMachinePositionLogFile::~CMachinePositionLogFile()
{
  if (IsOpen())
    Abort();
}

// Zeros make the other methods decline: no first time means no records to read or seek, a record
// size of 0 gives a count of 0, and version 0 has no layout. Closing does not call this, so
// methods test IsOpen before relying on these fields.
void CMachinePositionLogFile::ForgetFormat()
{
  m_firstRecordOffset = 0;
  m_firstRecordTime = 0;
  m_recordSize = 0;
  m_version = 0;
}

BOOL CMachinePositionLogFile::Open(LPCWSTR path, UINT openFlags, CFileException* error)
{
  // Sends the wide-string overload through the one below, so a file opened this way also gets its
  // head written or checked. A null path is treated as an empty one.
  return Open(CString(path ? path : L""), openFlags, error);
}

int CMachinePositionLogFile::Open(const CString& path, UINT openFlags, CFileException* error)
{
  ForgetFormat();
  if (!CFile::Open(path.GetString(), openFlags, error))
    return 0;
  // modeCreate alone decides whether a head is written or read. If that step fails, the object
  // ends up closed with no format, and `error` carries nothing about it, because only CFile::Open
  // is given that argument.
  const bool ok = Guarded([&] { return (openFlags & modeCreate) ? StartNewFile() : ReadHead(); }, false);
  if (!ok) {
    Abort();
    ForgetFormat();
  }
  return ok ? 1 : 0;
}

bool CMachinePositionLogFile::StartNewFile()
{
  std::uint8_t length[4];
  Put(length, kHeaderLength);
  Write(length, sizeof length);
  // A first record time of 0 marks a file without records; the first WritePosition replaces it.
  // The configuration area gets its size here but no content, which SetMachineInfo supplies.
  WriteHeader(mblog_Header{kVersion, kInfoSize, 0, 0, kRecordSize});
  Flush();
  Seek(kFirstRecordOffset, begin);
  m_firstRecordOffset = static_cast<std::int32_t>(kFirstRecordOffset);
  m_firstRecordTime = 0;
  m_recordSize = kRecordSize;
  m_version = kVersion;
  return true;
}

bool CMachinePositionLogFile::ReadHead()
{
  mblog_Header header;
  std::uint32_t headerLength = 0;
  if (!ReadHeader(header, headerLength) || header.version > kVersion)
    return false;
  const std::uint32_t layout = LayoutSize(header.version);
  // A record may be longer than its known layout but not shorter: a version 2 file needs at least
  // 44 bytes per record. The upper limit rejects absurd sizes from a damaged header.
  if (header.recordSize < layout || header.recordSize > kMaxRecordSize)
    return false;
  m_version = header.version;
  m_firstRecordTime = header.firstRecordTime;
  m_recordSize = header.recordSize;
  // The offset is computed from the file's own sizes, since both the header and the configuration
  // area may differ from those of a new file. A header of 24 bytes and an area of 1000 put the
  // first record at 4 + 24 + 1000 = 1028.
  m_firstRecordOffset = static_cast<std::int32_t>(4 + headerLength + header.infoSize);
  Seek(m_firstRecordOffset, begin);
  return true;
}

// Reads the length word and the 24 known header bytes, bounding both sizes before a caller
// computes offsets from them. It moves the file position, so callers on an open log hold a
// PositionKeeper. xmlLength is not compared with infoSize here; each user of it does that.
bool CMachinePositionLogFile::ReadHeader(mblog_Header& header, std::uint32_t& headerLength)
{
  Seek(0, begin);
  std::uint8_t length[4];
  if (Read(length, sizeof length) != sizeof length)
    return false;
  headerLength = Get<std::uint32_t>(length);
  if (headerLength < kHeaderLength || headerLength > kMaxHeaderLength)
    return false;
  std::uint8_t bytes[24];
  if (Read(bytes, sizeof bytes) != sizeof bytes)
    return false;
  DecodeHeader(bytes, header);
  return header.infoSize <= kMaxInfoSize;
}

void CMachinePositionLogFile::WriteHeader(const mblog_Header& header)
{
  std::uint8_t bytes[24];
  EncodeHeader(header, bytes);
  // The length word in the first four bytes is left alone, and so are the bytes of a header longer
  // than 24. Callers therefore change a header that they read first instead of building a new one.
  Seek(4, begin);
  Write(bytes, sizeof bytes);
}

// ---- The machine's configuration ----

std::string CMachinePositionLogFile::MachineXML(CMachine* machine)
{
  CXMLMachineFile document;
  // An empty string means that no document could be made. SetMachineInfo(CMachine*) takes it as a
  // failure and leaves the stored configuration as it was.
  if (!machine || !document.NewDocument())
    return {};
  machine->BuildXML(document);
  const CStringA text = document.WriteToStringUtf8(false);
  return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

bool CMachinePositionLogFile::SetMachineInfo(CMachine* machine)
{
  if (!machine || !IsOpen())
    return false;
  const std::string xml = MachineXML(machine);
  return !xml.empty() && SetMachineInfo(xml);
}

bool CMachinePositionLogFile::SetMachineInfo(const std::string& xml)
{
  if (!IsOpen() || xml.size() > kMaxInfoSize)
    return false;
  return Guarded(
      [&] {
        // Writing the configuration moves the file position, yet WritePosition puts its record
        // wherever the position stands. Restoring it keeps the next record out of the
        // configuration area.
        PositionKeeper keep(*this);
        mblog_Header header;
        std::uint32_t headerLength = 0;
        if (!ReadHeader(header, headerLength))
          return false;
        const ULONGLONG areaStart = 4 + headerLength;
        std::uint32_t infoSize = header.infoSize;
        // A document that fits keeps the area's size, so existing records stay where they are. A
        // larger one stretches the area and moves the first record: with a 24-byte header, 1000
        // bytes growing to 1500 shifts it from 1028 to 1528. With records present that would
        // overwrite them, hence the refusal.
        if (xml.size() > infoSize) {
          // The area grows only while nothing lies behind it.
          if (header.firstRecordTime != 0 || GetLength() > areaStart + infoSize)
            return false;
          infoSize = static_cast<std::uint32_t>(xml.size());
        }
        // The old length is limited to the area, so a damaged xmlLength cannot make the zero fill
        // run into the records. An old document of 900 bytes replaced by one of 600 gets 300 zeros
        // after it.
        const std::uint32_t oldLength = std::min(header.xmlLength, header.infoSize);
        header.infoSize = infoSize;
        header.xmlLength = static_cast<std::uint32_t>(xml.size());
        WriteHeader(header);
        Seek(static_cast<LONGLONG>(areaStart), begin);
        if (!xml.empty())
          Write(xml.data(), static_cast<UINT>(xml.size()));
        // What an earlier, longer document left reads as unused bytes.
        if (oldLength > xml.size()) {
          const std::vector<std::uint8_t> zeros(oldLength - xml.size(), 0);
          Write(zeros.data(), static_cast<UINT>(zeros.size()));
        }
        Flush();
        const ULONGLONG firstRecord = areaStart + infoSize;
        // A position standing at the first record follows it to its new offset, so that the first
        // record written after the configuration starts where readers expect it. Any other
        // position is restored unchanged.
        if (keep.Position() == static_cast<ULONGLONG>(m_firstRecordOffset))
          keep.MoveTo(firstRecord);
        m_firstRecordOffset = static_cast<std::int32_t>(firstRecord);
        return true;
      },
      false);
}

bool CMachinePositionLogFile::GetMachineInfo(std::string& xml)
{
  xml.clear();
  if (!IsOpen())
    return false;
  return Guarded(
      [&] {
        // Reading the configuration leaves the file position as it was, so it can be done between
        // two writes or reads of records; Roll does this on the file being recorded.
        PositionKeeper keep(*this);
        mblog_Header header;
        std::uint32_t headerLength = 0;
        if (!ReadHeader(header, headerLength) || header.xmlLength > header.infoSize)
          return false;
        Seek(4 + headerLength, begin);
        xml.resize(header.xmlLength);
        // A document cut short by the end of the file is cleared and reported as a failure, not
        // handed on in part.
        if (header.xmlLength > 0 && Read(xml.data(), header.xmlLength) != header.xmlLength) {
          xml.clear();
          return false;
        }
        return true;
      },
      false);
}

// Loads the embedded configuration into `file` by way of a temporary file, because both the reader
// and the converter take a path. The temporary file is removed whether or not loading succeeds.
bool CMachinePositionLogFile::GetMachineXML(CXMLMachineFile& file)
{
  std::string bytes;
  if (!GetMachineInfo(bytes))
    return false;
  const CString path = TemporaryMachineFilePath();
  if (!WritePrivateFile(path, bytes))
    return false;
  bool loaded = false;
  if (file.NewDocument()) {
    // Files from version 3 on hold a document the current reader loads directly; earlier ones go
    // through the converter, which fills the same `file`.
    if (m_version >= 3) {
      loaded = file.ReadFromFile(path);
    } else {
      CXMLMB3Converter converter;
      loaded = converter.LoadAndConvert(path, file);
    }
  }
  ::DeleteFileW(path.GetString());
  return loaded;
}

// Builds a machine from the log alone: the name in the configuration's header tells the factory
// what to create, and the whole document supplies the rest. A null result means that some step
// failed.
CVirtualMachine* CMachinePositionLogFile::GetMachineInfo()
{
  CXMLMachineFile file;
  if (!GetMachineXML(file))
    return nullptr;
  XMLMachine header;
  if (!file.ExtractHeader(header, 0))
    return nullptr;
  CMachineFactory* factory = CMachineFactory::Instance();
  return factory ? factory->CreateVirtualMachine(header.Name, &file) : nullptr;
}

bool CMachinePositionLogFile::GetFileInfo(CString& machineName, std::uint64_t& firstTime)
{
  if (!IsOpen())
    return false;
  const bool headerRead = Guarded(
      [&] {
        PositionKeeper keep(*this);
        mblog_Header header;
        std::uint32_t headerLength = 0;
        if (!ReadHeader(header, headerLength))
          return false;
        firstTime = header.firstRecordTime;
        return true;
      },
      false);
  if (!headerRead)
    return false;
  // The answer is already true once the header was read. When the configuration cannot be loaded,
  // machineName keeps the caller's value, and firstTime is still valid, 0 for a file without
  // records.
  CXMLMachineFile file;
  XMLMachine header;
  if (GetMachineXML(file) && file.ExtractHeader(header, 0))
    machineName = header.Name;
  return true;
}

// ---- Records ----

std::uint64_t CMachinePositionLogFile::GetRecordCount() const
{
  if (!IsOpen() || m_recordSize == 0)
    return 0;
  const ULONGLONG length = Guarded([&] { return GetLength(); }, ULONGLONG{0});
  const ULONGLONG first = static_cast<ULONGLONG>(m_firstRecordOffset);
  // Only whole records count. With the first record at 1028, 48-byte records and a length of 1200,
  // 172 bytes give 3 records and the 28 left over are ignored. A new file may still be shorter
  // than the first record's offset, which gives 0 instead of an unsigned wrap.
  return length > first ? (length - first) / m_recordSize : 0;
}

bool CMachinePositionLogFile::FixFirstRecordTime(std::uint64_t time)
{
  PositionKeeper keep(*this);
  mblog_Header header;
  std::uint32_t headerLength = 0;
  if (!ReadHeader(header, headerLength))
    return false;
  // The header on disk is changed before the member, so if the write raises an exception the
  // member stays 0 and the next position tries again. The file position is restored for the record
  // that follows.
  header.firstRecordTime = time;
  WriteHeader(header);
  Flush();
  m_firstRecordTime = time;
  return true;
}

bool CMachinePositionLogFile::BuildRecord(const mblog_Position& position, CMachine* machine,
                                          mblog_PosRecord& record) const
{
  // Offsets are unsigned milliseconds from the first record, so an earlier time would wrap to a
  // huge offset and is refused. WritePosition sets the first time beforehand, which gives the
  // first record the offset 0.
  if (position.time < m_firstRecordTime || position.time - m_firstRecordTime > kMaxTimeOffset)
    return false;
  // Easting and northing are stored in centimetres and elevation in millimetres: 123.45 m becomes
  // 12345 and an elevation of 67.891 m becomes 67891. One coordinate that does not fit rejects the
  // whole record.
  if (!Scaled(position.easting, 100.0, record.easting) || !Scaled(position.northing, 100.0, record.northing) ||
      !Scaled(position.elevation, 1000.0, record.elevation))
    return false;
  record.timeOffset = static_cast<std::uint32_t>(position.time - m_firstRecordTime);
  record.flags = position.flags;
  record.pitch = BodyAngle(position.mainSlope);
  record.roll = BodyAngle(position.crossSlope);
  record.zero = BodyAngle(position.zero);
  record.heading = BodyAngle(position.heading);
  record.activity = position.activity;
  record.operatorId = position.operatorId;
  record.delay = position.delay;
  record.material = position.material;
  if (machine && m_version >= 7) {
    // EncodeLogAngles takes a pointer it may write through, so it works on a copy and the caller's
    // position stays as it was.
    mblog_Position copy = position;
    WORD words[5] = {};
    machine->EncodeLogAngles(&copy, words);
    for (int i = 0; i < 5; ++i)
      record.componentAngles[i] = static_cast<std::int16_t>(words[i]);
  } else {
    for (int i = 0; i < 5; ++i)
      record.componentAngles[i] = MachineAngle(position.componentAngles[i]);
  }
  // Speed is kept in tenths in one byte, which covers 0 to 25.5: 2.34 gives 23.9 and is stored as
  // 23, read back as 2.3.
  record.speed = static_cast<std::uint8_t>(static_cast<std::uint64_t>(Truncated(position.velocity * 10.0 + 0.5)));
  record.reserved = 0;
  return true;
}

int CMachinePositionLogFile::WritePosition(const mblog_Position& position, CMachine* machine)
{
  // Only a file of this version's records takes new ones; a time of 0 would mark it empty.
  if (!IsOpen() || m_version != kVersion || m_recordSize != kRecordSize || position.time == 0)
    return 0;
  return Guarded(
      [&] {
        // This has to come before BuildRecord, which computes the offset from m_firstRecordTime.
        // The record is then written at the current file position, without a seek to the end, so a
        // caller that has read or sought must position the file first.
        if (m_firstRecordTime == 0 && !FixFirstRecordTime(position.time))
          return 0;
        mblog_PosRecord record;
        if (!BuildRecord(position, machine, record))
          return 0;
        std::uint8_t bytes[48];
        EncodeRecord(record, bytes);
        Write(bytes, sizeof bytes);
        return 1;
      },
      0);
}

bool CMachinePositionLogFile::ReadRecord(mblog_PosRecord& record)
{
  const std::uint32_t layout = LayoutSize(m_version);
  if (!IsOpen() || layout == 0 || m_recordSize < layout)
    return false;
  std::uint8_t bytes[48] = {};
  if (Read(bytes, layout) != layout)
    return false;
  // The part of a longer record that this reader does not know is stepped over.
  if (const std::uint32_t rest = m_recordSize - layout; rest > 0) {
    // When the unknown tail is incomplete, the record is treated as cut off. The position goes to
    // the end, so a further read fails too instead of starting inside the broken record.
    if (GetLength() - GetPosition() < rest) {
      SeekToEnd();
      return false;
    }
    Seek(rest, current);
  }
  // Resetting the record first gives the fields an older layout lacks, such as the machine angles
  // and material of version 1, their defaults and not values from an earlier read.
  record = mblog_PosRecord();
  if (m_version == 7)
    DecodeVersion7(bytes, record);
  else if (m_version == 1)
    DecodeVersion1(bytes, record);
  else
    DecodeVersion2(bytes, record);
  return true;
}

// Reverses BuildRecord, scale for scale. The machine's DecodeLogAngles is called last, when the
// position already holds the time, coordinates and body angles it may draw on.
void CMachinePositionLogFile::DecodeRecord(const mblog_PosRecord& record, mblog_Position& position,
                                           CMachine* machine) const
{
  position = mblog_Position();
  position.time = m_firstRecordTime + record.timeOffset;
  position.flags = record.flags;
  position.activity = record.activity;
  position.operatorId = record.operatorId;
  position.delay = record.delay;
  position.material = record.material;
  position.easting = record.easting / 100.0;
  position.northing = record.northing / 100.0;
  position.elevation = record.elevation / 1000.0;
  position.mainSlope = Angle(record.pitch);
  position.crossSlope = Angle(record.roll);
  position.zero = Angle(record.zero);
  position.heading = Angle(record.heading);
  position.velocity = record.speed / 10.0;
  if (machine && m_version >= 7) {
    WORD words[5];
    for (int i = 0; i < 5; ++i)
      words[i] = static_cast<WORD>(record.componentAngles[i]);
    machine->DecodeLogAngles(&position, words);
  } else {
    for (int i = 0; i < 5; ++i)
      position.componentAngles[i] = Angle(record.componentAngles[i]);
  }
}

int CMachinePositionLogFile::ReadPosition(mblog_Position& position, CMachine* machine)
{
  // Each successful read leaves the file at the next record, so repeated calls walk through the
  // log until 0 marks its end. `position` is left untouched when no record could be read.
  if (!IsOpen() || m_firstRecordTime == 0)
    return 0;
  return Guarded(
      [&] {
        mblog_PosRecord record;
        if (!ReadRecord(record))
          return 0;
        DecodeRecord(record, position, machine);
        return 1;
      },
      0);
}

// ---- Positioning ----

void CMachinePositionLogFile::SeekToRecord(std::uint64_t index)
{
  Seek(static_cast<LONGLONG>(m_firstRecordOffset + index * m_recordSize), begin);
}

bool CMachinePositionLogFile::StepBack(std::uint64_t records)
{
  const ULONGLONG back = records * m_recordSize;
  const ULONGLONG position = GetPosition();
  // Refusing before the seek keeps the position out of the head and leaves it unchanged. With the
  // first record at 1028 and 48-byte records, two steps back from 1124 reach 1028, and three are
  // refused.
  if (position < static_cast<ULONGLONG>(m_firstRecordOffset) + back)
    return false;
  Seek(static_cast<LONGLONG>(position - back), begin);
  return true;
}

void CMachinePositionLogFile::PlaceAtOrigin(UINT origin)
{
  const std::uint64_t count = GetRecordCount();
  // Origin 2 means the start of the last record, not the end of the file, so that a walk has
  // something to read. Origin 1 rounds down to a record's start: 1100 becomes 1076 with the first
  // record at 1028 and 48 bytes each. Other values start at the first record.
  if (origin == 2) {
    SeekToRecord(count > 0 ? count - 1 : 0);
  } else if (origin == 1 && m_recordSize > 0) {
    const ULONGLONG position = GetPosition();
    const ULONGLONG first = static_cast<ULONGLONG>(m_firstRecordOffset);
    SeekToRecord(position > first ? (position - first) / m_recordSize : 0);
  } else {
    SeekToRecord(0);
  }
}

int CMachinePositionLogFile::SeekToFirstPosition()
{
  if (!IsOpen())
    return 0;
  return Guarded(
      [&] {
        // The file is positioned even when it has no records, and the 0 returned then only says
        // that there is nothing to read.
        SeekToRecord(0);
        return m_firstRecordTime != 0 ? 1 : 0;
      },
      0);
}

int CMachinePositionLogFile::SeekToLastPosition()
{
  if (!IsOpen())
    return 0;
  return Guarded(
      [&] {
        const std::uint64_t count = GetRecordCount();
        if (m_firstRecordTime == 0 || count == 0) {
          SeekToRecord(0);
          return 0;
        }
        SeekToRecord(count - 1);
        return 1;
      },
      0);
}

int CMachinePositionLogFile::SeekToPosition(std::uint64_t time, UINT origin)
{
  if (!IsOpen() || m_firstRecordTime == 0)
    return 0;
  if (time < m_firstRecordTime)
    return SeekToFirstPosition();
  // Times past the largest offset a record can hold are limited to it, which also keeps the
  // conversion to a signed value in range. The subtraction cannot wrap, as earlier times were
  // handled above.
  const auto target = static_cast<std::int64_t>(std::min<std::uint64_t>(time - m_firstRecordTime, kMaxTimeOffset));
  return Guarded([&] { return LinearSeek(target, origin); }, 0);
}

// Walks from the origin toward the target: forward while the records lie before it, two back
// (to the record before) when one lies at or after it, until a record within 60 s is no farther
// from the target than the one read before it; the next read returns that record, whichever
// side of the target it lies on. A target inside a gap of more than 60 s on both sides ends at
// the nearer of the two records around it. The first record (offset 0) never serves as the one
// read before.
int CMachinePositionLogFile::LinearSeek(std::int64_t target, UINT origin)
{
  PlaceAtOrigin(origin);
  if (origin == 0 && target == 0)
    return 1;
  std::int64_t previous = 0;
  // Each record is read at most twice before the walk ends; a hostile file ends there too.
  const std::uint64_t limit = 2 * GetRecordCount() + 2;
  for (std::uint64_t step = 0; step < limit; ++step) {
    mblog_PosRecord record;
    if (!ReadRecord(record))
      return 0;
    const std::int64_t c = record.timeOffset;
    const std::int64_t distance = std::llabs(target - c);
    // With records at 0, 1000, 2000 and 3000 ms and a target of 2400, reading 2000 ends the walk:
    // it is 400 from the target, within the 1000 between it and the record before. Having been
    // read, it is stepped back over so that the next read returns it.
    if (previous != 0 && distance <= std::llabs(previous - c) && distance <= kSeekTolerance)
      return StepBack(1) ? 1 : 0;
    // With records at 0, 100000 and 300000 and a target of 180000, the walk passes to 300000,
    // steps back and reads 100000. That one is nearer, 80000 against 120000, so it is stepped back
    // over; otherwise the position already stands before the later record.
    if (c < target && previous > target && previous - target > kSeekTolerance) {
      // c and previous are neighbours around the target; the next read returns the nearer.
      if (target - c <= previous - target && !StepBack(1))
        return 0;
      return 1;
    }
    previous = c;
    if (c < target)
      continue;
    // After a read the position is one record further on, so two steps back reach the record
    // before the one just read.
    if (c == 0 || !StepBack(2))
      return 0;
  }
  return 0;
}

int CMachinePositionLogFile::SeekToPositionBinarySearch(std::uint64_t time, UINT origin)
{
  if (!IsOpen() || m_firstRecordTime == 0)
    return 0;
  if (time < m_firstRecordTime)
    return SeekToFirstPosition();
  const auto target = static_cast<std::int64_t>(std::min<std::uint64_t>(time - m_firstRecordTime, kMaxTimeOffset));
  return Guarded(
      [&] {
        PlaceAtOrigin(origin);
        return BinarySeek(target);
      },
      0);
}

// The first probe within 60 s (strictly less) of the target wins; it need not be the nearest.
int CMachinePositionLogFile::BinarySeek(std::int64_t target)
{
  // Halving works only if offsets rise through the file, which CMachinePositionLog keeps by
  // starting a new file when the clock was set back. The indices are signed so that `high` can
  // become -1 and end the loop.
  const std::uint64_t count = GetRecordCount();
  if (count == 0)
    return 0;
  std::int64_t low = 0;
  std::int64_t high = static_cast<std::int64_t>(count) - 1;
  while (low <= high) {
    // With eight records 100 s apart and a target of 420000, the probes are record 3 (300000),
    // record 5 (500000) and record 4 (400000), which is 20000 away and ends the search.
    const std::int64_t mid = (low + high) / 2;
    SeekToRecord(static_cast<std::uint64_t>(mid));
    mblog_PosRecord record;
    if (!ReadRecord(record))
      return 0;
    const std::int64_t c = record.timeOffset;
    const bool found = c == target || std::llabs(c - target) < kSeekTolerance;
    if (found)
      return StepBack(1) ? 1 : 0;
    if (c > target)
      high = mid - 1;
    else
      low = mid + 1;
  }
  // A target with no record within the tolerance gives 0, where LinearSeek may settle for the
  // nearer neighbour of a gap. The position is then left after the last record probed.
  return 0;
}

// ---- Byte-range locks ----

void CMachinePositionLogFile::LockRange(std::uint32_t position, std::uint32_t count)
{
  // A lock that cannot be had raises a file exception, unlike the reading and writing methods,
  // which answer 0. On a closed file nothing happens. Windows requires UnlockRange to name exactly
  // the range that was locked.
  if (IsOpen() && !::LockFile(m_hFile, position, 0, count, 0))
    CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName.GetString());
}

void CMachinePositionLogFile::UnlockRange(std::uint32_t position, std::uint32_t count)
{
  if (IsOpen() && !::UnlockFile(m_hFile, position, 0, count, 0))
    CFileException::ThrowOsError(static_cast<LONG>(::GetLastError()), m_strFileName.GetString());
}

// ---- Helpers on a position ----

void CMachinePositionLogFile::ReduceToPrimaryPointOfInterest(CMachine* machine, const mblog_Position& position,
                                                             CGeoPoint& point)
{
  if (!machine)
    return;
  // The machine first supplies its point, which is then moved in place by the position's slopes,
  // heading and coordinates; mainSlope enters with its sign reversed. Without a machine the
  // caller's point stays unchanged.
  machine->PrimaryPointOfInterest(point, false);
  CGeo7PTrans transformation(geo_nee{0.0, 0.0, 0.0}, -position.mainSlope, position.crossSlope, position.heading,
                             position.easting, position.northing, position.elevation, 1.0, 0.0, 0.0);
  point.GridTransform(transformation);
}

void CMachinePositionLogFile::MovePosition(mblog_Position& position, double bearing, double distance, double grade)
{
  // geo_nee takes northing before easting, the reverse of the order used for the transformation
  // above. Only the three coordinates are replaced; time, slopes and heading stay as they were.
  const geo_nee from{position.northing, position.easting, position.elevation};
  geo_nee to = from;
  geo_grid_follow2(from, bearing, distance, grade, to);
  position.northing = to.north;
  position.easting = to.east;
  position.elevation = to.elev;
}

void CMachinePositionLogFile::MovePositionTime(mblog_Position& position, std::uint64_t delta)
{
  position.time += delta;
}
