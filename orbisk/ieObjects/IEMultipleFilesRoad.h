// Road formats that keep one road in up to three files beside each other, sharing a base name:
// a horizontal alignment file, a vertical alignment file and a cross-section file. The importer
// finds and opens them, reads the parts through its derived format class and joins them into an
// alignment; the exporter walks the alignments (or the parts) of the data and writes one set of
// files per alignment into a folder. What is read or written follows the selected data types:
// horizontal alignments, vertical alignments, cross sections, or whole roads.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CFile.h"

#include <cstdio>

class CIECrossSectionSet;
class CIEHorizontalAlignment;
class CIEVerticalAlignment;

class IIEMultipleFilesRoadImporter : public CImporterImpl {
public:
  IE_DECLARE_ALLOCATION

protected:
  IIEMultipleFilesRoadImporter(CIEData* data, const Text& path) : CImporterImpl(data, path) {}

  // -10 when no file opens, -14 after a stop, else the result of reading.
  EIEResult Import() override;
  // The layers of the cross-section file, when the files open.
  TextList CheckForMultipleXSectLayers() override;

  virtual Text GetHALFileExt() = 0;
  virtual Text GetVALFileExt() = 0;
  virtual Text GetXSectFileExt() = 0;
  // Each reads its open file into a new part (null when there is none); false on a format error.
  virtual bool ReadHAL(CIEHorizontalAlignment*& part) = 0;
  virtual bool ReadVAL(CIEVerticalAlignment*& part) = 0;
  virtual bool ReadXSect(CIECrossSectionSet*& part) = 0;
  virtual TextList ReadXSectLayerNames() = 0;

  // Whole roads: the base path with each part's extension; a single part: the path itself.
  bool OpenFiles();
  EIEResult ReadFile();
  void CloseFiles();

  CFile m_fileHAL;
  CFile m_fileVAL;
  CFile m_fileXSect;
};

class IIEMultipleFilesRoadExporter : public CExporterImpl {
public:
  IE_DECLARE_ALLOCATION

protected:
  IIEMultipleFilesRoadExporter(CIEData* data, const Text& path) : CExporterImpl(data, path)
  {
    m_nCurrentStep = -1;
  }
  // Files of a step that did not finish are dropped: the files they replace stay as they were.
  ~IIEMultipleFilesRoadExporter() override { DropFiles(); }

  int GetNumberOfSteps() override;
  // One alignment (whole roads) or one part of the selected kind per step; the streams are
  // closed after each.
  bool SingleStep() override;

  virtual bool ExportHAL(const CIEHorizontalAlignment* part) = 0;
  virtual bool ExportVAL(const CIEVerticalAlignment* part) = 0;
  virtual bool ExportXSect(const CIECrossSectionSet* part, const CIEVerticalAlignment* vertical) = 0;

  // Each opens <folder>\<alignment or part name><extension> for a part with content; false
  // (and the result -10 when the file cannot be made) otherwise.
  bool OpenHALFile(const CIEHorizontalAlignment* part, const Text& extension);
  bool OpenVALFile(const CIEVerticalAlignment* part, const Text& extension);
  bool OpenXSectFile(const CIECrossSectionSet* part, const Text& extension);
  // Asks before overwriting, starts the file's replacement and records it among the created
  // files. The stream writes into a temporary beside the file.
  bool OpenFile(const Text& path, std::FILE*& stream);
  bool ExportAlignment(int index);
  // Closes the streams; each file written without error replaces the file of its name whole,
  // the others are dropped (the result -10) and leave an earlier file as it was.
  void CloseFiles();
  void DropFiles();

  std::FILE* m_pVALFile = nullptr;
  std::FILE* m_pHALFile = nullptr;
  std::FILE* m_pXSectFile = nullptr;
  Text m_strAlignmentName;

private:
  bool OpenPartFile(bool hasContent, const Text& partName, const Text& extension, std::FILE*& stream);
  // The replacement behind one of the three streams.
  platform::AtomicFile& TargetOf(std::FILE* const& stream);

  platform::AtomicFile m_HALTarget, m_VALTarget, m_XSectTarget;
};
