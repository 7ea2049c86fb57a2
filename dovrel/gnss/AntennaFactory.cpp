/*
 * Creates antenna models from a name, a string ID, a stored record or a machine file, and fills a
 * combo box with the models that fit given flags. Every creation path ends in the lookup by name,
 * which replaces an unknown name with the default model. The caller owns the returned object. A
 * model's constants can be read only from an instance, so searching and listing build short-lived
 * probes from the same table of creation functions.
 */
#include "dovrel/gnss/AntennaFactory.h"

#include "dovrel/gnss/AntennaCatalogue.h"
#include "pemrin/ComboBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "zentha/PlatformInfo.h"

#include <memory>

namespace {

// The handheld whose built-in single-frequency receiver is a model of its own.
constexpr int kHandheldWithInternalReceiver = 7;
constexpr double kDefaultSlant = 2.0;

// Null before the first Instance call and again after DestroyInstance.
CAntennaFactory* g_antennaFactory = nullptr;

// The unnamed parameters are ignored; they give each instantiation the one signature that
// CreateFunction requires.
template <class Model> CGNSSAntenna* CreateAntennaModel(CXMLMachineFile*, std::wstring, std::wstring, int)
{
  return new Model;
}

// Each key is written out by hand, so renaming a class leaves the stored names valid.
const std::pair<const wchar_t*, CAntennaFactory::CreateFunction> kRegistered[] = {
    {L"Halvex Pallix", &CreateAntennaModel<CAntennaHalvexPallix>},
    {L"Halvex Subrel", &CreateAntennaModel<CAntennaHalvexSubrel>},
    {L"Halvex Velgrast", &CreateAntennaModel<CAntennaHalvexVelgrast>},
    {L"Halvex Dremo", &CreateAntennaModel<CAntennaHalvexDremo>},
    {L"Halvex Oskvelt", &CreateAntennaModel<CAntennaHalvexOskvelt>},
    {L"Halvex Esvoran", &CreateAntennaModel<CAntennaHalvexEsvoran>},
    {L"Halvex Mornavik", &CreateAntennaModel<CAntennaHalvexMornavik>},
    {L"Halvex Quibrel", &CreateAntennaModel<CAntennaHalvexQuibrel>},
    {L"Halvex Famrok", &CreateAntennaModel<CAntennaHalvexFamrok>},
    {L"Halvex Ulvesk", &CreateAntennaModel<CAntennaHalvexUlvesk>},
    {L"Halvex Pallix3 UHF", &CreateAntennaModel<CAntennaHalvexPallix3UHF>},
    {L"Halvex Ebrisk InLine", &CreateAntennaModel<CAntennaHalvexEbriskInLine>},
    {L"Halvex MC Sorvik 1", &CreateAntennaModel<CAntennaHalvexMCSorvik>},
    {L"Halvex MC Type 1", &CreateAntennaModel<CAntennaHalvexMCType1>},
    {L"Halvex Cimbrel", &CreateAntennaModel<CAntennaHalvexCimbrel>},
    {L"Halvex Narvost", &CreateAntennaModel<CAntennaHalvexNarvost>},
    {L"Halvex Lembrisk", &CreateAntennaModel<CAntennaHalvexLembrisk>},
    {L"Halvex Zandrel", &CreateAntennaModel<CAntennaHalvexZandrel>},
    {L"Halvex Zandrel Bemrold", &CreateAntennaModel<CAntennaHalvexZandrelBemrold>},
    {L"Halvex Brenvask", &CreateAntennaModel<CAntennaHalvexBrenvask>},
    {L"Halvex Tulmira", &CreateAntennaModel<CAntennaHalvexTulmira>},
    {L"Halvex Ivrosk", &CreateAntennaModel<CAntennaHalvexIvrosk>},
    {L"Halvex Gelvorn", &CreateAntennaModel<CAntennaHalvexGelvorn>},
    {L"Halvex Stremvo", &CreateAntennaModel<CAntennaHalvexKelbrun>},
    {L"Halvex Ustovin", &CreateAntennaModel<CAntennaHalvexUstovin>},
    {L"Halvex Ustovin Bemrold", &CreateAntennaModel<CAntennaHalvexUstovinBemrold>},
    {L"Halvex Lunvast", &CreateAntennaModel<CAntennaHalvexLunvast>},
    {L"Halvex Wanbrel", &CreateAntennaModel<CAntennaHalvexWanbrel>},
    {L"Halvex Gantrell", &CreateAntennaModel<CAntennaHalvexGantrell>},
    {L"Halvex Rambrel", &CreateAntennaModel<CAntennaHalvexRambrel>},
    {L"Halvex Obvenko", &CreateAntennaModel<CAntennaHalvexObvenko>},
    {L"Halvex Tornavel", &CreateAntennaModel<CAntennaHalvexTornavel>},
    {L"Halvex Isvandro", &CreateAntennaModel<CAntennaHalvexIsvandro>},
    {L"Halvex Pomvera", &CreateAntennaModel<CAntennaHalvexPomvera>},
    {L"Halvex PomveraF", &CreateAntennaModel<CAntennaHalvexPomveraF>},
    {L"Halvex Ebrisk InLine 2", &CreateAntennaModel<CAntennaHalvexLorquinF3>},
    {L"Halvex MC Sorvik 2", &CreateAntennaModel<CAntennaHalvexAmvrellMCF3>},
    {L"Mirelo Ostwin", &CreateAntennaModel<CAntennaMireloOstwin>},
    {L"Mirelo Vimbrel", &CreateAntennaModel<CAntennaMireloVimbrel>},
    {L"Mirelo Norbisk", &CreateAntennaModel<CAntennaMireloNorbisk>},
};

} // namespace

