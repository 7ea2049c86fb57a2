/*
 * Imports and exports roads whose horizontal, vertical and cross-section parts lie in separate
 * files, leaving the format itself to derived classes. On import the files are opened together,
 * the selected parts are read in a fixed order into the dictionary, and for whole roads the same
 * part objects are joined into one alignment. On export each step picks one alignment or part by
 * the step counter and hands it to the derived class, which opens its stream through the Open
 * functions here. The streams write to temporaries, and closing them at the end of the step is
 * what puts the finished files in place.
 */
#include "orbisk/ieObjects/IEMultipleFilesRoad.h"

#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IEMessageBox.h"
#include "orbisk/ieObjects/IEUtils.h"

#include <unistd.h>

namespace {
bool Selected(const CIEData& data, EIEDataType type)
{
  return data.GetSettings().HasDataType(type);
}

// The alignment being assembled, made on first need and named after its first part.
CIEAlignment* JoinPart(CIEAlignment*& alignment, IIEAlignmentPart* part)
{
  if (!alignment) {
    alignment = new CIEAlignment;
    // The horizontal part names the road when there is one, else the vertical, else the cross
    // sections, following the order of reading.
    alignment->SetName(part->GetName());
  }
  alignment->SetAlignmentPart(part);
  return alignment;
}
} // namespace

// ---- importer ----

bool IIEMultipleFilesRoadImporter::OpenFiles()
{
  const bool roads = Selected(*m_pData, IE_DATA_ROADS);
  const int dot = m_strFileName.ReverseFind(L'.');
  // For whole roads any one of the files may be chosen: "a.hal" gives the base "a", to which each
  // part's extension is added.
  const Text base = dot < 0 ? m_strFileName : m_strFileName.Left(dot);
  struct TPartFile {
    EIEDataType type;
    CFile& file;
    Text extension;
  };
  TPartFile parts[] = {{IE_DATA_HORIZONTAL_ALIGNMENTS, m_fileHAL, roads ? GetHALFileExt() : Text()},
                       {IE_DATA_VERTICAL_ALIGNMENTS, m_fileVAL, roads ? GetVALFileExt() : Text()},
                       {IE_DATA_CROSS_SECTIONS, m_fileXSect, roads ? GetXSectFileExt() : Text()}};
  bool opened = false;
  for (TPartFile& part : parts) {
    // For single parts each selected kind opens the chosen path itself through its own CFile.
    if (!roads && !Selected(*m_pData, part.type))
      continue;
    const Text path = roads ? base + part.extension : m_strFileName;
    // A file that does not open is passed over, since a road may lack parts; one open file is
    // enough for success. ReadFile still calls the reader of each selected kind, so a reader has
    // to cope with a file that is not open.
    if (part.file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
      opened = true;
      // The readers take the first line from after a UTF-8 byte-order mark.
      if (IEUtils::IsUTF8File(part.file))
        part.file.Seek(3, CFile::begin);
    }
  }
  return opened;
}

void IIEMultipleFilesRoadImporter::CloseFiles()
{
  // Files that did not open are skipped, so this can follow an OpenFiles that found just some of
  // them.
  for (CFile* file : {&m_fileHAL, &m_fileVAL, &m_fileXSect})
    if (file->m_hFile != CFile::hFileNull)
      file->Abort();
}

