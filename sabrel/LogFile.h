// CLogFile: the position log. A plain-text file (8-bit, ANSI code page, CR LF line ends) that
// sensors, receivers, total stations and test machines write to, and the reader that plays the
// position records of such a file back to the simulators.
//
// Writing. Callers compose lines from small pieces (texts, numbers, times, distances, angles,
// spaces, line breaks) or write whole "$GPS"/"$LPS" records with one call. Each piece is
// formatted into the instance's 257-byte line buffer (cut to 256 characters) and handed to the
// file with one write call, in call order; nothing is buffered in the process. Every writer,
// Open and Close hold the instance's lock for the whole operation, so pieces of different
// threads never interleave within one piece (a record and its line breaks are one operation).
// While no file is open the writers do nothing.
//
// Record formats (the readers of recorded files rely on them):
//   "$GPS <ms> <fix> <sats> <north> <east> <elev> <rms> <pdop> <name...>"   (WriteGPSPosNEZ)
//   "$LPS <ms> <north> <east> <elev> <name...>"                             (WriteLPSPosNEZ)
//   "$GPS <s> <fix> <sats> <lat> <lon> <height> <rms> <pdop>"               (WriteGPSPos)
// Grid values have six decimals, PDOP one; latitude and longitude are "DD.MMSSSSSSS" texts
// (seconds times 100000), height and RMS the unit system's distance texts.
//
// Lifetime. One process-wide instance (Instance/DestroyInstance) and any number of local ones
// (LocalInstance/DestroyLocalInstance), each writing a file of its own. Destroying an instance
// frees that instance only; local instances still registered when the library unloads are
// closed and freed then. The bookkeeping takes no lock: it belongs to the UI thread.
//
// Playback. The playback state (the open recorded file and the values of the last record read)
// is process-wide, shared by every instance, and driven by one thread without a lock. Lines end
// with CR LF, a lone LF or a lone CR; a line longer than 99 characters is read in pieces of 99.
// Numbers are read whatever the process locale is; integers whose text overflows saturate.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

#include <cstdio>
#include <set>

class CLogClock;
class CQuantityUnits;

class CLogFile {
public:
  // A closed instance formatting with `units` (not owned; may be null, then distance and angle
  // texts are empty).
  explicit CLogFile(CQuantityUnits* units);
  // Releases a file still open without writing the trailer.
  virtual ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // --- Lifetime (UI thread) ---
  // The process-wide instance, made with `units` on the first call (later units are ignored).
  static CLogFile* Instance(CQuantityUnits* units);
  // The same; a new instance takes the unit system's process-wide instance.
  static CLogFile* Instance();
  // Closes (trailer when due) and frees the process-wide instance; nothing without one.
  static void DestroyInstance();
  // A new instance of the caller's; with a path, opened as Open(path, 0, 1) and started with
  // the line "Local CLogFile opened".
  static CLogFile* LocalInstance(CQuantityUnits* units, const wchar_t* path);
  // Unregisters, closes (trailer when due) and frees a local instance; null does nothing.
  static void DestroyLocalInstance(CLogFile* log);

  // The clock the instance reads (null: the system's clocks). Not owned; set it before Open.
  void SetClock(const CLogClock* clock);

  // --- Writing (any thread) ---
  // Opens `path` for writing, shared for reading: overwrite nonzero empties or creates it,
  // zero appends (creating a missing file). A nonzero header writes the "Logging enabled"
  // header now and the "Logging disabled" trailer at Close. A file already open is closed
  // first. Nonzero when the file is open.
  int Open(const wchar_t* path, int overwrite, int header);
  void Close();
  int IsOpen();

  // The text converted to the ANSI code page; a text whose conversion exceeds 256 bytes is
  // written as empty (only the line breaks appear).
  void Text(const wchar_t* text, WORD newlines);
  // 8-bit text byte for byte, at most its first 256 bytes.
  void SBText(const char* text, WORD newlines);
  // Milliseconds on the performance counter, one decimal.
  void Time(WORD newlines);
  void NewLine(WORD count);
  void Space(WORD count);
  void DWord(DWORD value, WORD newlines);
  void Distance(double metres, WORD newlines);
  void Angle(double radians, WORD newlines);
  void WriteGPSPos(DWORD time, double latitude, double longitude, double height, int fix, int satellites,
                   double rms, double pdop, WORD newlines);
  void WriteGPSPosNEZ(DWORD time, double northing, double easting, double elevation, int fix, int satellites,
                      double rms, double pdop, const CString& name, WORD newlines);
  void WriteLPSPosNEZ(DWORD time, double northing, double easting, double elevation, const CString& name,
                      WORD newlines);

  // --- Playback (process-wide state, one thread) ---
  // Opens a recorded file (a file already being played back is closed first).
  bool OpenSelectedLogFile(const CString& path);
  // Reads the next "$GPS" or "$LPS" record; false at the end of the file or with none open.
  bool ReadLogPos();
  double GetNorthing();
  double GetEasting();
  double GetElevation();
  DWORD GetTimerCount();
  CString& GetSensorName();
  void CloseReadFile();
  // False when no file was open or closing it failed.
  bool CloseLogFile();

  // --- Process-wide state ---
  static CLogFile* m_singleton;
  static CQuantityUnits* m_singleton_units;
  static std::set<CLogFile*> m_locals;
  static FILE* m_stream;
  static DWORD tickcount;
  static int fix;
  static int numSVs;
  static double m_Northing;
  static double m_Easting;
  static double m_Elevation;
  static double rms;
  static double pdop;
  static CString sensorName;

protected:
  // Writes the line buffer's text (without its terminator) with one write call.
  void WriteBuf();

private:
  // Puts `text` (at most 256 bytes) into the line buffer and writes it.
  void WriteText(const char* text);
  void WriteNewLines(WORD count);
  void CloseLocked();

  CRITICAL_SECTION m_lock;
  HANDLE m_file;
  char m_line[257];
  LONGLONG m_ticksPerMs = 0;
  LONGLONG m_lastCount = 0;
  LONGLONG m_frequency = 0;
  int m_header = 0;
  CQuantityUnits* m_units;
  const CLogClock* m_clock;
};
