#include "ravenda/Importers/DXFImporter.h"

#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IESettings.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "platform/brastel/Brastel.h"
#include "ravenda/Importers/DXFEntityReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

using namespace DXFEntityReaders;

namespace {

// Layer names of survey point labels that are no layers of the drawing's own.
bool IsPointLabelLayer(const Text& name)
{
  return EqualNoCase(name, L"pntno") || EqualNoCase(name, L"pntelev") || EqualNoCase(name, L"pntdesc") ||
         EqualNoCase(name, L"pntattrs");
}

bool BeginsNoCase(const Text& text, const wchar_t* prefix)
{
  Text upper = text;
  upper.MakeUpper();
  return upper.Find(prefix) == 0;
}

// The number of objects in the dataset: null is never stored, so the count is the first index
// without an object.
int ObjectCount(const CIEDataset& dataset)
{
  int low = 0, high = 1;
  while (dataset.GetObjectAt(high - 1)) {
    low = high;
    if (high > (1 << 29))
      return high;
    high *= 2;
  }
  // Objects at every index below `low`, none at `high - 1`.
  while (low < high - 1) {
    const int middle = low + (high - 1 - low) / 2;
    if (dataset.GetObjectAt(middle))
      low = middle + 1;
    else
      high = middle + 1;
  }
  return low;
}

// An angle in degrees brought into 0 up to 360.
double WithinTurn(double degrees)
{
  const double within = std::fmod(degrees, 360.0);
  return within < 0.0 ? within + 360.0 : within;
}

// The arcs of a copy that its insertion mirrors in X (`mirrorX`) or Y or both: a mirror turns a
// polyline's arcs the other way round, and moves an arc's directions into the mirrored quarters
// (both mirrors are a half turn, which keeps the way round).
void MirrorArcs(CIEObject& object, bool mirrorX, bool mirrorY)
{
  if (!mirrorX && !mirrorY)
    return;
  const EIEObjectsType type = object.GetType();
  if ((type == IE_POLYLINE || type == IE_BREAKLINE) && mirrorX != mirrorY) {
    auto& line = static_cast<CIEPolyLine&>(object);
    for (int i = 0; i < line.GetNumberOfStations(); ++i) {
      CIEStation station = line.GetStation(i);
      station.SetBulge(-station.GetBulge());
      line.ChangeStation(i, station);
    }
  } else if (type == IE_ARC) {
    auto& arc = static_cast<CIEArc&>(object);
    const double start = arc.GetData(CIEArc::ARC_START_ANGLE);
    const double end = arc.GetData(CIEArc::ARC_END_ANGLE);
    if (mirrorX && mirrorY) {
      arc.SetData(CIEArc::ARC_START_ANGLE, WithinTurn(start + 180.0));
      arc.SetData(CIEArc::ARC_END_ANGLE, WithinTurn(end + 180.0));
    } else {
      const double axis = mirrorX ? 180.0 : 0.0;
      arc.SetData(CIEArc::ARC_START_ANGLE, WithinTurn(axis - end));
      arc.SetData(CIEArc::ARC_END_ANGLE, WithinTurn(axis - start));
    }
  }
}

// The radius of an arc in a copy that its insertion scales alike in X and Y, mirrored or not. An
// unequal scale would make an ellipse, which no arc holds: its radius stays as drawn.
void ScaleRadius(CIEObject& object, double sx, double sy)
{
  if (object.GetType() != IE_ARC || std::fabs(sx) != std::fabs(sy))
    return;
  auto& arc = static_cast<CIEArc&>(object);
  arc.SetData(CIEArc::ARC_RADIUS, arc.GetData(CIEArc::ARC_RADIUS) * std::fabs(sx));
}

// A copy turned anticlockwise by `degrees` about the plan position `centre` (interchange order:
// x north, y east): its stations move round the centre and its arcs' directions turn with them.
void TurnCopy(CIEObject& object, const CIEPosition3D& centre, double degrees)
{
  if (degrees == 0.0 || !std::isfinite(degrees))
    return; // a rotation that is no number turns nothing
  const double radians = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  auto turned = [&](CIEStation station) {
    const double east = station.y - centre.y, north = station.x - centre.x;
    station.y = centre.y + east * c - north * s;
    station.x = centre.x + east * s + north * c;
    return station;
  };
  const EIEObjectsType type = object.GetType();
  if (type == IE_POLYLINE || type == IE_BREAKLINE) {
    auto& line = static_cast<CIEPolyLine&>(object);
    for (int i = 0; i < line.GetNumberOfStations(); ++i) {
      CIEStation station = turned(line.GetStation(i));
      line.ChangeStation(i, station);
    }
  } else if (type == IE_ARC) {
    auto& arc = static_cast<CIEArc&>(object);
    arc.SetStation(turned(arc.GetStation()));
    arc.SetData(CIEArc::ARC_START_ANGLE, WithinTurn(arc.GetData(CIEArc::ARC_START_ANGLE) + degrees));
    arc.SetData(CIEArc::ARC_END_ANGLE, WithinTurn(arc.GetData(CIEArc::ARC_END_ANGLE) + degrees));
  } else if (type == IE_DESIGN_POINT) {
    auto& point = static_cast<CIEDesignPoint&>(object);
    const CIEStation station = turned(point.GetStation());
    point.SetCoords(station.x, station.y, station.z, station.GetGeoidHeight());
  }
}

// A copy placed about the insertion point `centre` (interchange order: x north, y east) in the
// insert's own plane, whose Z axis is the extrusion `normal`: each offset from the insertion point
// is in that plane's axes, and an arc's directions are the plan directions of its plane's. A
// plane facing down turns the copy's arcs the other way round in plan.
void ToInsertPlane(CIEObject& object, const CIEPosition3D& centre, const double normal[3],
                   const CIEAutoCADUtils& utils)
{
  auto placed = [&](CIEStation station) {
    double east = 0.0, north = 0.0, up = 0.0;
    utils.ConvertCPInOCSToWCS(station.y - centre.y, station.x - centre.x, station.z - centre.z, normal[0],
                              normal[1], normal[2], east, north, up);
    station.y = centre.y + east;
    station.x = centre.x + north;
    station.z = centre.z + up;
    return station;
  };
  auto direction = [&](double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    double east = 0.0, north = 0.0, up = 0.0;
    utils.ConvertCPInOCSToWCS(std::cos(radians), std::sin(radians), 0.0, normal[0], normal[1], normal[2],
                              east, north, up);
    return WithinTurn(std::atan2(north, east) * 180.0 / std::numbers::pi);
  };
  const bool down = normal[2] < 0.0;
  const EIEObjectsType type = object.GetType();
  if (type == IE_POLYLINE || type == IE_BREAKLINE) {
    auto& line = static_cast<CIEPolyLine&>(object);
    for (int i = 0; i < line.GetNumberOfStations(); ++i) {
      CIEStation station = placed(line.GetStation(i));
      if (down)
        station.SetBulge(-station.GetBulge());
      line.ChangeStation(i, station);
    }
  } else if (type == IE_ARC) {
    auto& arc = static_cast<CIEArc&>(object);
    arc.SetStation(placed(arc.GetStation()));
    const double from = direction(arc.GetData(CIEArc::ARC_START_ANGLE));
    const double to = direction(arc.GetData(CIEArc::ARC_END_ANGLE));
    arc.SetData(CIEArc::ARC_START_ANGLE, down ? to : from);
    arc.SetData(CIEArc::ARC_END_ANGLE, down ? from : to);
  } else if (type == IE_DESIGN_POINT) {
    auto& point = static_cast<CIEDesignPoint&>(object);
    const CIEStation station = placed(point.GetStation());
    point.SetCoords(station.x, station.y, station.z, station.GetGeoidHeight());
  }
}

// Metres per drawing unit for a $INSUNITS length the job's distance unit has no name for; 1 for
// metres, feet and US survey feet (which the job unit converts), no unit, and the astronomical
// units no site drawing is in.
double MetresPerInsUnit(int code)
{
  // Inches, miles, millimetres, centimetres, kilometres, microinches, mils, yards, angstroms,
  // nanometres, microns, decimetres, decametres, hectometres, and the US survey inch, yard, mile.
  static constexpr struct {
    int code;
    double metres;
  } kUnits[] = {{1, 0.0254},
                {3, 1609.344},
                {4, 0.001},
                {5, 0.01},
                {7, 1000.0},
                {8, 0.0254e-6},
                {9, 0.0254e-3},
                {10, 0.9144},
                {11, 1e-10},
                {12, 1e-9},
                {13, 1e-6},
                {14, 0.1},
                {15, 10.0},
                {16, 100.0},
                {22, 100.0 / 3937.0},
                {23, 3600.0 / 3937.0},
                {24, 6336000.0 / 3937.0}};
  for (const auto& unit : kUnits)
    if (unit.code == code)
      return unit.metres;
  return 1.0;
}

} // namespace

