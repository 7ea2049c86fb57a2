// Cross-sections of the LandXML reader: layer names of cross-section surfaces, templates and TIN
// points made from their point lists, design cross-sections referred to the centre line and turned
// into templates, and the TIN read's face corners turned from point ids into point positions.
#include "wendlo/XMLFile.h"

#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>

const wchar_t* XmlFileMessageText(int id);

void CXMLFile::ResetDesignXSect()
{
  m_curXSectPnt.code[0] = 0;
  m_curXSectPnt.m_dataFormat = 0;
  m_curXSectPnt.offset = m_curXSectPnt.elevation = GEO_UNSET;
  m_curDesignXSect.station = GEO_UNSET;
  m_curDesignXSect.points.clear();
}

void CXMLFile::SortByOffset(DWORD count, double* pairs)
{
  struct Pair {
    double offset, elevation;
  };
  std::vector<Pair> v(count);
  for (DWORD k = 0; k < count; ++k)
    v[k] = {pairs[2 * k], pairs[2 * k + 1]};
  std::sort(v.begin(), v.end(), [](const Pair& a, const Pair& b) {
    return a.offset < b.offset || (a.offset == b.offset && a.elevation > b.elevation);
  });
  for (DWORD k = 0; k < count; ++k) {
    pairs[2 * k] = v[k].offset;
    pairs[2 * k + 1] = v[k].elevation;
  }
}

int CXMLFile::ConvertXSectFromCLReference()
{
  if (m_designXSects.empty())
    return 0;
  int result = 1;
  for (std::size_t x = 0; x < m_designXSects.size(); ++x) {
    CXMLDesignXSect work = m_designXSects[x];
    auto& pts = work.points;
    // A point repeating the offset read before it goes a little past the one before it (itself
    // perhaps moved), so a run of repeats keeps its order through the sort.
    double previous = pts.empty() ? 0.0 : pts[0].offset;
    for (std::size_t k = 1; k < pts.size(); ++k) {
      const double read = pts[k].offset;
      if (read == previous)
        pts[k].offset = pts[k - 1].offset + 1e-6;
      previous = read;
    }
    std::stable_sort(pts.begin(), pts.end(),
                     [](const xml_designXSectPt& a, const xml_designXSectPt& b) { return a.offset < b.offset; });
    if (pts.empty())
      continue;
    const xml_designXSectPt& first = pts.front();
    double d = 0.0;
    double e = GEO_UNSET;
    if (first.m_dataFormat != 1) {
      d = first.elevation;
      if (m_roadIter) {
        CGeoPoint p;
        double azimuth = 0.0;
        m_roadIter->CenterlinePoint(work.station, 0.0, 0.0, p, azimuth, nullptr, nullptr);
        d = p.Elevation();
      }
      if (std::fabs(first.offset) > 1e-4) {
        if (work.side == 1 && x + 1 < m_designXSects.size()) {
          const CXMLDesignXSect& y = m_designXSects[x + 1];
          if (y.side == 0 && y.station == work.station && !y.points.empty() &&
              std::fabs(y.points.front().offset) <= 1e-4 && std::fabs(y.points.front().elevation - d) > 1e-4) {
            e = y.points.front().elevation - d;
            d = y.points.front().elevation;
          }
        }
        if (d == GEO_UNSET || !m_roadIter) {
          CString road = m_road ? m_road->Name() : CString();
          CString text;
          text.Format(XmlFileMessageText(25069), work.station, road.GetString());
          WriteToLog(xmlfile_Warning, text.GetString(), 1, 1);
          result = 0;
          continue;
        }
      }
    }
    for (xml_designXSectPt& p : pts) {
      if (p.m_dataFormat == 1) {
        p.m_dataFormat = 0;
        p.elevation = d + p.offset * p.elevation;
      }
    }
    for (std::size_t k = pts.size() - 1; k >= 1; --k) {
      pts[k].offset -= pts[k - 1].offset;
      pts[k].elevation -= pts[k - 1].elevation;
    }
    pts[0].elevation -= d;
    if (e != GEO_UNSET) {
      xml_designXSectPt cl{};
      std::wcscpy(cl.code, L"Cl");
      cl.m_dataFormat = 0;
      cl.offset = 0.0;
      cl.elevation = e;
      pts.insert(pts.begin(), cl);
    }
    m_designXSects[x] = std::move(work);
  }
  return result;
}

