// A parser plug-in stand-in for the loader and conversion tests. Each time it is loaded it
// appends its own file path to the file named by WENDLO_FAKE_PLUGIN_LOG (when set), so a test
// sees every load. Its factory serves every type with an importer scripted by the file it reads:
//   "layers A B ..."  the file's cross-section layers (CheckForMultipleXSectLayers);
//   "block"           waits until the stop of its data is asked for, then answers -14;
//   "result N"        answers N without adding anything;
//   "point NAME N E Z [CODE]"  adds a design point to the current dataset;
//   "points COUNT"    adds COUNT design points P1, P2, ... along a line;
//   "ptl NAME N E Z"  adds a PTL point;
//   "notes TEXT", "colour RGB", "onlayer NAME", "hidden"  give the last point a description, a
//                     colour of its own, a layer of the draw dictionary, or state 0;
//   "line N E Z N E Z ... [closed]"  adds a polyline;
//   "arc N E RADIUS START END"  adds an arc about (N, E), its angles in degrees counter-clockwise
//                     from east;
//   "tin N E Z N E Z N E Z [name]"   adds a surface with one triangle (no name: unnamed);
//   "badtin"          adds a surface whose only triangle names a missing position;
//   "surface NAME" starts a surface, "pos N E Z" appends its positions and "face A B C" a
//                     triangle naming its corners 1, 2 and 3 by position number;
//   "layer NAME MARK COLOUR"  adds a layer with point properties to the draw dictionary;
//   "loc NAME LAT LON H NORTH EAST ELEV USE"  adds a localization point (USE: h, v, hv or -);
//   "composite NAME" (NAME "-": unnamed) starts a composite line, "cline N1 E1 N2 E2" and
//   "ccurve N1 E1 N2 E2 RADIUS DELTA" append its elements;
//   "vprofile NAME" adds a profile to the alignment parts, "vls TYPE STATION ELEV LENGTH" and
//   "vel TYPE STATION ELEV LENGTH GRADE" append its long sections and vertical elements;
//   "refused POINTS FACES [early]"  tells the data what the reader refused of the file and,
//                     with "early", that the file ended before its end.
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEImportExport.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IERawData.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IESurface.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

__attribute__((constructor)) void RecordLoad()
{
  const char* log = std::getenv("WENDLO_FAKE_PLUGIN_LOG");
  Dl_info info{};
  if (!log || !dladdr(reinterpret_cast<void*>(&RecordLoad), &info) || !info.dli_fname)
    return;
  if (std::FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%s\n", info.dli_fname);
    std::fclose(f);
  }
}

std::vector<std::vector<std::string>> ReadScript(const qelv_text::CQelvStringT<wchar_t>& path)
{
  std::vector<std::vector<std::string>> lines;
  std::ifstream in(CStringA(path).GetString());
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> parts;
    std::string w;
    while (words >> w)
      parts.push_back(w);
    if (!parts.empty())
      lines.push_back(parts);
  }
  return lines;
}

CIEStation StationAt(const std::vector<std::string>& w, std::size_t at)
{
  CIEStation s(2, CS_DEFAULT);
  s.SetPosition(std::atof(w[at].c_str()), std::atof(w[at + 1].c_str()), std::atof(w[at + 2].c_str()), 0.0);
  return s;
}

class ScriptedImporter : public CImporterImpl {
public:
  ScriptedImporter(CIEData* data, const Text& path) : CImporterImpl(data, path)
  {
    for (const auto& w : ReadScript(path))
      if (w[0] == "layers")
        for (std::size_t i = 1; i < w.size(); ++i)
          m_arrXSectLayerNames.Add(Text(w[i].c_str()));
  }