CAntennaFactory* CAntennaFactory::Instance()
{
  if (!g_antennaFactory)
    g_antennaFactory = new CAntennaFactory;
  return g_antennaFactory;
}

void CAntennaFactory::DestroyInstance()
{
  delete g_antennaFactory;
  // Without this reset, the next Instance call would return the deleted object instead of building
  // a new factory.
  g_antennaFactory = nullptr;
}

CAntennaFactory::CAntennaFactory() : m_default(L"Halvex Lembrisk")
{
  for (const auto& [identifier, create] : kRegistered)
    m_models.emplace(identifier, create);
}

CAntennaFactory::~CAntennaFactory() = default;

CGNSSAntenna* CAntennaFactory::CreateAntenna(const std::wstring& identifier)
{
  auto found = m_models.find(identifier);
  // The second search is not tested, so `m_default` must be a registered key.
  if (found == m_models.end())
    found = m_models.find(m_default);
  CGNSSAntenna* antenna = found->second(nullptr, std::wstring(), std::wstring(), 0);
  antenna->SetSlopeDist(kDefaultSlant);
  return antenna;
}

CGNSSAntenna* CAntennaFactory::CreateAntenna(UINT stringId)
{
  // An unmatched ID becomes "Unknown", which is no key in the table, so the result is the default
  // model.
  return CreateAntenna(Identifier(stringId));
}

CGNSSAntenna* CAntennaFactory::CreateAntenna(XMLGNSSAntenna& record)
{
  CGNSSAntenna* antenna = CreateAntenna(std::wstring(record.Type.GetString()));
  // Applied whether or not the model is a dual antenna, unlike in the machine file overload.
  antenna->SetEbriskOffsets(record.EbriskOrientationOffset, record.EbriskPitchOffset);
  antenna->SetName(record.Name.GetString());
  antenna->SetSlopeDist(kDefaultSlant);
  return antenna;
}

CGNSSAntenna* CAntennaFactory::CreateAntenna(CXMLMachineFile* file, std::wstring name, std::wstring type, int secondary)
{
  XMLGPS receiver;
  receiver.Name = name.c_str();
  receiver.Type = type.c_str();
  // A reference into `receiver`, so what ExtractRecord writes there is visible through `chosen`.
  // The presets must come before that call, or they would overwrite the values read.
  XMLGNSSAntenna& chosen = secondary ? receiver.SecondAntenna : receiver.Antenna;
  chosen.Type = m_default.c_str();
  chosen.EbriskOrientationOffset = 0.0;
  chosen.EbriskPitchOffset = 0.0;
  // With no file the presets stand: the default model with zero offsets.
  if (file)
    file->ExtractRecord(receiver); // a receiver missing from the file keeps the presets
  CGNSSAntenna* antenna = CreateAntenna(std::wstring(chosen.Type.GetString()));
  if (antenna->IsDualAntenna())
    antenna->SetEbriskOffsets(chosen.EbriskOrientationOffset, chosen.EbriskPitchOffset);
  antenna->SetSlopeDist(kDefaultSlant);
  return antenna;
}

std::wstring CAntennaFactory::Identifier(UINT stringId)
{
  for (const auto& [identifier, create] : m_models) {
    // The probe is deleted on every pass, also on the early return, by which time the identifier
    // has been copied into the result.
    const std::unique_ptr<CGNSSAntenna> probe(create(nullptr, std::wstring(), std::wstring(), 0));
    if (probe->StringID() == stringId)
      return probe->Identifier();
  }
  return L"Unknown";
}

void CAntennaFactory::PopulateCombo(VU21ComboBox& combo, const std::wstring& selected, WORD required, WORD excluded)
{
  // `excluded` is passed by value, so the added bit does not reach the caller.
  if (_handheldVersion() != kHandheldWithInternalReceiver)
    excluded |= kAntennaHandheldOnly;
  combo.ResetContent();
  int selection = -1;
  int count = 0;
  for (const auto& [identifier, create] : m_models) {
    const std::unique_ptr<CGNSSAntenna> probe(create(nullptr, std::wstring(), std::wstring(), 0));
    const WORD suitability = probe->Suitability();
    // All required bits must be present and no excluded bit may be. With suitability 6 and
    // required 2, excluded 8 lists the model but excluded 4 skips it.
    if ((suitability & required) != required || (suitability & excluded) != 0)
      continue;
    CString text;
    text.LoadString(probe->StringID());
    const std::wstring probeIdentifier = probe->Identifier();
    // The selected model wins wherever it stands; the default only fills in while nothing is
    // chosen. With the default at row 3 and the selected model at row 7, `selection` goes from 3
    // to 7; in the reverse order it stays on the selected model.
    if (probeIdentifier == selected)
      selection = count;
    else if (selection == -1 && probeIdentifier == m_default)
      selection = count;
    combo.AddString(text, 0, probe->StringID());
    // Counts listed models only, so it matches the row index as long as AddString appends.
    ++count;
  }
  if (selection == -1) {
    // A requested name that is not listed, with the default filtered out too, leaves the selection
    // unset rather than showing another model. Only an empty request falls back to the first row.
    if (!selected.empty())
      return;
    selection = 0;
  }
  combo.SetCurSel(selection);
}
