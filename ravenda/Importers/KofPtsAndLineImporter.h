// CKofPtsAndLineImporter: the importer of KOF coordinate files (import type 48), a fixed-column
// survey exchange format. Coordinate records outside line blocks become design points, those
// inside a line block the vertices of a polyline; everything goes into the current dataset of
// the interchange data, after a new dataset "Import Dataset" has been added.
//
// Records are told by their first three characters (" 00" header or comment, " 05" coordinate)
// or by the characters at positions 4-5 ("91" line start, "96" closed line end, "99" open line
// end). Coordinate records: name 4-13, code 15-22, X (north) 24-35, Y (east) 37-47, Z 49-56,
// in the distance unit of the data's job information; a record that ends before position 49 has
// the height 999999.9. Reading ends at the end of the file or at a line of blanks only.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"

class CKofPtsAndLineImporter : public CImporterImpl {
public:
  // The height of a record without a height field.
  static constexpr double kNoHeight = 999999.9;

  CKofPtsAndLineImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}
  ~CKofPtsAndLineImporter() override = default;

  // 17 when every record handled was read well, -8 when one was not or a line ended before any
  // line started (what was read stays), -10 when the file does not open, -18 without data. The
  // process-wide stop ends the reading early with what was read.
  EIEResult Import() override;
};