  const Text& LayerName() const { return m_strCurrXSectLayerName; }

protected:
  EIEResult Import() override
  {
    const auto script = ReadScript(m_strFileName);
    if (script.empty())
      return IER_FILE_OPEN_FAILED;
    m_pData->AddDataset(new CIEDataset(L"Import Dataset"));
    CIEDataset* dataset = m_pData->GetCurDataset(false);
    bool added = false;
    CIEHorizontalAlignment* composite = nullptr;
    CIEVerticalAlignment* profile = nullptr;
    CIEDesignPoint* last = nullptr;
    CIESurface* surface = nullptr;
    for (const auto& w : script) {
      if (w[0] == "block") {
        while (!m_pData->IsStopRequested())
          std::this_thread::yield();
        return IER_STOPPED;
      }
      if (w[0] == "result")
        return static_cast<EIEResult>(std::atoi(w[1].c_str()));
      if (w[0] == "refused" && w.size() >= 3) {
        m_pData->SetRefusals(CIEData::TRefusals{std::atoi(w[1].c_str()), std::atoi(w[2].c_str()),
                                                w.size() >= 4 && w[3] == "early"});
        continue;
      }
      if (w[0] == "point" && w.size() >= 5) {
        auto* p = new CIEDesignPoint();
        p->SetStation(StationAt(w, 2));
        p->SetName(Text(w[1].c_str()));
        if (w.size() >= 6) {
          auto* d = new CIECodeDescription(Text(w[5].c_str()));
          if (!m_pData->AddCodeToIEDataDictionary(d)) {
            delete d;
            d = m_pData->GetIEDataDictionary()->FindCodeDiscription(Text(w[5].c_str()));
          }
          p->AddCode(new CIECodeValues(d));
        }
        dataset->Add(p);
        last = p;
        added = true;
      } else if (w[0] == "ptl" && w.size() >= 5) {
        auto* p = new CIEPTLPoint();
        p->SetStation(StationAt(w, 2));
        p->SetName(Text(w[1].c_str()));
        dataset->Add(p);
        last = p;
        added = true;
      } else if (w[0] == "notes" && last && w.size() >= 2) {
        CIEStation station = last->GetStation();
        station.SetNotes(Text(w[1].c_str()));
        last->SetStation(station);
      } else if (w[0] == "colour" && last && w.size() >= 2) {
        auto* properties = new CIEDrawPointProperties();
        properties->SetColor(static_cast<DWORD>(std::strtoul(w[1].c_str(), nullptr, 0)));
        last->SetDrawProperties(properties);
      } else if (w[0] == "onlayer" && last && w.size() >= 2) {
        last->SetLayer(m_pData->GetIEDrawDictionary()->FindLayer(Text(w[1].c_str())));
      } else if (w[0] == "hidden" && last) {
        last->SetStateType(IIEStateInterface::STATE_0);
      } else if (w[0] == "points" && w.size() >= 2) {
        const int count = std::atoi(w[1].c_str());
        for (int i = 1; i <= count; ++i) {
          auto* p = new CIEDesignPoint();
          CIEStation station(2, CS_DEFAULT);
          station.SetPosition(1000.0 + i, 2000.0, 10.0, 0.0);
          p->SetStation(station);
          p->SetName(Text(("P" + std::to_string(i)).c_str()));
          dataset->Add(p);
        }
        added = count > 0;
      } else if (w[0] == "arc" && w.size() >= 6) {
        auto* arc = new CIEArc();
        CIEStation centre(2, CS_DEFAULT);
        centre.SetPosition(std::atof(w[1].c_str()), std::atof(w[2].c_str()), 0.0, 0.0);
        arc->SetStation(centre);
        arc->SetData(CIEArc::ARC_RADIUS, std::atof(w[3].c_str()));
        arc->SetData(CIEArc::ARC_START_ANGLE, std::atof(w[4].c_str()));
        arc->SetData(CIEArc::ARC_END_ANGLE, std::atof(w[5].c_str()));
        dataset->Add(arc);
        added = true;
      } else if (w[0] == "line") {
        auto* l = new CIEPolyLine();
        std::size_t i = 1;
        for (; i + 2 < w.size() && w[i] != "closed"; i += 3)
          l->AddStation(StationAt(w, i));
        l->SetCloseStatus(i < w.size() && w[i] == "closed");
        dataset->Add(l);
        added = true;
      } else if (w[0] == "tin" && w.size() >= 10) {
        auto* s = new CIESurface();
        for (std::size_t i = 1; i + 2 < 10; i += 3)
          s->AddPosition(CIEPosition3D(std::atof(w[i].c_str()), std::atof(w[i + 1].c_str()),
                                       std::atof(w[i + 2].c_str())));
        if (w.size() >= 11)
          s->SetName(Text(w[10].c_str()));
        auto* t = new CIETriangle();
        t->SetPosition(CIETriangle::CORNER_1, 0);
        t->SetPosition(CIETriangle::CORNER_2, 1);
        t->SetPosition(CIETriangle::CORNER_3, 2);
        s->AddTriangle(t);
        dataset->Add(s);
        added = true;
      } else if (w[0] == "surface" && w.size() >= 2) {
        surface = new CIESurface();
        surface->SetName(Text(w[1].c_str()));
        dataset->Add(surface);
        added = true;
      } else if (w[0] == "pos" && w.size() >= 4 && surface) {
        surface->AddPosition(
            CIEPosition3D(std::atof(w[1].c_str()), std::atof(w[2].c_str()), std::atof(w[3].c_str())));
      } else if (w[0] == "face" && w.size() >= 4 && surface) {
        auto* t = new CIETriangle();
        for (int k = 0; k < 3; ++k)
          t->SetPosition(static_cast<CIETriangle::EPositionNumber>(k), std::atoi(w[1 + k].c_str()));
        surface->AddTriangle(t);
      } else if (w[0] == "layer" && w.size() >= 4) {
        auto* layer = new CIELayer();
        layer->SetName(Text(w[1].c_str()));
        auto* point = new CIEDrawPointProperties();
        point->SetMarkStyle(static_cast<CIEDrawPointProperties::EMarkStyleType>(std::atoi(w[2].c_str())));
        point->SetColor(static_cast<DWORD>(std::strtoul(w[3].c_str(), nullptr, 0)));
        layer->SetDrawProperties(IIEDrawProperties::DRAW_POINT, point);
        m_pData->GetIEDrawDictionary()->AddLayer(layer);
        added = true;
      } else if (w[0] == "loc" && w.size() >= 9) {
        if (!m_pData->GetIELocalization())
          m_pData->AttachIELocalization(new CIELocalization());
        auto* raw = new CIEGPSPosition();
        raw->SetName(Text(w[1].c_str()));
        CIEStation geodetic = StationAt(w, 2);
        geodetic.SetName(Text(w[1].c_str()));
        raw->SetStation(geodetic);
        auto* plane = new CIEStation(StationAt(w, 5));
        plane->SetNotes(L"control");
        raw->SetPlaneStation(plane);
        auto* point = new CIELocalizationPoint();
        point->SetRawData(raw);
        point->SetUsage(false, w[8].find('h') != std::string::npos, w[8].find('v') != std::string::npos);
        m_pData->GetIELocalization()->AddPoint(point);
        added = true;
      } else if (w[0] == "composite" && w.size() >= 2) {
        composite = new CIEHorizontalAlignment();
        if (w[1] != "-")
          composite->SetName(Text(w[1].c_str()));
        composite->SetStateType(IIEStateInterface::STATE_1);
        dataset->Add(composite);
        added = true;
      } else if (w[0] == "cline" && composite && w.size() >= 5) {
        auto* line = new CIELine2D();
        line->SetPosition(CIELine2D::LINE_START_POINT, std::atof(w[1].c_str()), std::atof(w[2].c_str()));
        line->SetPosition(CIELine2D::LINE_END_POINT, std::atof(w[3].c_str()), std::atof(w[4].c_str()));
        composite->AddSegment(line);
      } else if (w[0] == "ccurve" && composite && w.size() >= 7) {
        auto* curve = new CIECurve();
        curve->SetPosition(CIECurve::CURVE_START_POINT, std::atof(w[1].c_str()), std::atof(w[2].c_str()));
        curve->SetPosition(CIECurve::CURVE_END_POINT, std::atof(w[3].c_str()), std::atof(w[4].c_str()));
        curve->SetData(CIECurve::CURVE_RADIUS, std::atof(w[5].c_str()));
        curve->SetData(CIECurve::CURVE_DELTA, std::atof(w[6].c_str()));
        composite->AddSegment(curve);
      } else if (w[0] == "vprofile" && w.size() >= 2) {
        profile = new CIEVerticalAlignment();
        profile->SetName(Text(w[1].c_str()));
        if (!m_pData->AddIEAlignmentPartToDictionary(profile)) {
          delete profile;
          profile = nullptr;
        }
        added = true;
      } else if (w[0] == "vls" && profile && w.size() >= 5) {
        auto* point = new CIELongSection(static_cast<CIELongSection::ELSType>(std::atoi(w[1].c_str())));
        point->SetData(CIELongSection::LS_STATION, std::atof(w[2].c_str()));
        point->SetData(CIELongSection::LS_ELEVATION, std::atof(w[3].c_str()));
        point->SetData(CIELongSection::LS_CURVE_LENGTH, std::atof(w[4].c_str()));
        profile->AddLongSection(point);
      } else if (w[0] == "vel" && profile && w.size() >= 6) {
        auto* element =
            new CIEVerticalElement(static_cast<CIEVerticalElement::EElementType>(std::atoi(w[1].c_str())));
        element->SetData(CIEVerticalElement::VE_STATION, std::atof(w[2].c_str()));
        element->SetData(CIEVerticalElement::VE_ELEVATION, std::atof(w[3].c_str()));
        element->SetData(CIEVerticalElement::VE_LENGTH, std::atof(w[4].c_str()));
        element->SetData(CIEVerticalElement::VE_START_GRADE, std::atof(w[5].c_str()));
        profile->AddVerticalElement(element);
      } else if (w[0] == "badtin") {
        auto* s = new CIESurface();
        s->AddPosition(CIEPosition3D(0, 0, 0));
        auto* t = new CIETriangle();
        t->SetPosition(CIETriangle::CORNER_1, 0);
        t->SetPosition(CIETriangle::CORNER_2, 5);
        t->SetPosition(CIETriangle::CORNER_3, 0);
        s->AddTriangle(t);
        dataset->Add(s);
        added = true;
      }
    }
    return added ? IER_OK : IER_NO_OBJECTS;
  }
};

} // namespace

extern "C" __attribute__((visibility("default"))) IImporter*
MakeImporter(CIEData* data, const qelv_text::CQelvStringT<wchar_t>& path, EImportType)
{
  return new ScriptedImporter(data, path);
}