void CXMLFile::ConvertDesignXSects()
{
  if (m_designXSects.empty())
    return;
  ConvertXSectFromCLReference();
  for (const CXMLDesignXSect& x : m_designXSects) {
    if (!m_road)
      break;
    CGeoTemplate t;
    CString name;
    name.Format(L"%.2lf_%s", x.station / m_linearFactor, x.side == 0 ? L"R" : x.side == 1 ? L"L" : L"B");
    t.SetName(name);
    for (std::size_t j = 0; j < x.points.size(); ++j) {
      const xml_designXSectPt& p = x.points[j];
      rd3def_TemplateElement el{};
      // The name is UTF-16: a character beyond the basic plane takes a pair of its units.
      geotemp_SetElementName(el, CString(p.code));
      el.type = static_cast<std::uint16_t>(j == 0 && std::fabs(p.offset) <= 0.0001 ? geotemp_OffsetFromCL
                                                                                   : geotemp_HVDist);
      el.flags = 3;
      el.params[0] = p.offset;
      el.params[1] = p.elevation;
      t.InsertElement(static_cast<int>(j), el);
    }
    m_road->AddTemplate(&t);
    if (x.side == 0 || x.side == 2)
      m_road->AddTemplateApplication(name, x.station, 2);
    if (x.side == 1 || x.side == 2)
      m_road->AddTemplateApplication(name, x.station, 1);
  }
  m_designXSects.clear();
}

void CXMLFile::FormLayer(CXMLCrossSectSurfInfo& info)
{
  const CString& surface = info.m_name;
  // The same surface given again in one section takes the next number; a surface whose name is
  // only part of another's (or of the alignment's) is a surface of its own.
  const CXMLCrossSectSurfInfo* last = nullptr;
  for (const CXMLCrossSectSurfInfo& s : m_sectionSurfaces)
    if (s.m_name == surface)
      last = &s;
  if (!last) {
    info.m_layer.Format(L"%s/%s/001", m_curAlignInfo.m_name.GetString(), surface.GetString());
    return;
  }
  CString tail = last->m_layer.Right(3);
  unsigned short number = static_cast<unsigned short>(std::wcstol(tail.GetString(), nullptr, 10) + 1);
  info.m_layer.Format(L"%s/%s/%03d", m_curAlignInfo.m_name.GetString(), surface.GetString(),
                      static_cast<int>(number));
}

// Template mode: the cross-section surface's (offset, elevation) pairs become a left and a right
// template of the alignment's road, applied at the section's station.
void CXMLFile::XSectTemplates(const wchar_t* text, int n)
{
  m_xSectPointsTaken = 1;
  if (!m_road)
    return;
  double station = m_xSectStation;
  CString stationText;
  stationText.Format(L"%.2lf", station / m_linearFactor);
  CGeoTemplate right, left;
  right.SetName(stationText + L"/" + m_curXSectSurf.m_name + L"/Right");
  left.SetName(stationText + L"/" + m_curXSectSurf.m_name + L"/Left");
  std::vector<double> buffer(static_cast<std::size_t>(n + 3) / 2 + 3);
  DWORD count = 0;
  ParsePntList2D(text, n, buffer.data(), count, 1);
  double endVertical = m_road->EndStationVertical();
  if (endVertical == GEO_UNSET || endVertical < station) {
    for (DWORD k = 0; k < count; ++k) {
      if (buffer[2 * k] == 0.0) {
        georoad_Error error{};
        m_road->AddVertical(0, station, buffer[2 * k + 1], 0.0, &error);
        break;
      }
    }
  }
  for (DWORD k = 0; k < count; ++k) {
    double offset = buffer[2 * k];
    if (offset == 0.0)
      continue;
    double centre = CalcCLElev(station);
    double value[2] = {CalcGrade(std::fabs(offset), buffer[2 * k + 1] - centre), std::fabs(offset)};
    CGeoTemplate& t = offset > 0 ? right : left;
    if (t.NumberElements() < 16)
      t.AddElement(geotemp_Grade, value);
  }
  for (CGeoTemplate* t : {&left, &right}) {
    if (t->NumberElements() == 0)
      continue;
    double filler[2] = {0.0, 0.0};
    while (t->NumberElements() < 16)
      t->AddElement(geotemp_Grade, filler);
    m_road->AddTemplate(t);
    m_road->AddTemplateApplication(t->Name(), station, t == &left ? 1 : 2);
  }
}

