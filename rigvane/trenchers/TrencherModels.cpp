#include "rigvane/trenchers/TrencherModels.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/XMLMachineFile.h"

#include <cmath>
#include <cwchar>
#include <map>
#include <memory>

namespace {

// Identifiers compare by their characters' values, letter case included.
struct OrdinalLess {
  bool operator()(const CString& a, const CString& b) const
  {
    return std::wcscmp(a.GetString(), b.GetString()) < 0;
  }
};

using ModelRegistry = std::map<CString, TrencherModel*, OrdinalLess>;

// Made by the first registration, while the library loads, so it exists before any model's
// static object refers to it.
ModelRegistry& Registry()
{
  static ModelRegistry registry;
  return registry;
}

const wchar_t* const kStandardTrencher = L"StandardTrencher";
const wchar_t* const kCuttingWheel = L"CuttingWheel";
const wchar_t* const kTerrainLeveler = L"TerrainLeveler";

// The display names of the attachment types. They are held here rather than in the string
// table: this module's table gives the ids they would have (14446, 14447) to the site pages'
// channel labels.
struct AttachmentName {
  const wchar_t* type;
  const wchar_t* text;
};
constexpr AttachmentName kAttachmentNames[] = {
    {L"StandardTrencher", L"Trencher"}, {L"CuttingWheel", L"Rock Saw"}, {L"TerrainLeveler", L"Terrain Head"}};

void Replace(std::vector<CString>& list, std::initializer_list<const wchar_t*> entries)
{
  list.clear();
  for (const wchar_t* entry : entries)
    list.emplace_back(entry);
}

// The settings both frames fix: the outline, the tracks and the two legs.
void AddFrameSettingIds(std::set<CString>& ids)
{
  for (const wchar_t* id :
       {L"HalvexMachinery/Machine/Dimensions/Width", L"HalvexMachinery/Machine/Dimensions/Length",
        L"HalvexMachinery/Machine/Dimensions/Height", L"HalvexMachinery/Machine/Propulsion/TrackLength",
        L"HalvexMachinery/Machine/Propulsion/TrackWidth",
        L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Left Leg\"]/Ahead",
        L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Right Leg\"]/Ahead",
        L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Left Leg\"]/Right",
        L"HalvexMachinery/Machine/Propulsion/Offset2D[Name = \"Right Leg\"]/Right"})
    ids.insert(id);
}

void AddTrencherSettingIds(std::set<CString>& ids, std::initializer_list<const wchar_t*> fields)
{
  for (const wchar_t* field : fields)
    ids.insert(CString(L"HalvexMachinery/Machine/Trencher/") + field);
}

struct FrameValues {
  double length, width, height;
  double trackLength, trackWidth;
  double legAhead, legRight; // the right leg; the left leg mirrors it
};

void ForceFrame(XMLVehicleDimensions& dimensions, XMLPropulsion& propulsion, const FrameValues& frame)
{
  dimensions.Length = frame.length;
  dimensions.Width = frame.width;
  dimensions.Height = frame.height;
  propulsion.TrackLength = frame.trackLength;
  propulsion.TrackWidth = frame.trackWidth;
  propulsion.Offsets.clear();
  propulsion.Offsets.push_back(XMLOffset2D{L"Left Leg", frame.legAhead, -frame.legRight});
  propulsion.Offsets.push_back(XMLOffset2D{L"Right Leg", frame.legAhead, frame.legRight});
}

constexpr FrameValues k885Frame{4.13, 1.9, 2.8, 2.55, 0.5, 0.835, 0.95};
constexpr FrameValues k1475Frame{6.38, 2.74, 2.5, 4.73, 0.76, -1.5, 1.37};
constexpr double k1475PivotHeight = 2.29;

// The phase-centre offset of the antenna the record names (the factory's default model for a
// type it does not know).
double PhaseCentreOffset(const XMLGNSSAntenna& record)
{
  XMLGNSSAntenna copy = record;
  const std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(copy));
  return antenna ? antenna->VOffset() : 0.0;
}

// Answers for every name no model registered: every controller and attachment, nothing fixed.
class DefaultTrencher final : public virtual TrencherModelBase<DefaultTrencher, TrencherModel> {
public:
  static CString StaticIdentifier() { return CString(); }
  static DefaultTrencher& Instance()
  {
    static DefaultTrencher instance;
    return instance;
  }
  void GetAllowedAttachments(std::vector<CString>& types) const override
  {
    TrencherModel::GetAllowedAttachments(types);
  }
  void GetAllowedControlTypes(std::vector<CString>& types) const override
  {
    TrencherModel::GetAllowedControlTypes(types);
  }
  void GetFixedSettingIds(std::set<CString>&) const override {}

protected:
  void ConfigureDefaults() override {}

private:
  DefaultTrencher() = default;
};

