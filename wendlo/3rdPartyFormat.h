// C3rdPartyFormat: one user-defined text format of points, stored one per FD3 file. A format is
// a list of line items (the columns of a point line: which value, width or delimiter,
// justification, decimals), import rules (header lines and prefixed lines to skip) and export
// rules (header and footer lines, numbers for unnamed points), and the default extension of its
// text files. Besides the FD3 files stand two built-in formats, "Autocad DWG" and
// "Autocad DXF", which are importable only.
//
// This class reads and writes FD3 files byte for byte, edits the lists, and parses and formats
// one point line by the format. FD3 files are untrusted input: a record chain that loops or
// leaves the file, or a name field of any length but 33, is refused. Files are written through
// the atomic write routine, so a failed write leaves the old file as it was.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "wendlo/DxfFile.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGeoSurfaceIterator;
class CGeoTIN;
class CProject;
class CQJ3File;
class CQuantityUnits;
class CWnd;
namespace jp_Calvoro {
class CStdTransform;
}

enum party3_Conversion : int {
  party3_DWGFacesToTIN = 0,
  party3_DXFFacesToTIN = 1,
  party3_DWGPointsToTIN = 2,
  party3_DXFPointsToTIN = 3,
  party3_TextToPointFile = 4,
  party3_TextToOtherPointFile = 5,
  party3_TextToTIN = 6,
  party3_TextToControlPoints = 7,
  party3_PointFileToText = 8,
  party3_OtherPointFileToText = 9,
  party3_TINToText = 10,
  party3_ControlPointsToText = 11,
  party3_Idle = 12,
};

enum party3_Error : int {
  party3_NoError = 0,
  party3_SourceError = 1,      // source cannot be opened or read, no FD3 file, DXF reader failed
  party3_DestinationError = 2, // destination cannot be created or written
  party3_OutOfMemory = 3,
  party3_BadConversion = 5,    // conversion number above 11
  party3_LinesSkipped = 6,     // lines skipped; also the question about missing elevations
  party3_LineMismatch = 9,     // a line does not match the format
  party3_Cancelled = 10,
  party3_NoPoints = 11,
};

enum party3_Swap : int {
  party3_SwapDown = 0,
  party3_SwapUp = 1,
};

// Line item kinds (the columns).
enum party3_Item : WORD {
  party3_ItemName = 2,
  party3_ItemDescription = 3,
  party3_ItemNorthing = 4,
  party3_ItemEasting = 5,
  party3_ItemElevation = 6,
  party3_ItemLayer = 7,
  party3_ItemText = 8,
  party3_ItemLatitude = 9,
  party3_ItemLongitude = 10,
  party3_ItemHeight = 11,
  party3_ItemDateTime = 12,
  party3_ItemAttribute1 = 13,
  party3_ItemAttribute2 = 14,
  party3_ItemAttribute3 = 15,
  party3_ItemAttribute4 = 16,
  party3_ItemSurfaceElevation = 17,
  party3_ItemAttribute5 = 18,
  party3_ItemAttribute6 = 19,
};

// Rule kinds.
enum party3_Rule : WORD {
  party3_RuleSkipHeaderLines = 21,
  party3_RuleSkipPrefixedLines = 22,
  party3_RuleRenumberNullNames = 31,
  party3_RuleHeaderLine = 32,
  party3_RuleFooterLine = 33,
};

// The messages of a conversion to its progress window.
inline constexpr UINT party3_MsgProgress = 0x8032;   // wParam 0, lParam the processed count
inline constexpr UINT party3_MsgError = 0x8033;      // wParam the count, lParam the error; sent: the question
inline constexpr UINT party3_MsgTinProgress = 0x8034; // lParam the triangle build's percentage
inline constexpr UINT party3_MsgFinished = 0x8035;   // wParam the count, lParam 6 when lines were skipped
inline constexpr UINT party3_MsgAddingPoints = 0x8036;
inline constexpr UINT party3_MsgTriangulating = 0x8037;

// Returns 1 with the format's name (at most 32 characters) for an FD3 file or a built-in name,
// 0 when the file is no FD3 file.
int party3_GetInternalName(const wchar_t* path, wchar_t* name);

class C3rdPartyFormat {
public:
  // A column width that means "no fixed width: the field ends at its delimiter".
  static constexpr std::int32_t kDelimited = 0x7FFFFFFF;
  // The longest text line read or written, without its line end.
  static constexpr int kMaxLine = 499;

  explicit C3rdPartyFormat(const CString& path = CString());
  C3rdPartyFormat(const C3rdPartyFormat&) = delete;
  C3rdPartyFormat& operator=(const C3rdPartyFormat&) = delete;
  virtual ~C3rdPartyFormat();

  const CString& Name() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  const CString& FilePath() const { return m_path; }
  void ResetFilePath() { m_path.Empty(); }
  CString Extension() const { return CString(m_extension); }
  void SetExtension(const CString& extension);
  int IsImportable() const { return m_importable; }
  int IsExportable() const { return m_exportable; }
  int Kind() const { return m_kind; }
  int ConversionInProgress() const { return m_running.load() != party3_Idle; }
  void Reset();