// After the first format error no further reader runs, and the result is IER_INCORRECT_FORMAT.
// Parts read before the error stay in the dictionary, and for whole roads the alignment made of
// them is still added to the dataset.
EIEResult IIEMultipleFilesRoadImporter::ReadFile()
{
  const bool roads = Selected(*m_pData, IE_DATA_ROADS);
  CIEAlignmentPartsDictionary* dictionary = m_pData->GetIEAlignmentPartsDictionary();
  CIEAlignment* alignment = nullptr;
  bool readable = true;
  EIEResult result = IER_OK;

  if (roads || Selected(*m_pData, IE_DATA_HORIZONTAL_ALIGNMENTS)) {
    CIEHorizontalAlignment* horizontal = nullptr;
    if (!ReadHAL(horizontal)) {
      readable = false;
      // A reader may fail after creating its part; that part has not been handed on, so it is
      // deleted here. If none was created the pointer is null and the delete does nothing.
      delete horizontal;
    } else if (horizontal) {
      // From here on the part is no longer deleted in this function; the alignment is given the
      // same object, not a copy.
      dictionary->AddAlignmentPart(horizontal);
      if (roads)
        JoinPart(alignment, horizontal);
    }
  }
  if ((roads || Selected(*m_pData, IE_DATA_VERTICAL_ALIGNMENTS)) && readable) {
    CIEVerticalAlignment* vertical = nullptr;
    if (!ReadVAL(vertical)) {
      readable = false;
      delete vertical;
    } else if (vertical) {
      dictionary->AddAlignmentPart(vertical);
      if (roads)
        JoinPart(alignment, vertical);
    }
  }
  if (roads || Selected(*m_pData, IE_DATA_CROSS_SECTIONS)) {
    CIECrossSectionSet* sections = nullptr;
    // After an earlier error the reader is not called, so sections is still null in the branch
    // below.
    if (!readable || !ReadXSect(sections)) {
      result = IER_INCORRECT_FORMAT;
      delete sections;
    } else if (sections) {
      // The set already held wins: the new one enters neither the dictionary nor the alignment.
      if (dictionary->FindAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS, sections->GetName())) {
        delete sections; // a set of that name is held already
      } else {
        dictionary->AddAlignmentPart(sections);
        if (roads)
          JoinPart(alignment, sections);
      }
    }
  } else if (!readable) {
    // Reports a horizontal or vertical error when cross sections are not selected; otherwise the
    // branch above has done so.
    result = IER_INCORRECT_FORMAT;
  }
  // Set for whole roads alone, and then when at least one part was read.
  if (alignment) {
    if (m_pData->GetNumberOfDatasets() == 0)
      m_pData->AddDataset(new CIEDataset(Text(L"Import dataset")));
    m_pData->GetCurDataset(false)->Add(alignment);
  }
  return result;
}

EIEResult IIEMultipleFilesRoadImporter::Import()
{
  if (!OpenFiles())
    return IER_FILE_OPEN_FAILED;
  const EIEResult result = ReadFile();
  CloseFiles();
  // A stop outranks the result of reading, a format error included.
  return CIEData::IsStopRequested(m_pData) ? IER_STOPPED : result;
}

// Opens and closes the files on its own, so it leaves nothing open for a later Import. The list is
// empty when no file opens.
IImporter::TextList IIEMultipleFilesRoadImporter::CheckForMultipleXSectLayers()
{
  if (!OpenFiles())
    return {};
  TextList layers = ReadXSectLayerNames();
  CloseFiles();
  return layers;
}

// ---- exporter ----

namespace {
int PartsOfKind(CIEData& data, IIEAlignmentPart::EIEAlignmentPartType kind)
{
  return data.GetIEAlignmentPartsDictionary()->GetNumberOfElements(kind);
}

int AlignmentsOfCurrentDataset(CIEData& data)
{
  const CIEDataset* dataset = data.GetCurDataset(true);
  return dataset ? dataset->GetNumberOfAlignments() : 0;
}
} // namespace

// The first selected kind, tested in the same order as in SingleStep, sets the count. The extra
// step is the one that finds nothing left: with roads alone selected and three alignments, steps 0
// to 2 export and step 3 returns false.
int IIEMultipleFilesRoadExporter::GetNumberOfSteps()
{
  if (Selected(*m_pData, IE_DATA_ROADS))
    return AlignmentsOfCurrentDataset(*m_pData) + 1;
  if (Selected(*m_pData, IE_DATA_HORIZONTAL_ALIGNMENTS))
    return PartsOfKind(*m_pData, IIEAlignmentPart::PART_HORIZONTAL) + 1;
  if (Selected(*m_pData, IE_DATA_VERTICAL_ALIGNMENTS))
    return PartsOfKind(*m_pData, IIEAlignmentPart::PART_VERTICAL) + 1;
  if (Selected(*m_pData, IE_DATA_CROSS_SECTIONS))
    return PartsOfKind(*m_pData, IIEAlignmentPart::PART_CROSS_SECTIONS) + 1;
  return 1;
}

