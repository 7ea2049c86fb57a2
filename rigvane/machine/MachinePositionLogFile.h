// CMachinePositionLogFile: a machine position log ("ml3"), a binary file of timed machine
// positions that carries in its head the whole configuration of the machine that produced it.
//
//   0      uint32 header length (24 when written)
//   4      header: version, information-area size, XML length, first record time (uint64),
//          record size
//   28     machine information area: the machine XML as UTF-8, then unused bytes
//   51228  fixed-size position records in time order
//
// All integers little-endian. Versions 1 to 7 are read (1 and 2 carry a legacy binary machine
// description instead of XML); 7 is written. The header's lengths, not constants, place the
// records. One thread uses an object at a time; the log set (CMachinePositionLog) holds its own
// lock around every write.
//
// A file is untrusted: a header length under 24, a record size under its version's record, or
// lengths past the bounds below fail the open; a longer header or record is read for its known
// part and stepped over. Every operation catches the framework's file exceptions and answers
// 0 or false. Machine XML longer than the 51200-byte area enlarges the area (its size recorded in
// the header) while the file holds no record; with records behind it the XML is refused. A
// position before the first record or 2^32 ms or more after it, or with a coordinate that does
// not fit its field, is refused. Coordinates round half away from zero; body angles add a half
// and truncate toward zero, as the format has always stored them.
#pragma once

#include "platform/base/CFile.h"
#include "platform/base/String.h"
#include "rigvane/machine/MachineLogOutput.h"

#include <cstdint>
#include <string>

class CGeoPoint;
class CMachine;
class CVirtualMachine;
class CXMLMachineFile;

#pragma pack(push, 1)
// The header at file offset 4.
struct mblog_Header {
  std::uint32_t version = 7;
  std::uint32_t infoSize = 51200;
  std::uint32_t xmlLength = 0;
  std::uint64_t firstRecordTime = 0; // ms since 1970-01-01 UTC; 0 while no position is held
  std::uint32_t recordSize = 48;
};
static_assert(sizeof(mblog_Header) == 24);

// The record of format version 7 (48 bytes).
struct mblog_PosRecord {
  std::uint32_t timeOffset = 0; // ms after the first record
  std::uint32_t flags = 0;
  std::int32_t easting = 0;   // cm
  std::int32_t northing = 0;  // cm
  std::int32_t elevation = 0; // mm
  std::int16_t pitch = 0;     // angle * 32768 / pi
  std::int16_t roll = 0;
  std::int16_t zero = 0;
  std::int16_t heading = 0;
  std::uint16_t activity = 0;
  std::uint16_t operatorId = 0;
  std::uint16_t delay = 0;
  std::uint16_t material = 0;
  std::int16_t componentAngles[5] = {};
  std::uint8_t speed = 0; // velocity * 10
  std::uint8_t reserved = 0;
};
static_assert(sizeof(mblog_PosRecord) == 48);
#pragma pack(pop)

class CMachinePositionLogFile : public CFile {
public:
  static constexpr std::uint32_t kHeaderLength = 24;
  static constexpr std::uint32_t kInfoSize = 51200;
  static constexpr std::uint32_t kFirstRecordOffset = 4 + kHeaderLength + kInfoSize; // 51228
  static constexpr std::uint32_t kVersion = 7;
  static constexpr std::uint32_t kRecordSize = 48;
  // Bounds a read file must keep.
  static constexpr std::uint32_t kMaxHeaderLength = 4096;
  static constexpr std::uint32_t kMaxInfoSize = 16u << 20;
  static constexpr std::uint32_t kMaxRecordSize = 65536;
  // The largest time offset a record holds.
  static constexpr std::uint64_t kMaxTimeOffset = 0xFFFFFFFFull;

  CMachinePositionLogFile();
  ~CMachinePositionLogFile() override;

  // Create (modeCreate): writes an empty version-7 head and stands at the first record.
  // Otherwise reads the head and stands at the first record. Non-zero on success.
  virtual int Open(const CString& path, UINT openFlags, CFileException* error = nullptr);
  // The framework's own form reaches the same format.
  BOOL Open(LPCWSTR path, UINT openFlags, CFileException* error = nullptr) override;
  bool IsOpen() const { return m_hFile != hFileNull; }

  // The machine's configuration into the information area; the position is kept.
  bool SetMachineInfo(CMachine* machine);
  bool SetMachineInfo(const std::string& xml);
  // The machine's configuration as the information area holds it (UTF-8 machine XML); "" without
  // a machine.
  static std::string MachineXML(CMachine* machine);
  bool GetMachineInfo(std::string& xml);
  // The embedded machine file into `file` (a fresh document).
  bool GetMachineXML(CXMLMachineFile& file);
  // A virtual machine of the embedded machine's class and name; null when none can be read.
  // The caller owns it.
  CVirtualMachine* GetMachineInfo();
  bool GetFileInfo(CString& machineName, std::uint64_t& firstTime);

  // Appends one record; 1 when written.
  virtual int WritePosition(const mblog_Position& position, CMachine* machine = nullptr);
  // Reads the record at the position; 1 when read.
  int ReadPosition(mblog_Position& position, CMachine* machine = nullptr);

  int SeekToFirstPosition();
  int SeekToLastPosition();
  // Origin 0: from the first record, 1: from here, 2: from the last record.
  int SeekToPosition(std::uint64_t time, UINT origin);
  int SeekToPositionBinarySearch(std::uint64_t time, UINT origin);

  std::uint64_t GetFirstPosRecordTime() const { return m_firstRecordTime; }
  std::uint32_t GetFileVersion() const { return m_version; }
  std::uint32_t GetRecordSize() const { return m_recordSize; }
  std::int32_t GetFirstRecordOffset() const { return m_firstRecordOffset; }
  // The full records the file holds.
  std::uint64_t GetRecordCount() const;

  static void ReduceToPrimaryPointOfInterest(CMachine* machine, const mblog_Position& position, CGeoPoint& point);
  static void MovePosition(mblog_Position& position, double bearing, double distance, double grade);
  static void MovePositionTime(mblog_Position& position, std::uint64_t delta);

protected:
  bool ReadRecord(mblog_PosRecord& record);
  void LockRange(std::uint32_t position, std::uint32_t count);
  void UnlockRange(std::uint32_t position, std::uint32_t count);

private:
  // The header length and header at the file's start, checked against the bounds; the file
  // position is left after the header.
  bool ReadHeader(mblog_Header& header, std::uint32_t& headerLength);
  void WriteHeader(const mblog_Header& header);
  bool StartNewFile();
  bool ReadHead();
  void ForgetFormat();
  bool FixFirstRecordTime(std::uint64_t time);
  bool BuildRecord(const mblog_Position& position, CMachine* machine, mblog_PosRecord& record) const;
  void DecodeRecord(const mblog_PosRecord& record, mblog_Position& position, CMachine* machine) const;
  // Moves to the record the origin names (0 first, 1 the one at or before here, 2 last).
  void PlaceAtOrigin(UINT origin);
  void SeekToRecord(std::uint64_t index);
  // Moves `records` records back; false when that would leave the record area.
  bool StepBack(std::uint64_t records);
  int LinearSeek(std::int64_t target, UINT origin);
  int BinarySeek(std::int64_t target);

  std::int32_t m_firstRecordOffset = 0;
  std::uint64_t m_firstRecordTime = 0;
  std::uint32_t m_recordSize = 0;
  std::uint32_t m_version = 0;
};