  // The payload size of an entry of the kind.
  static int PayloadSize(WORD kind);

  int NumberOfNEZLineItems() const { return static_cast<int>(m_items.size()); }
  int NumberOfImportRules() const { return static_cast<int>(m_import.size()); }
  int NumberOfExportRules() const { return static_cast<int>(m_export.size()); }
  WORD NthNEZLineItemType(int n) const { return m_items[static_cast<std::size_t>(n)].kind; }
  WORD NthImportRuleType(int n) const { return m_import[static_cast<std::size_t>(n)].kind; }
  WORD NthExportRuleType(int n) const { return m_export[static_cast<std::size_t>(n)].kind; }
  // The payloads, edited in place by the format editor.
  void* NthNEZLineItem(int n) { return m_items[static_cast<std::size_t>(n)].payload.data(); }
  void* NthImportRule(int n) { return m_import[static_cast<std::size_t>(n)].payload.data(); }
  void* NthExportRule(int n) { return m_export[static_cast<std::size_t>(n)].payload.data(); }
  // The fields of a line item: width, justification (-1 left), delimiter, precision. The
  // payload is packed, so the fields are read and written as bytes.
  std::int32_t NthNEZLineItemWidth(int n) const { return Field32(n, 0); }
  std::int32_t NthNEZLineItemJustification(int n) const { return Field32(n, 4); }
  char NthNEZLineItemDelimiter(int n) const;
  std::int32_t NthNEZLineItemPrecision(int n) const { return Field32(n, 9); }
  void SetNthNEZLineItem(int n, std::int32_t width, std::int32_t justification, char delimiter,
                         std::int32_t precision);

  int AddNEZLineItem(WORD kind, const void* payload);
  int AddImportRule(WORD kind, const void* payload);
  int AddExportRule(WORD kind, const void* payload);
  int AddEmptyNEZLineItem(WORD kind) { return AddNEZLineItem(kind, nullptr); }
  int AddEmptyImportRule(WORD kind) { return AddImportRule(kind, nullptr); }
  int AddEmptyExportRule(WORD kind) { return AddExportRule(kind, nullptr); }
  int SetNthNEZLineItemType(int n, WORD kind);
  void DeleteNthNEZLineItem(int n);
  void DeleteNthImportRule(int n);
  void DeleteNthExportRule(int n);
  // Moves item n down or up; the index where it now stands, or -1 when it cannot move.
  int SwapLineitems(int n, party3_Swap direction);

  // Reads a format (or a built-in by its name); 0 with error 1 when the file cannot be read or
  // is no well-formed FD3 file.
  int Read(const wchar_t* path, party3_Error* err);
  // Writes the format (nothing for a built-in name); 0 with error 2 when it cannot be written.
  int Write(const wchar_t* path, party3_Error* err);
  // The FD3 bytes of the format.
  std::string ToBytes() const;

  // Parses one point line by the line items; 1 when it matched, else 0 with error 9. Lines
  // longer than kMaxLine do not match. Coordinates not in the line stay 2e-308.
  int ParseNEZLine(const char* line, geo_nee& nee, geo_llh& llh, CString& name, CString& description,
                   CString& layer, party3_Error& err, CString attributes[6]) const;
  // Formats one point line (without line end) by the line items: the texts converted to ANSI,
  // distances from metres to the units' display units (an unset one as an empty column).
  // Attribute columns are the point's extended codes, formatted for export by the point's
  // extended-code format (`extendedCodeFormat`, may be null).
  int FormatNEZLine(std::string& line, const wchar_t* name, const wchar_t* description, const wchar_t* layer,
                    const geo_nee* nee, const geo_llh* llh, std::uint64_t time,
                    const std::vector<CString>* attributes, const wchar_t* extendedCodeFormat = nullptr) const;
  // 1 when the line holds nothing but spaces.
  static int IsLineBlank(const char* line);

  // The units of parsing and formatting (display units); null: metres and degrees.
  void SetUnits(CQuantityUnits* units) { m_units = units; }

  // Starts a conversion on a thread of its own (the DXF reader's for 1 and 3): 1 when it runs,
  // else 0 with `err` set (1 source, 2 destination, 5 conversion number) and the state idle.
  // `target` is, by conversion: a CGeoTIN (1, 3, 6, 10), the project's CQJ3File (4, 8), another
  // CQJ3File (5, 9) or a CProject whose transformation takes or gives the control points (7, 11).
  // Imports (4-7) clear the target unless `append`; exports (8-11) add to the end of the
  // destination with `append`, else write a new file that replaces the destination only once
  // complete. `transformation` gives the geodetic values of exported points (8, 10) and may be
  // null; `surface` the design-surface elevation column and may be null; `createLayersByName`
  // lets conversion 5 make the layers its lines name.
  // The DWG conversions (0, 2) are refused with error 1, as the program refuses DWG drawings.
  int StartConversion(party3_Conversion conversion, CQuantityUnits* units, jp_Calvoro::CStdTransform* transformation,
                      const wchar_t* source, const wchar_t* destination, int append, CWnd* progressWindow,
                      void* target, CGeoSurfaceIterator* surface, party3_Error& err, int createLayersByName = 0);
  // Stops a running conversion and waits for its thread; the state becomes idle.
  void AbortConversion();

