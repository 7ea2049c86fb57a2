// Fuzz target for the LandXML reader: any bytes, written to a file, go through the four passes:
// the alignment query and read into a scratch project (every alignment and layer marked), and the
// TIN query and read into buffers sized exactly from the query's counts (every surface marked),
// so a store past them is caught. Failed parses leave as `_com_error`, which is expected.
//
// Built with -DVELMORA_FUZZ=ON; run as `landxmlsax_fuzz corpus/wendlo-xmlfile/`, the corpus seeded by
// `VELMORA_FUZZ_SEEDS=corpus wendlo_tests --gtest_filter='XMLFile*'`. The input's file is a scratch
// file in $TMPDIR, removed after each input.
#include "platform/com/Com.h"
#include "project/QJ3File.h"
#include "testsupport/FuzzScratch.h"
#include "wendlo/XMLFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Alignments(const std::wstring& path, std::size_t size)
{
  CXMLFile reader;
  reader.SetFilename(path.c_str());
  reader.SetXSectSurfFlag(static_cast<xmlfile_xSectSurfFlag>(size % 3));
  reader.SetProfileType(static_cast<xlmprofile_type>((size / 3) % 2));
  reader.m_useCoordinates = static_cast<int>((size / 6) % 2);
  CArray<CXMLAlignmentInfo> alignments;
  CArray<CXMLCrossSectSurfInfo> surfaces;
  try {
    reader.QueryDocumentForAlignments(alignments, surfaces);
  } catch (const _com_error&) {
  }
  for (INT_PTR i = 0; i < reader.m_alignmentInfo.GetSize(); ++i)
    reader.m_alignmentInfo[i].m_import = 1;
  for (INT_PTR i = 0; i < reader.m_xSectSurfInfo.GetSize(); ++i)
    reader.m_xSectSurfInfo[i].m_import = 1;
  CQJ3File project;
  try {
    reader.ReadAlignments(&project);
  } catch (const _com_error&) {
  }
}

void Tins(const std::wstring& path)
{
  CXMLFile reader;
  reader.SetFilename(path.c_str());
  CArray<xml_tinInfo> tins;
  try {
    reader.QueryDocumentForTins(tins);
  } catch (const _com_error&) {
    return;
  }
  std::size_t points = 0, faces = 0, breaklines = 0, breaklinePoints = 0;
  for (INT_PTR i = 0; i < tins.GetSize(); ++i) {
    tins[i].m_import = 1;
    points += tins[i].m_numPoints;
    faces += tins[i].m_numFaces;
    breaklines += tins[i].m_numBreaklines;
    breaklinePoints += tins[i].m_numBreaklinePoints;
  }
  if (points > 1000000 || faces > 1000000 || breaklinePoints > 1000000)
    return;
  // Exactly the sizes the query gave: one element more would hide a store past them.
  std::vector<DWORD> ids(points), corners(3 * faces), counts(breaklines);
  std::vector<double> coords(3 * points), blCoords(2 * breaklinePoints);
  try {
    reader.ReadTins(tins, ids.data(), coords.data(), corners.data(), counts.data(), blCoords.data());
  } catch (const _com_error&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const fuzz::ScratchFile file(L"landxmlsaxfuzz", L"xml", data, size);
  if (!file.Written())
    return 0;
  Alignments(file.Path(), size);
  Tins(file.Path());
  return 0;
}
