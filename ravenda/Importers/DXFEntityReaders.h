// The entity readers of the DXF importer: each reads one entity's groups, from the group after
// its group 0 up to the group 0 of the next entity (left in `group`), makes one interchange
// object and adds it to the current dataset. Each returns false when a group could not be read.
//
// Coordinates: the block's base point is subtracted from the values as read; the interchange
// position takes them as (Y, X, Z); X and Y are converted to metres only when the job's
// coordinate-system type is not 0, Z and radii always. Entities in paper space (67 = 1) and, except
// arcs, circles and points, invisible ones (60 = 1) are skipped.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "ravenda/Importers/DXFReader.h"

class CDXFImporter;
class CIEData;

namespace DXFEntityReaders {

using Text = qelv_text::CQelvStringT<wchar_t>;

// ARC and CIRCLE (`circle` leaves the angles 0).
bool ReadArc(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group, bool circle);
// LINE and 3DLINE.
bool ReadLine(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group);
bool ReadPoint(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group);
bool ReadLWPolyline(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group);
// POLYLINE with its VERTEX entities up to SEQEND.
bool ReadPolyline(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group);
// 3DFACE: one triangle in the dataset's first surface (no base point; all coordinates converted).
bool Read3DFace(CDXFImporter& importer, TDXFGroup& group);

// Shared with the importer: a length as read turned into metres, and a coordinate by the job's
// coordinate-system type.
double ToMetres(const CDXFImporter& importer, double value);
double HorizontalToMetres(const CDXFImporter& importer, double value);
// The next group of an entity: Failed when none could be read, EntityEnd at the next group 0.
enum class Step { Failed, EntityEnd, Value };
Step NextGroup(CDXFImporter& importer, TDXFGroup& group);
// Texts compared as keywords.
bool EqualNoCase(const Text& a, const wchar_t* b);

} // namespace DXFEntityReaders