// The attributes of one insertion: three parallel lists.
struct CDXFImporter::Attributes {
  std::vector<Text> names;
  std::vector<Text> values;
  std::vector<int> types;
};

CDXFImporter::CDXFImporter(CIEData* data, const Text& path) : CImporterImpl(data, path)
{
  const TIEDXFImportOptions* options = data ? data->GetSettings().m_pDXFImportOptions : nullptr;
  if (options) {
    m_pOptions = new TIEDXFImportOptions(*options);
  } else {
    m_pOptions = new TIEDXFImportOptions();
    m_pOptions->m_nValues[0] = 1;
    m_pOptions->m_nValues[1] = 0;
    m_pOptions->m_bFlags[0] = true;
    m_pOptions->m_bFlags[1] = false;
    m_pOptions->m_bFlags[2] = true;
  }
}

CDXFImporter::~CDXFImporter()
{
  delete m_pReader;
  delete m_pOptions;
}

bool CDXFImporter::MemoryShort()
{
  if (qelv_mem::FreeMemory() < kMinFreeMemory)
    m_bOutOfMemory = true;
  return m_bOutOfMemory;
}

EIEResult CDXFImporter::Import()
{
  if (!m_pData)
    return IER_NO_DATA;
  m_pReader = new CDXFReader();
  if (!m_pReader->Open(m_strFileName)) {
    delete m_pReader;
    m_pReader = nullptr;
    return IER_FILE_OPEN_FAILED;
  }
  m_pData->AddDataset(new CIEDataset(L"Import dataset"));
  m_bInEntities = false;
  m_bOutOfMemory = false;
  bool sectionMet = false;
  int steps = 0;
  while (!CIEData::IsStopRequested(m_pData)) {
    if (steps > 1000) {
      if (MemoryShort())
        break;
      steps = 0;
    }
    ++steps;
    TDXFGroup group = m_pReader->ReadGroup();
    if (group.eToken == TToken::END_OF_FILE)
      break;
    if (group.nCode < 0) {
      sectionMet = false;
      break;
    }
    if (group.eToken != TToken::SECTION)
      continue;
    sectionMet = true;
    group = m_pReader->ReadGroup();
    if (group.nCode < 0) {
      sectionMet = false;
      break;
    }
    bool ok = true;
    switch (group.eToken) {
    case TToken::HEADER:
      ok = ReadHeader(group);
      break;
    case TToken::TABLES:
      ok = ReadTables(group);
      break;
    case TToken::BLOCKS:
      ok = ReadBlocks(group);
      break;
    case TToken::ENTITIES:
      m_bInEntities = true;
      ok = ReadEntities(group);
      break;
    case TToken::CLASSES:
      ok = SkipToEndSec(group);
      break;
    default:
      break;
    }
    if (!ok) {
      // The walk ended on a group that could not be read.
      sectionMet = false;
      break;
    }
  }
  m_pReader->Close();
  delete m_pReader;
  m_pReader = nullptr;
  if (m_bOutOfMemory)
    return IER_OUT_OF_MEMORY;
  return sectionMet ? IER_OK : IER_INCORRECT_FORMAT;
}