const TrencherModel& ModelOrDefault(const CString& name)
{
  const ModelRegistry& registry = Registry();
  const auto found = registry.find(name);
  if (found == registry.end())
    return DefaultTrencher::Instance();
  return *found->second;
}

} // namespace

// ---- TrencherModel ----

void TrencherModel::GetAllowedAttachments(std::vector<CString>& types) const
{
  for (const wchar_t* type : {kStandardTrencher, kCuttingWheel, kTerrainLeveler})
    types.emplace_back(type);
}

void TrencherModel::GetAllowedControlTypes(std::vector<CString>& types) const
{
  for (const wchar_t* type : {L"Kordel", L"Tesmec", L"Vermeer", L"None"})
    types.emplace_back(type);
}

void TrencherModel::RegisterSelf()
{
  TrencherModelList::RegisterModel(*this);
}

void TrencherModel::RunConfigureDefaults(CXMLMachineFile& file)
{
  GetXMLObjects(file);
  ConfigureDefaults();
  StoreXMLObjects(file);
}

void TrencherModel::GetXMLObjects(CXMLMachineFile& file)
{
  for (XML_Record* record : m_objects)
    record->GetFromXML(file);
}

void TrencherModel::StoreXMLObjects(CXMLMachineFile& file)
{
  for (XML_Record* record : m_objects)
    record->UpdateXML(file);
}

// ---- families ----

TesmecConfiguration::TesmecConfiguration()
    : m_trencher(ObjectList()), m_dimensions(ObjectList()), m_implement(ObjectList()), m_gps(ObjectList()),
      m_propulsion(ObjectList())
{
}

TesmecConfiguration::~TesmecConfiguration() = default;

void TesmecConfiguration::GetAllowedAttachments(std::vector<CString>& types) const
{
  TrencherModel::GetAllowedAttachments(types);
}

void TesmecConfiguration::GetAllowedControlTypes(std::vector<CString>& types) const
{
  Replace(types, {L"Tesmec", L"None", L"Kordel"});
}

void Tesmec885Configuration::GetFixedSettingIds(std::set<CString>& ids) const
{
  AddFrameSettingIds(ids);
}

void Tesmec885Configuration::ConfigureDefaults()
{
  ForceFrame(m_dimensions.Write(), m_propulsion.Write(), k885Frame);
}

void Tesmec1475Configuration::GetFixedSettingIds(std::set<CString>& ids) const
{
  AddTrencherSettingIds(ids, {L"PivotHeight"});
  AddFrameSettingIds(ids);
}

void Tesmec1475Configuration::ConfigureDefaults()
{
  m_trencher.Write().PivotHeight = k1475PivotHeight;
  ForceFrame(m_dimensions.Write(), m_propulsion.Write(), k1475Frame);
}

void VermeerConfiguration::GetAllowedAttachments(std::vector<CString>& types) const
{
  TrencherModel::GetAllowedAttachments(types);
}

void VermeerConfiguration::GetAllowedControlTypes(std::vector<CString>& types) const
{
  Replace(types, {L"Vermeer", L"None", L"Kordel"});
}

// ---- the models ----

void Tesmec885RSConfiguration::GetAllowedAttachments(std::vector<CString>& types) const
{
  Replace(types, {kCuttingWheel});
}

void Tesmec885RSConfiguration::GetFixedSettingIds(std::set<CString>& ids) const
{
  Tesmec885Configuration::GetFixedSettingIds(ids);
  AddTrencherSettingIds(
      ids, {L"AuxOffsetAhead", L"BoomLength", L"WheelRadius", L"BoomPivotFloats", L"BoomSlideAngle"});
}

void Tesmec885RSConfiguration::ConfigureDefaults()
{
  Tesmec885Configuration::ConfigureDefaults();
  XMLTrencher& trencher = m_trencher.Write();
  trencher.AuxOffsetAhead = 2.4;
  trencher.WheelRadius = 0.919;
  trencher.BoomLength = 1.735;
  trencher.BoomPivotFloats = true;
  trencher.BoomSlideAngle = 0.0;
}

void Tesmec885CSConfiguration::GetAllowedAttachments(std::vector<CString>& types) const
{
  Replace(types, {kStandardTrencher});
}

void Tesmec885CSConfiguration::GetFixedSettingIds(std::set<CString>& ids) const
{
  Tesmec885Configuration::GetFixedSettingIds(ids);
}