// TIN mode: the section's points join the layer's TIN, chained along the first and last section
// and joined to the section before at both ends.
void CXMLFile::XSectTinPoints(const wchar_t* text, int n)
{
  CGeoTIN* tin = m_project ? m_project->Tin(m_curTin) : nullptr;
  int entry = GetXSectSurfInfoIndex(m_curXSectSurf.m_layer);
  m_xSectPointsTaken = 1;
  if (!tin || entry < 0)
    return;
  bool firstSection = tin->NumberOfPoints() == 0;
  std::vector<double> buffer(static_cast<std::size_t>(n + 3) / 2 + 3);
  DWORD count = 0;
  ParsePntList2D(text, n, buffer.data(), count, 1);
  if (count < 2) {
    CString msg;
    msg.Format(L"A cross section with less than two points was encountered in alignment \"%s.\" This cross section "
               L"data ignored.\n",
               m_curAlignInfo.m_name.GetString());
    WriteToLog(xmlfile_ErrorEntry, msg.GetString(), 1, 1);
    return;
  }
  if (!m_roadIter) {
    CString msg;
    msg.Format(L"A cross section of alignment \"%s\" came before its horizontal geometry. This cross section data "
               L"ignored.",
               m_curAlignInfo.m_name.GetString());
    WriteToLog(xmlfile_ErrorEntry, msg.GetString(), 1, 1);
    return;
  }
  SortByOffset(count, buffer.data());
  CXMLCrossSectSurfInfo& info = m_xSectSurfInfo[entry];
  bool lastSection = info.m_station == m_xSectStation;
  // A point the TIN already holds (a section given twice, or sections meeting at a point) is not
  // added again: the section runs through the number the TIN gives back for each of its points.
  std::vector<std::uint32_t> index;
  for (DWORD k = 0; k < count; ++k) {
    CGeoPoint p;
    double azimuth = 0.0;
    m_roadIter->CenterlinePoint(m_xSectStation, buffer[2 * k], 0.0, p, azimuth, nullptr, nullptr);
    geo_nee nee{p.Northing(), p.Easting(), buffer[2 * k + 1]};
    const std::uint32_t at = tin->AddUniquePoint(nee, 1e-08);
    if (at != GEOTIN_NONE && (index.empty() || index.back() != at))
      index.push_back(at);
  }
  if (index.empty())
    return;
  const std::uint32_t first = index.front(), last = index.back();
  auto join = [&](std::uint32_t a, std::uint32_t b) {
    if (a != b)
      tin->AddSegment(a, b, geotin_RegionBoundary);
  };
  auto chain = [&]() {
    for (std::size_t k = 0; k + 1 < index.size(); ++k)
      join(index[k], index[k + 1]);
  };
  if (!firstSection) {
    join(static_cast<std::uint32_t>(info.m_firstIndex), first);
    join(static_cast<std::uint32_t>(info.m_lastIndex), last);
    if (lastSection)
      chain();
  } else {
    chain();
  }
  info.m_firstIndex = static_cast<int>(first);
  info.m_lastIndex = static_cast<int>(last);
  if (firstSection)
    WriteToLog(xmlfile_Text, L"\nBeginning of cross-section data....\n", 0, 1);
}

void CXMLFile::IdToIndex()
{
  DWORD total = m_pointCount, totalFaces = m_faceCount;
  for (std::size_t b = 0; b < m_tinBlocks.size(); ++b) {
    DWORD p0 = m_tinBlocks[b].firstPoint, f0 = m_tinBlocks[b].firstFace;
    DWORD p1 = b + 1 < m_tinBlocks.size() ? m_tinBlocks[b + 1].firstPoint : total;
    DWORD f1 = b + 1 < m_tinBlocks.size() ? m_tinBlocks[b + 1].firstFace : totalFaces;
    std::vector<DWORD> ids(m_outPointIds + p0, m_outPointIds + p1);
    std::sort(ids.begin(), ids.end());
    // Ids that run without a gap (1 to n, as most producers number them) give a position by
    // subtraction; any others are searched.
    const bool dense = !ids.empty() && ids.back() - ids.front() == ids.size() - 1 &&
                       std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    int reported = 0;
    for (DWORD f = f0; f < f1; ++f) {
      DWORD* corner = m_outFaces + 3 * f;
      bool known = true;
      DWORD position[3];
      for (int k = 0; k < 3; ++k) {
        if (dense) {
          known = known && corner[k] >= ids.front() && corner[k] <= ids.back();
          position[k] = known ? corner[k] - ids.front() : 0;
          continue;
        }
        auto it = std::lower_bound(ids.begin(), ids.end(), corner[k]);
        known = known && it != ids.end() && *it == corner[k];
        position[k] = known ? static_cast<DWORD>(it - ids.begin()) : 0;
      }
      if (!known) {
        // A corner that names no point of its TIN makes the face degenerate at the TIN's first
        // point, so it addresses nothing outside the TIN and a TIN builder drops it.
        position[0] = position[1] = position[2] = 0;
        if (!reported++) {
          CString text;
          text.Format(L"A face of surface %d names a point id that the surface does not hold. The face was made "
                      L"empty.",
                      static_cast<int>(b) + 1);
          WriteToLog(xmlfile_ErrorEntry, text.GetString(), 0, 1);
        }
      }
      corner[0] = position[0];
      corner[1] = position[1];
      corner[2] = position[2];
    }
  }
}