bool IIEMultipleFilesRoadExporter::SingleStep()
{
  // The constructor sets the counter to -1, so the first step has index 0.
  ++m_nCurrentStep;
  const int step = m_nCurrentStep;
  CIEAlignmentPartsDictionary* parts = m_pData->GetIEAlignmentPartsDictionary();
  // The casts below rely on the dictionary returning a part of the kind asked for.
  auto part = [&](IIEAlignmentPart::EIEAlignmentPartType kind) {
    return parts->GetAlignmentPartAt(kind, step);
  };
  bool goOn = false;
  if (Selected(*m_pData, IE_DATA_ROADS) && step < AlignmentsOfCurrentDataset(*m_pData))
    goOn = ExportAlignment(step);
  else if (Selected(*m_pData, IE_DATA_HORIZONTAL_ALIGNMENTS) &&
           step < PartsOfKind(*m_pData, IIEAlignmentPart::PART_HORIZONTAL))
    goOn = ExportHAL(static_cast<const CIEHorizontalAlignment*>(part(IIEAlignmentPart::PART_HORIZONTAL)));
  else if (Selected(*m_pData, IE_DATA_VERTICAL_ALIGNMENTS) &&
           step < PartsOfKind(*m_pData, IIEAlignmentPart::PART_VERTICAL))
    goOn = ExportVAL(static_cast<const CIEVerticalAlignment*>(part(IIEAlignmentPart::PART_VERTICAL)));
  else if (Selected(*m_pData, IE_DATA_CROSS_SECTIONS) &&
           step < PartsOfKind(*m_pData, IIEAlignmentPart::PART_CROSS_SECTIONS))
    goOn = ExportXSect(static_cast<const CIECrossSectionSet*>(part(IIEAlignmentPart::PART_CROSS_SECTIONS)),
                       nullptr);
  // Needed after each step, also when the export answered false: it moves the finished temporaries
  // into place, and it leaves the streams null for the next step.
  CloseFiles();
  return goOn;
}

bool IIEMultipleFilesRoadExporter::ExportAlignment(int index)
{
  CIEDataset* dataset = m_pData->GetCurDataset(true);
  const CIEAlignment* alignment = dataset ? dataset->GetAlignmentAt(index) : nullptr;
  // A missing alignment is skipped and does not end the export.
  if (!alignment)
    return true;
  // Gives all files of this road the same base name, whatever its parts are called. When parts are
  // exported singly it stays empty and OpenPartFile uses the part's name.
  m_strAlignmentName = alignment->GetName();
  bool answer = false;
  const auto* horizontal = static_cast<const CIEHorizontalAlignment*>(
      alignment->GetAlignmentPart(IIEAlignmentPart::PART_HORIZONTAL));
  const auto* vertical =
      static_cast<const CIEVerticalAlignment*>(alignment->GetAlignmentPart(IIEAlignmentPart::PART_VERTICAL));
  const auto* sections = static_cast<const CIECrossSectionSet*>(
      alignment->GetAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS));
  if (horizontal)
    answer = ExportHAL(horizontal);
  // The export stands before the "or", so it runs even when an earlier part has already succeeded.
  // One successful part makes the answer true.
  if (vertical)
    answer = ExportVAL(vertical) || answer;
  if (sections)
    answer = ExportXSect(sections, vertical) || answer;
  return answer;
}