  // The next name for a control point whose name is taken: P7 gives P7-0, P7-9 gives P7-10.
  static CString GenerateUniqueName(const CString& name);

  // The question about a control point whose name is taken (conversion 7), asked on the
  // conversion's thread with the name as read and the generated one (which the answer may
  // change): IDOK takes the name, kNameOkAll takes it and asks no more in this conversion,
  // kNameSkip leaves the point out and IDCANCEL ends the import. By default the new-name dialog.
  static constexpr int kNameSkip = 1001;
  static constexpr int kNameOkAll = 1002;
  using NameQuestion = std::function<int(const CString& asRead, CString& name)>;
  void SetNameQuestion(NameQuestion question) { m_nameQuestion = std::move(question); }
  // Makes `name` unique among the control points, asking as above; false when the point is left
  // out or the import was cancelled (then ImportCancelled is true).
  bool IsUniqueName(CString& name);
  bool ImportCancelled() const { return m_importCancelled.load(); }
  // Layers added to the other point file (conversion 5) and left empty are deleted, its default
  // layer restored; the file's new layer count.
  WORD CleanUpOnFail(WORD layersAdded);
  static int SplitString(const CString& text, const CString& separator, std::vector<CString>& parts, bool skipEmpty);

private:
  struct Entry {
    WORD kind = 0;
    std::vector<unsigned char> payload;
  };
  static Entry MakeEntry(WORD kind, const void* payload);
  std::int32_t Field32(int n, int offset) const;
  int ReadFd3(const wchar_t* path);

  CString m_name;
  CString m_path;
  int m_kind = 2;
  int m_importable = 0;
  int m_exportable = 0;
  wchar_t m_extension[4] = {0, 0, 0, 0};
  std::vector<Entry> m_items;
  std::vector<Entry> m_import;
  std::vector<Entry> m_export;
  CQuantityUnits* m_units = nullptr;

  // The running conversion.
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
  // Asks the progress window whether points without elevation take elevation 0 (once).
  bool AskElevationZero();
  void LoadText();
  void FinishDxf();
  // Raises the stop flag and waits for the load thread; `report` posts the cancel message.
  void StopLoading(bool report);
  void StopWriting(bool report);
  // Waits for a worker, handling the messages it sends meanwhile.
  static void WaitForWorker(HANDLE thread);
  void WriteText();
  // The points of the conversion's source, one line each, through `write`; false when stopped.
  bool WritePoints(const std::function<void(const std::string&)>& write, bool numbered, std::uint32_t& number);
  // Adds a parsed point to the point file (conversions 4 and 5); false when the file refuses it.
  bool AddToPointFile(const geo_nee& nee, const CString& name, const CString& description, const CString& layer,
                      const CString attributes[6]);
  // Adds a parsed control point to the project's transformation (conversion 7); false when it
  // refuses it.
  bool AddControlPoint(const geo_nee& nee, const geo_llh& llh, const CString& name, const CString& description);
  // The geodetic position of a grid point through `transformation`; unset without one.
  static geo_llh Geodetic(jp_Calvoro::CStdTransform* transformation, const geo_nee& grid);
  static unsigned WriteThread(void* self);
  static unsigned LoadThread(void* self);
  static void DxfCount(int count, void* self);
  static void DxfError(dxffile_Error error, void* self);
  static void DxfEnd(void* self);

  std::atomic<int> m_running{party3_Idle};
  HWND m_window = nullptr;
  CGeoTIN* m_tin = nullptr;
  CQJ3File* m_file = nullptr;
  CProject* m_project = nullptr;
  jp_Calvoro::CStdTransform* m_transformation = nullptr;
  CGeoSurfaceIterator* m_surface = nullptr;
  int m_createLayersByName = 0;
  // Conversion 5: the layers the file had and its default layer when the conversion started.
  WORD m_layersAtStart = 0;
  WORD m_defaultLayerAtStart = 0;
  // Conversion 7: the name question, its "OK All" and cancel, and the next generated name.
  NameQuestion m_nameQuestion;
  bool m_acceptAllNames = false;              // the conversion's thread only
  std::atomic<bool> m_importCancelled{false}; // also read by the caller
  int m_nextControlNumber = 1000;
  CString m_source;
  int m_append = 0;
  std::atomic<bool> m_stopLoading{false};
  HANDLE m_loadThread = nullptr;
  HANDLE m_writeThread = nullptr;
  std::atomic<bool> m_stopWriting{false};
  CString m_destination;
  std::atomic<unsigned> m_processed{0};
  int m_elevationAnswer = -1; // -1: not asked yet
  std::vector<geo_nee> m_points;
  std::unique_ptr<CDxfFile> m_dxf;
};
