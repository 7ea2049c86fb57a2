// CDXFImporter: the importer of DXF drawings (import type 4). It reads the drawing's groups
// through CDXFReader and adds to the interchange data one dataset "Import dataset" holding: the
// layers of the layer table, the job's distance unit from $INSUNITS, block definitions as objects
// marked as block members (state type 0 and the block's name), block insertions as placed copies
// of those objects (state type 1) with codes and attribute values from the insertion's
// attributes, and the drawing's arcs, circles, lines, points, polylines and 3D faces (the entity
// readers in DXFEntityReaders.h). Texts, dimensions and other entities are passed over.
#pragma once

#include "orbisk/ieObjects/IEAutoCADUtils.h"
#include "orbisk/ieObjects/IEImportExport.h"
#include "ravenda/Importers/DXFReader.h"

class CIEObject;
struct TIEDXFImportOptions;
struct CIEPosition3D;

class CDXFImporter : public CImporterImpl {
public:
  // The free memory below which the walk stops with -15, checked every 1000 steps and in the
  // copy loop of an insertion.
  static constexpr std::uint64_t kMinFreeMemory = 6291456;

  CDXFImporter(CIEData* data, const Text& path);
  ~CDXFImporter() override;

  // 17 when a section was met, -8 when none was (or a group could not be read), -10 when the
  // file does not open, -15 when memory runs short. A stop ends the walk like the end of the file.
  EIEResult Import() override;

  // What the entity readers use of the importer.
  CDXFReader& Reader() { return *m_pReader; }
  CIEData& Data() { return *m_pData; }
  const CIEData& Data() const { return *m_pData; }
  // Metres per drawing unit for the $INSUNITS lengths the job's distance unit lacks (inches,
  // miles, yards, the metric multiples and fractions of the metre); 1 for the others.
  double UnitFactor() const { return m_dUnitFactor; }
  const CIEAutoCADUtils& AutoCADUtils() const { return m_AutoCADUtils; }

private:
  struct Attributes;

  // Reads the next group of a section: false when the section ends, with `result` true at
  // ENDSEC or a stop and false when no group could be read.
  bool NextInSection(TDXFGroup& group, bool& result);
  bool ReadHeader(TDXFGroup& group);
  bool SkipToEndSec(TDXFGroup& group);
  bool ReadTables(TDXFGroup& group);
  bool ReadLayer(TDXFGroup& group);
  bool ReadBlocks(TDXFGroup& group);
  bool ReadEntities(TDXFGroup& group);
  bool ReadInsert(TDXFGroup& group, const Text& blockName);
  bool ReadAttrib(TDXFGroup& group, Attributes* into);
  void DefineCodes(const Attributes& attributes);
  void GiveCodes(CIEObject& copy, const Attributes& attributes);
  bool MemoryShort();

  CDXFReader* m_pReader = nullptr;
  CIEAutoCADUtils m_AutoCADUtils;
  bool m_bInEntities = false;
  TIEDXFImportOptions* m_pOptions = nullptr;
  bool m_bOutOfMemory = false;
  double m_dUnitFactor = 1.0;
};