bool IIEMultipleFilesRoadExporter::OpenPartFile(bool hasContent, const Text& partName, const Text& extension,
                                                std::FILE*& stream)
{
  // An empty part gets no file, and that is not an error: m_eResult stays as it was.
  if (!hasContent)
    return false;
  const Text name = m_strAlignmentName.IsEmpty() ? partName : m_strAlignmentName;
  OpenFile(IEUtils::CreateFileName(m_strFileName, name, true) + extension, stream);
  // A declined overwrite also leaves the stream null and so ends with this result.
  if (!stream)
    m_eResult = IER_FILE_OPEN_FAILED;
  return stream != nullptr;
}

bool IIEMultipleFilesRoadExporter::OpenHALFile(const CIEHorizontalAlignment* part, const Text& extension)
{
  return part && OpenPartFile(part->GetNumberOfSegments() > 0, part->GetName(), extension, m_pHALFile);
}

bool IIEMultipleFilesRoadExporter::OpenVALFile(const CIEVerticalAlignment* part, const Text& extension)
{
  return part && OpenPartFile(part->GetNumberOfLongSections() > 0, part->GetName(), extension, m_pVALFile);
}

bool IIEMultipleFilesRoadExporter::OpenXSectFile(const CIECrossSectionSet* part, const Text& extension)
{
  return part && OpenPartFile(part->GetNumberOfCrossSections() > 0, part->GetName(), extension, m_pXSectFile);
}

// Compares the address of the member, not the pointer in it, so it also works while the stream is
// null. Callers must pass one of the three members itself; a local copy of the pointer would
// select m_XSectTarget.
platform::AtomicFile& IIEMultipleFilesRoadExporter::TargetOf(std::FILE* const& stream)
{
  return &stream == &m_pHALFile ? m_HALTarget : &stream == &m_pVALFile ? m_VALTarget : m_XSectTarget;
}

bool IIEMultipleFilesRoadExporter::OpenFile(const Text& path, std::FILE*& stream)
{
  const TIESettings& settings = m_pData->GetSettings();
  // Asked before the replacement is started, so a refusal creates no temporary.
  if (!IEUtils::IsExportFileWithSameName(path, settings.m_pOverwriteMessageBox, settings.m_hNotifyWnd))
    return false;
  platform::AtomicFile& target = TargetOf(stream);
  if (!target.Open(std::wstring(path.GetString())))
    return false;
  // The stream owns a descriptor of its own on the temporary; the replacement keeps the other.
  const int descriptor = ::dup(target.Fd());
  stream = descriptor >= 0 ? ::fdopen(descriptor, "wb+") : nullptr;
  if (!stream) {
    // A failed fdopen does not take over the descriptor, so it has to be closed here.
    if (descriptor >= 0)
      ::close(descriptor);
    target.Abandon();
    return false;
  }
  m_pData->AddFileNameToExported(path);
  return true;
}

void IIEMultipleFilesRoadExporter::CloseFiles()
{
  for (std::FILE** stream : {&m_pHALFile, &m_pVALFile, &m_pXSectFile}) {
    if (!*stream)
      continue;
    // Flushing first brings out errors that buffered data would still hide, and ferror catches
    // those of earlier writes.
    const bool written = std::fflush(*stream) == 0 && !std::ferror(*stream);
    // A statement of its own, so the stream is closed even when writing failed.
    const bool closed = std::fclose(*stream) == 0;
    *stream = nullptr;
    platform::AtomicFile& target = TargetOf(*stream);
    // Commits when both checks hold. A failure drops this file alone; the loop goes on with the
    // others.
    if (!(written && closed && target.Commit())) {
      target.Abandon();
      m_eResult = IER_FILE_OPEN_FAILED; // the file could not be made
    }
  }
}

void IIEMultipleFilesRoadExporter::DropFiles()
{
  for (std::FILE** stream : {&m_pHALFile, &m_pVALFile, &m_pXSectFile}) {
    if (*stream)
      std::fclose(*stream);
    *stream = nullptr;
    // Runs for all three replacements, including those not opened or already committed, so it
    // relies on Abandon leaving these alone.
    TargetOf(*stream).Abandon();
  }
}