void Tesmec885CSConfiguration::ConfigureDefaults()
{
  Tesmec885Configuration::ConfigureDefaults();
}

void Tesmec1475RHConfiguration::GetAllowedAttachments(std::vector<CString>& types) const
{
  Replace(types, {kTerrainLeveler});
}

void Tesmec1475RHConfiguration::GetFixedSettingIds(std::set<CString>& ids) const
{
  Tesmec1475Configuration::GetFixedSettingIds(ids);
  AddTrencherSettingIds(ids, {L"BoomLength", L"BoomSlopeAtZero", L"WheelRadius", L"MainOffsetAhead",
                              L"MainOffsetRight", L"AuxOffsetAhead", L"AuxOffsetRight", L"MainOffsetAbove",
                              L"AuxOffsetAbove"});
  ids.insert(L"HalvexMachinery/Machine/Implement/Width");
}

void Tesmec1475RHConfiguration::ConfigureDefaults()
{
  Tesmec1475Configuration::ConfigureDefaults();
  // The main antenna sits on the boom, tilted with it by the slope at zero: its phase centre
  // lies that much further along the tilted mast.
  const double height = PhaseCentreOffset(m_gps.Read().Antenna);
  XMLTrencher& trencher = m_trencher.Write();
  trencher.BoomLength = 3.15;
  trencher.WheelRadius = 0.94;
  trencher.MainOffsetAbove = kAntennaMountAbove + height * std::cos(kBoomSlopeAtZero);
  trencher.MainOffsetAhead = kAntennaMountAhead - height * std::sin(kBoomSlopeAtZero);
  trencher.MainOffsetRight = 0.0;
  trencher.AuxOffsetAbove = kAntennaMountAbove;
  trencher.AuxOffsetAhead = 0.0;
  trencher.AuxOffsetRight = 0.0;
  trencher.OffsetRight = 0.0;
  trencher.BoomSlopeAtZero = kBoomSlopeAtZero;
  XMLImplement& implement = m_implement.Write();
  implement.Name = kTerrainLeveler;
  implement.Type = kTerrainLeveler;
  implement.Width = 3.81;
}

void Tesmec1475CSConfiguration::GetAllowedAttachments(std::vector<CString>& types) const
{
  Replace(types, {kStandardTrencher});
}

void Tesmec1475CSConfiguration::GetFixedSettingIds(std::set<CString>& ids) const
{
  Tesmec1475Configuration::GetFixedSettingIds(ids);
}

void Tesmec1475CSConfiguration::ConfigureDefaults()
{
  Tesmec1475Configuration::ConfigureDefaults();
}

void VermeerTLConfiguration::GetAllowedAttachments(std::vector<CString>& types) const
{
  Replace(types, {kTerrainLeveler});
}

// ---- the model list ----

void TrencherModelList::RegisterModel(TrencherModel& model)
{
  Registry()[model.Identifier()] = &model;
}

bool TrencherModelList::GetConfig(const CString& model, CXMLMachineFile& file)
{
  const auto found = Registry().find(model);
  if (found == Registry().end())
    return false;
  found->second->RunConfigureDefaults(file);
  return true;
}

void TrencherModelList::GetModelNames(std::vector<CString>& names)
{
  names.clear();
  for (const auto& [identifier, model] : Registry())
    names.push_back(identifier);
}

void TrencherModelList::GetModelControlTypes(const CString& model, std::vector<CString>& types)
{
  ModelOrDefault(model).GetAllowedControlTypes(types);
}

void TrencherModelList::GetAllowedAttachments(const CString& model, std::vector<CString>& types)
{
  ModelOrDefault(model).GetAllowedAttachments(types);
}

void TrencherModelList::GetFixedSettingIdsForModel(const CString& model, std::set<CString>& ids)
{
  ids.clear();
  const auto found = Registry().find(model);
  if (found != Registry().end())
    found->second->GetFixedSettingIds(ids);
}

CString TrencherModelList::GetDisplayNameForAttachmentType(const CString& type)
{
  for (const AttachmentName& name : kAttachmentNames)
    if (type == name.type)
      return name.text;
  return CString();
}

// ---- registration while the library loads ----

namespace {

// Each model registers itself as it is made; the registry's order does not depend on this one.
template <class Model> struct Registered {
  Registered() { model.RegisterSelf(); }
  Model model;
};

Registered<Tesmec885RSConfiguration> s_885RS;
Registered<Tesmec885CSConfiguration> s_885CS;
Registered<Tesmec1475RHConfiguration> s_1475RH;
Registered<Tesmec1475CSConfiguration> s_1475CS;
Registered<VermeerTLConfiguration> s_vermeerTH;

} // namespace