bool CDXFImporter::NextInSection(TDXFGroup& group, bool& result)
{
  result = true;
  if (CIEData::IsStopRequested(m_pData))
    return false;
  group = m_pReader->ReadGroup();
  if (group.nCode < 0) {
    result = false;
    return false;
  }
  return group.eToken != TToken::ENDSEC;
}

bool CDXFImporter::ReadHeader(TDXFGroup& group)
{
  for (;;) {
    bool ended = true;
    if (!NextInSection(group, ended))
      return ended;
    if (group.eToken != TToken::INSUNITS)
      continue;
    group = m_pReader->ReadGroup();
    if (group.nCode < 0)
      return false;
    if (group.nValue == 0)
      continue;
    TIEJobInfo info = m_pData->GetCopyOfJobInfo();
    info.SetDistUnits(group.nValue == 2 || group.nValue == 21 ? DIST_US_FEET : DIST_METERS);
    m_pData->SetJobInfo(info);
    m_dUnitFactor = MetresPerInsUnit(group.nValue);
  }
}

bool CDXFImporter::SkipToEndSec(TDXFGroup& group)
{
  for (;;) {
    bool ended = true;
    if (!NextInSection(group, ended))
      return ended;
  }
}

bool CDXFImporter::ReadTables(TDXFGroup& group)
{
  group.nCode = -1;
  for (;;) {
    if (CIEData::IsStopRequested(m_pData))
      return true;
    if (group.nCode < 0) {
      group = m_pReader->ReadGroup();
      if (group.nCode < 0)
        return false;
    }
    if (group.eToken == TToken::ENDSEC)
      return true;
    if (group.eToken == TToken::LAYER && (group.nCode == 0 || group.nCode == 2)) {
      if (!ReadLayer(group))
        return false;
      continue;
    }
    group.nCode = -1;
  }
}

