// Reading REB data files record by record: points with coordinates (record type 45), triangles
// given by three point names (type 58) and break lines given by two point names (type 49).
//
// The caller opens the file, asks for an estimate of the number of records, then loads one record
// after another and fetches the entity of the type reported. Records of other types are passed
// over, so every entity is reported once. The reader owns its file handle alone: it cannot be
// copied (a copy would close the same handle a second time).
#pragma once

#include "platform/base/String.h"
#include "wendlo/FileBytes.h"
#include "zentha/GeoTypes.h"

#include <cstddef>
#include <string_view>

enum rebfile_EntityType : int {
  rebfile_Point = 0,
  rebfile_Triangle = 1,
  rebfile_Breakline = 2,
};

class CREBFile {
public:
  CREBFile();
  virtual ~CREBFile();
  CREBFile(const CREBFile&) = delete;
  CREBFile& operator=(const CREBFile&) = delete;

  // Opens the file for reading (others may read it too); false when it cannot be opened. An open
  // file is closed first.
  bool Open(const wchar_t* path);
  // The estimate of the number of records: the file's size divided by 50 (at most INT_MAX).
  // Returns 1.
  int StartLoad(int& count);
  // Reads the next record of a known type; 0 at the end of the file, on an empty record or when
  // no file is open, else 1 with the entity's type.
  int LoadNextEntity(rebfile_EntityType& type);
  // Whether the load stopped before the file's end: at an empty record with records after it, on
  // a read error, or inside a last record that the file cuts short (it is not handed out).
  bool EndedEarly() const { return m_endedEarly; }
  // 1 and the last point (metres) with its name when the current entity is a point, else 0.
  int GetPointEntity(geo_nee& point, CString& name) const;
  // 1 and the three names when the current entity is a triangle, else 0.
  int GetTriangleEntity(CString& first, CString& second, CString& third) const;
  // 1 and the two names when the current entity is a break line, else 0.
  int GetBreaklineEntity(CString& from, CString& to) const;
  void Close();

  // Fills the reader's entity from one record (the bytes before its line feed); false, with the
  // entity left as it was, when the record is not of a known type.
  bool ParseRecord(const char* record, std::size_t length);

private:
  // A record of a known type shorter than its fixed columns (a point 40, a break line 30, a
  // triangle 50).
  static bool IsCut(std::string_view record);

  static constexpr int kNoEntity = -1;
  wchar_t m_path[260];
  int m_entityType = kNoEntity;
  geo_nee m_point{};
  CString m_pointName;
  CString m_breakFrom;
  CString m_breakTo;
  CString m_triangle[3];
  CFileBytes m_file;
  bool m_endedEarly = false;
  bool m_bAfterCR = false; // the last record read ended at a CR
  bool m_bStarted = false; // the first record was read
};
