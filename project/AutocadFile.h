// The drawing import and export: a design project that fills itself from a drawing-exchange
// (DXF) file or writes a project as one, over the platform's drawing reader and writer
// (platform/farthen), which know drawings only. Drawing coordinates are in the user's horizontal unit
// (X east, Y north, Z elevation); the project holds metres, so a read multiplies by the unit's
// length in metres given at construction and a write divides by it. A drawing whose header
// declares a length unit ($INSUNITS) is read in that unit instead.
//
// What a read makes of the drawing: each drawing layer used becomes a project layer of its name
// and colour (a layer switched off becomes a hidden one); POINTs become points (named when the
// program wrote them), TEXT and MTEXT labels, LINE, LWPOLYLINE and POLYLINE (with VERTEX
// records) polylines with their bulges, and the 3DFACEs of each layer one TIN named after the
// layer. Colours are the drawing's colour numbers 1 to 255, the project palette's entries 0 to
// 254; "by layer" leaves an entity without a colour of its own.
//
// Only ASCII DXF is read; DWG drawings and binary DXF files are refused (LastStatus says which).
// Writes are R12 ASCII DXF (farthen::DxfWriter).
#pragma once

#include "platform/farthen/DxfReader.h"
#include "project/QJ3File.h"

namespace farthen {
struct DxfDrawing;
} // namespace farthen

// Read selections (bits; the callers pass 1, 2 and 12).
inline constexpr int autocad_ReadPoints = 1;
inline constexpr int autocad_ReadFaces = 2;    // 3D faces as TINs
inline constexpr int autocad_ReadLinework = 4; // lines and polylines
inline constexpr int autocad_ReadLabels = 8;   // texts

// Write types.
inline constexpr int autocad_WriteCurrentTin = 0;
inline constexpr int autocad_WriteSelectedLinework = 1;
inline constexpr int autocad_WriteSelectedPoints = 2;
inline constexpr int autocad_WriteProject = 3;

// Progress stages handed to the callback: reading the file (text: the file name) and building a
// TIN from a layer's faces (text: the TIN's name).
inline constexpr std::uint16_t autocad_StageLoading = 1;
inline constexpr std::uint16_t autocad_StageTin = 8;

class CAutocadFile : public CQJ3File {
public:
  // `metresPerUnit`: the length of one drawing unit in metres (non-positive or not finite: 1).
  explicit CAutocadFile(double metresPerUnit);
  ~CAutocadFile() override;

  using CQJ3File::Read;
  using CQJ3File::Write;

  // The callback gets a stage, a text and a percentage and returns non-zero to go on.
  void SetProgressCallback(qjfile_ProgressCallback callback, void* data);

  // Reads the parts of the drawing the selection names into this project (emptied first);
  // non-zero on success. On failure the project is left empty.
  int Read(const wchar_t* path, int selection);
  // Reads the whole drawing; on failure *error is qjfile_ReadError (qjfile_Cancelled when the
  // callback stopped it, qjfile_OutOfMemory when the drawing is beyond the reader's limits).
  int Read(const wchar_t* path, qjfile_Error* error);
  // Writes `project` as a drawing: the current TIN, the selected linework (polylines and
  // labels), the selected points or the whole project (points, linework, labels and every
  // TIN), by `writeType`. The file is replaced only when the whole drawing was written; on
  // failure *error is qjfile_CreateError. A name ending in ".dwg" is refused (LastStatus
  // DwgNotSupported): only DXF is written.
  int Write(const wchar_t* path, qjfile_Error* error, CQJ3File* project, int writeType);

  // The outcome of the last read or write, and its message for the user (empty after a success).
  farthen::DxfStatus LastStatus() const { return m_status; }
  const CString& LastErrorText() const { return m_errorText; }

  // The same conversions without files, for tests and the fuzz target: a drawing into this
  // project, and a project into a drawing.
  int Fill(const farthen::DxfDrawing& drawing, int selection);
  void Collect(CQJ3File& project, int writeType, farthen::DxfDrawing& out) const;

private:
  int Fail(farthen::DxfStatus status, const std::string& message);

  double m_metresPerUnit = 1.0;
  qjfile_ProgressCallback m_callback = nullptr;
  void* m_callbackData = nullptr;
  farthen::DxfStatus m_status = farthen::DxfStatus::Ok;
  CString m_errorText;
};