bool CDXFImporter::ReadLayer(TDXFGroup& group)
{
  Text name, lineType, notes;
  int colour = 0, flags = 1, weight = 1;
  for (Step step; (step = NextGroup(*this, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    switch (group.nCode) {
    case 2:
      name = group.strValue;
      break;
    case 6:
      lineType = group.strValue;
      break;
    case 62:
      colour = group.nValue;
      break;
    case 70:
      flags = group.nValue;
      break;
    case 370:
      weight = group.nValue;
      break;
    case 1000:
      notes = group.strValue;
      break;
    default:
      break;
    }
  }
  if (name.IsEmpty() || IsPointLabelLayer(name))
    return true;
  auto* layer = new CIELayer();
  layer->SetName(name);
  layer->SetNotes(notes);
  layer->SetActiveStatus(true);
  layer->SetPlotStatus(!(flags == 1 || flags == 2));
  // A negative colour marks a layer that is off; its colour is the absolute value.
  const DWORD rgb = m_AutoCADUtils.Convert256ToRGB(colour < 0 ? (colour < -256 ? 0 : -colour) : colour);
  if (colour < 0)
    layer->SetActiveStatus(false);
  auto* line = new CIEDrawLineProperties();
  line->SetColor(rgb);
  line->SetDashStyle(m_AutoCADUtils.ConvertCustomLineTypeToPredefined(lineType));
  line->SetWidth(weight < 1 ? 1 : m_AutoCADUtils.ConvertLineWeightFromMMtoPixels(m_pData->GetSettings().m_hNotifyWnd, weight));
  layer->SetDrawProperties(IIEDrawProperties::DRAW_LINE, line);
  auto* point = new CIEDrawPointProperties();
  point->SetColor(rgb);
  point->SetMarkStyle(static_cast<CIEDrawPointProperties::EMarkStyleType>(0));
  layer->SetDrawProperties(IIEDrawProperties::DRAW_POINT, point);
  m_pData->GetIEDrawDictionary()->AddLayer(layer);
  return true;
}

bool CDXFImporter::ReadBlocks(TDXFGroup& group)
{
  for (;;) {
    bool ended = true;
    if (!NextInSection(group, ended))
      return ended;
    if (group.eToken == TToken::BLOCK && group.nCode == 0) {
      if (!ReadEntities(group))
        return false;
      if (group.eToken == TToken::ENDSEC && group.nCode == 0)
        return true;
    }
  }
}

bool CDXFImporter::ReadEntities(TDXFGroup& group)
{
  Text blockName, layerName;
  CIEPosition3D base(0.0, 0.0, 0.0);
  group.nCode = -1;
  if (!m_bInEntities) {
    // The block header: the first five of the groups 2, 8, 10, 20 and 30, up to the block's first
    // entity, which a header without some of them (no layer, a base point without Z) leaves for
    // the entity loop. A block that ends before its header is complete ends the reader.
    double point[3] = {0.0, 0.0, 0.0};
    for (int seen = 0; seen < 5;) {
      group = m_pReader->ReadGroup();
      if (group.nCode < 0)
        return false;
      if (group.nCode == 0 && (group.eToken == TToken::ENDBLK || group.eToken == TToken::ENDSEC ||
                               group.eToken == TToken::END_OF_FILE))
        return true;
      if (group.nCode == 0)
        break;
      switch (group.nCode) {
      case 2:
        blockName = group.strValue;
        ++seen;
        break;
      case 8:
        layerName = group.strValue;
        ++seen;
        break;
      case 10:
      case 20:
      case 30:
        point[group.nCode / 10 - 1] = group.dValue;
        ++seen;
        break;
      default:
        break;
      }
    }
    base = CIEPosition3D(point[0], point[1], point[2]);
    if (group.nCode != 0)
      group.nCode = -1;
    if (m_pOptions->m_bFlags[1]) {
      auto* designPoint = new CIEDesignPoint();
      designPoint->SetCoords(HorizontalToMetres(*this, base.y), HorizontalToMetres(*this, base.x),
                             ToMetres(*this, base.z), 0.0);
      designPoint->SetName(blockName);
      designPoint->SetStateType(IIEStateInterface::STATE_0);
      designPoint->SetLayer(m_pData->GetIEDrawDictionary()->FindLayer(layerName));
      m_pData->GetCurDataset(false)->Add(designPoint);
    }
  }
  for (;;) {
    if (CIEData::IsStopRequested(m_pData) || m_bOutOfMemory)
      return true;
    if (group.nCode < 0) {
      group = m_pReader->ReadGroup();
      if (group.nCode < 0)
        return false;
    }
    if (group.eToken == TToken::ENDSEC || group.eToken == TToken::ENDBLK)
      return true;
    if (group.nCode != 0) {
      group.nCode = -1;
      continue;
    }
    bool read = true;
    switch (group.eToken) {
    case TToken::ARC:
    case TToken::CIRCLE:
      read = ReadArc(*this, blockName, base, group, group.eToken == TToken::CIRCLE);
      break;
    case TToken::LINE:
    case TToken::LINE3D:
      read = ReadLine(*this, blockName, base, group);
      break;
    case TToken::POINT:
      read = ReadPoint(*this, blockName, base, group);
      break;
    case TToken::LWPOLYLINE:
      read = ReadLWPolyline(*this, blockName, base, group);
      break;
    case TToken::POLYLINE:
      read = ReadPolyline(*this, blockName, base, group);
      break;
    case TToken::FACE3D:
      read = Read3DFace(*this, group);
      break;
    case TToken::INSERT:
      read = ReadInsert(group, blockName);
      break;
    case TToken::ATTRIB:
      read = ReadAttrib(group, nullptr);
      break;
    default:
      group.nCode = -1;
      break;
    }
    if (!read)
      return true;
    // A skipped entity leaves a group of its own as the current one: passed over.
    if (group.nCode != 0)
      group.nCode = -1;
  }
}

bool CDXFImporter::ReadAttrib(TDXFGroup& group, Attributes* into)
{
  Text value, tag;
  for (Step step; (step = NextGroup(*this, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    switch (group.nCode) {
    case 1:
      value = group.strValue;
      break;
    case 2:
      tag = group.strValue;
      break;
    case 60:
    case 67:
      if (group.nValue == 1)
        return true; // dropped
      break;
    default:
      break;
    }
  }
  if (!into)
    return true;
  Text name = tag;
  int type = 0;
  const int colon = tag.ReverseFind(L':');
  if (colon > 0 && !BeginsNoCase(tag, L"CODESTRING")) {
    name = tag.Left(colon);
    const Text kind = tag.Mid(colon + 1);
    if (!kind.IsEmpty() && kind[0] == L'N')
      type = kind.Right(3) == L"000" ? 1 : 2;
  }
  into->names.push_back(name);
  into->values.push_back(value);
  into->types.push_back(type);
  return true;
}

namespace {

// The code and role of an attribute by its name and value.
void CodeAndRole(const Text& name, const Text& value, const Text& fileName, Text& code, Text& role)
{
  const int colon = name.Find(L':');
  if (colon >= 0) {
    code = name.Mid(colon + 1);
    role = name.Left(colon);
  } else if (BeginsNoCase(name, L"CODENAME")) {
    code = value;
    role = L"CODENAME";
  } else {
    code = IEUtils::ExtractFileNameWithoutExtFromPathName(fileName);
    role = name;
  }
}

bool IsCodeRole(const Text& role)
{
  Text upper = role;
  upper.MakeUpper();
  return upper == L"CODENAME" || upper == L"CODESTRING";
}

} // namespace

void CDXFImporter::DefineCodes(const Attributes& attributes)
{
  for (std::size_t i = 0; i < attributes.names.size(); ++i) {
    Text code, role;
    CodeAndRole(attributes.names[i], attributes.values[i], m_strFileName, code, role);
    const auto describe = [&](CIECodeDescription& description) {
      if (IsCodeRole(role) || description.FindAttrDescription(role))
        return;
      auto* attribute = new CIEAttrDescription(role);
      attribute->SetType(static_cast<CIEAttrDescription::EAttributeType>(attributes.types[i]));
      description.AddAttrDescription(attribute);
    };
    if (CIECodeDescription* found = m_pData->GetIEDataDictionary()->FindCodeDiscription(code)) {
      describe(*found);
      continue;
    }
    auto* description = new CIECodeDescription(code);
    describe(*description);
    if (!m_pData->AddCodeToIEDataDictionary(description))
      delete description;
  }
}

void CDXFImporter::GiveCodes(CIEObject& copy, const Attributes& attributes)
{
  for (std::size_t i = 0; i < attributes.names.size(); ++i) {
    Text code, role;
    CodeAndRole(attributes.names[i], attributes.values[i], m_strFileName, code, role);
    CIECodeValues* values = copy.FindCode(code, false);
    if (!values) {
      CIECodeDescription* description = m_pData->GetIEDataDictionary()->FindCodeDiscription(code);
      if (!description)
        continue;
      values = new CIECodeValues(description);
      copy.AddCode(values);
    }
    const Text& value = attributes.values[i];
    if (BeginsNoCase(role, L"CODESTRING")) {
      bool held = false;
      for (int k = 0; k < values->GetNumberOfTheCodeStrings() && !held; ++k)
        held = values->GetCodeStringAt(k) == value;
      if (!value.IsEmpty() && !held)
        values->AddCodeString(value);
    } else if (!IsCodeRole(role)) {
      values->AddAttr(value);
    }
  }
}

bool CDXFImporter::ReadInsert(TDXFGroup& group, const Text& enclosingBlock)
{
  Text blockName, layerName;
  double at[3] = {0.0, 0.0, 0.0};
  double scale[3] = {1.0, 1.0, 1.0};
  double rotation = 0.0; // degrees anticlockwise
  double extrusion[3] = {0.0, 0.0, 1.0};
  for (Step step; (step = NextGroup(*this, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    switch (group.nCode) {
    case 2:
      blockName = group.strValue;
      break;
    case 8:
      layerName = group.strValue;
      break;
    case 10:
    case 20:
    case 30:
      at[group.nCode / 10 - 1] = group.dValue;
      break;
    case 41:
    case 42:
    case 43:
      scale[group.nCode - 41] = group.dValue;
      break;
    case 50:
      rotation = group.dValue;
      break;
    case 210:
    case 220:
    case 230:
      extrusion[group.nCode / 10 - 21] = group.dValue;
      break;
    case 60:
    case 67:
      if (group.nValue == 1)
        return true; // skipped
      break;
    default:
      break;
    }
  }
  // The insertion point is in the insert's own plane, whose Z axis is the extrusion.
  const bool tilted = extrusion[0] != 0.0 || extrusion[1] != 0.0;
  if (tilted || (extrusion[2] != 1.0 && extrusion[2] != 0.0)) {
    double world[3] = {0.0, 0.0, 0.0};
    m_AutoCADUtils.ConvertCPInOCSToWCS(at[0], at[1], at[2], extrusion[0], extrusion[1], extrusion[2],
                                       world[0], world[1], world[2]);
    std::copy(world, world + 3, at);
  }
  if (!tilted && extrusion[2] < 0.0) {
    // A plane facing down (a block mirrored in plan) is the plan seen from below: the block's X
    // and Z axes point west and down, and its rotation turns clockwise in plan. A tilted plane
    // takes its copies into its own axes below.
    scale[0] = -scale[0];
    scale[2] = -scale[2];
    rotation = -rotation;
  }
  Attributes attributes;
  bool attributesRead = true;
  while (group.nCode == 0 && group.eToken == TToken::ATTRIB) {
    if (!ReadAttrib(group, &attributes)) {
      attributesRead = false;
      break;
    }
  }
  CIELayer* layer = m_pData->GetIEDrawDictionary()->FindLayer(layerName);
  // A block inserting itself would copy its own copies: refused.
  const bool selfReference = !enclosingBlock.IsEmpty() && !m_bInEntities && blockName == enclosingBlock;
  CIEDataset* dataset = m_pData->GetCurDataset(false);
  // Only the objects that existed when the insertion began are copied, so nothing added here is
  // copied again.
  const int existing = selfReference ? 0 : ObjectCount(*dataset);
  const CIEPosition3D origin(HorizontalToMetres(*this, at[1]), HorizontalToMetres(*this, at[0]),
                             ToMetres(*this, at[2]));
  std::vector<int> copies;
  for (int i = 0; i < existing; ++i) {
    if (i % 1000 == 999 && MemoryShort())
      return false;
    const CIEObject* object = dataset->GetObjectAt(i);
    if (!object || object->GetStateType() != IIEStateInterface::STATE_0 || object->GetName() != blockName)
      continue;
    CIEObject* copy = object->clone();
    if (!copy)
      continue;
    if (m_bInEntities || enclosingBlock.IsEmpty()) {
      copy->SetStateType(IIEStateInterface::STATE_1);
    } else {
      copy->SetName(enclosingBlock);
      copy->SetStateType(IIEStateInterface::STATE_0);
    }
    copy->ShiftCoords(origin, scale[1], scale[0], scale[2]);
    ScaleRadius(*copy, scale[0], scale[1]);
    MirrorArcs(*copy, scale[0] < 0.0, scale[1] < 0.0);
    TurnCopy(*copy, origin, rotation);
    if (tilted)
      ToInsertPlane(*copy, origin, extrusion, m_AutoCADUtils);
    if (layer)
      copy->SetLayer(layer);
    dataset->Add(copy);
    copies.push_back(existing + static_cast<int>(copies.size()));
  }
  if (attributesRead && !copies.empty() && !attributes.names.empty()) {
    DefineCodes(attributes);
    for (const int index : copies)
      if (CIEObject* copy = dataset->GetObjectAt(index))
        GiveCodes(*copy, attributes);
  }
  return attributesRead;
}
