/*
 * Each antenna model's constants sit in one row of a static table, and every model class is a thin
 * shell that hands its row to the shared base class. The base constructor keeps a pointer to the
 * row and passes the geometry on, and the base getters then answer from that row, so most models
 * need no code of their own. Classes reach their rows by a fixed index, in the constructor and
 * again in StaticIdentifier, so the order of the table is part of the contract. A few models also
 * override RadioSuitable, which writes into the caller's radio record as well as answering.
 */
#include "dovrel/gnss/AntennaCatalogue.h"

#include "pemrin/machinefile/XMLReceiverRecords.h"

// One model's constants. A picture pair holds the id for a plain receiver and for the pzGPS
// kind; the radio columns are what `RadioPreferences` writes (no radio type: nothing).
struct AntennaModelRow {
  // Returned by both Identifier() and StaticIdentifier(). It can differ from the class name:
  // CAntennaHalvexKelbrun's row says "Halvex Stremvo".
  const wchar_t* identifier;
  // 0 in the Fenmarl helper's row, which has no string of its own.
  UINT stringId;
  double radius;
  // Passed to SetGeometry together with vOffsetBase. Some rows hold the same number in both, for
  // example 0.2413 for the Yeltrask.
  double vOffset;
  double vOffsetBase;
  // Non-zero (0.32) just in the two rows that carry kTraitTwin; set or clear the two together,
  // since IsDualAntenna() looks at the trait and not at this length.
  double twinBaseline;
  // Index 0 is the plain receiver and index 1 the pzGPS kind. A model with one picture for both
  // repeats the id, because the getters do no fallback from one entry to the other.
  UINT slantPicture[2];
  UINT vertPicture[2];
  WORD suitability;
  // An OR of the kTrait bits below; 0 means that none applies.
  unsigned traits;
  // The port of the receiver itself, apart from radioComPort: the Ivrosk row has 6 here and 3
  // there.
  int onlyComPort; // -1: any port
  // Null also switches off the next two columns, since RadioPreferences returns before it reads
  // them.
  const wchar_t* radioType;
  int radioComPort; // 0: left as it is
  DWORD radioBaud;  // 0: left as it is
};

namespace {

// Single-bit flags, so one row can combine them: Norbisk's NoSlant, OneBattery and Integrated give
// 0x04 | 0x10 | 0x20 = 0x34. A further trait needs an unused bit, the next one being 0x80.
enum : unsigned {
  kTraitTwin = 0x01,
  kTraitControlPoint = 0x02,
  // This flag and the next state what is missing, so a row with no traits can be measured on the
  // slant and has a rim.
  kTraitNoSlant = 0x04,
  kTraitNoRim = 0x08,
  kTraitOneBattery = 0x10,
  kTraitIntegrated = 0x20,
  kTraitTilt = 0x40,
};

// The catalogue: one row per model class, in the order of the classes below.
const AntennaModelRow kAntennaModels[] = {
    {L"Halvex Ebrisk InLine", 15963, 0.07, 0.0268, 0.0543, 0.32, {0, 0}, {0, 0}, 0x0011, kTraitTwin, -1, nullptr, 0, 0}, // 1 CAntennaHalvexEbriskInLine
    {L"Ashtech Geodetic 3", 15052, 0.1737, 0.0257, 0.0839, 0, {15027, 15027}, {15028, 15028}, 0x0, 0, -1, nullptr, 0, 0}, // 2 CAntennaAshtechGeodetic3
    {L"Halvex Subrel", 15928, 0.163, 0.0775, 0.0805, 0, {15080, 15080}, {15081, 15081}, 0x0005, 0, -1, nullptr, 0, 0}, // 3 CAntennaHalvexSubrel
    {L"Halvex Velgrast", 15929, 0.1737, 0.0257, 0.0839, 0, {15027, 15027}, {15028, 15028}, 0x0005, 0, -1, nullptr, 0, 0}, // 4 CAntennaHalvexVelgrast
    {L"Halvex Dremo", 15938, 0.076, 0.0755, 0.106, 0, {15055, 15055}, {15056, 15056}, 0x0006, kTraitIntegrated, -1, L"Pacific Crest PDL", 0, 0}, // 5 CAntennaHalvexDremo
    {L"Halvex Oskvelt", 15943, 0.076, 0.0755, 0.106, 0, {15055, 15055}, {15056, 15056}, 0x0006, kTraitIntegrated, -1, L"Pacific Crest PDL", 0, 0}, // 6 CAntennaHalvexOskvelt
    {L"Halvex Esvoran", 15944, 0.076, 0.0755, 0.106, 0, {15049, 15050}, {15051, 15052}, 0x000E, kTraitIntegrated, -1, nullptr, 0, 0}, // 7 CAntennaHalvexEsvoran
    {L"Halvex Esvoran Sorvik", 15945, 0.076, 0.0755, 0.106, 0, {15049, 15049}, {15051, 15051}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 8 CAntennaHalvexEsvoranSorvik
    {L"Halvex Mornavik", 15946, 0.076, 0.0755, 0.106, 0, {15049, 15050}, {15051, 15052}, 0x020E, kTraitIntegrated, -1, L"Pacific Crest PDL", 0, 0}, // 9 CAntennaHalvexMornavik
    {L"Halvex Mornavik Sorvik", 15947, 0.076, 0.0755, 0.106, 0, {15049, 15049}, {15051, 15051}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 10 CAntennaHalvexMornavikSorvik
    {L"Halvex Ulvesk", 15953, 0.076, 0.0755, 0.106, 0, {15049, 15050}, {15051, 15052}, 0x000E, kTraitIntegrated, -1, L"Internal UHF", 0, 0}, // 11 CAntennaHalvexUlvesk
    {L"Halvex Ulvesk Sorvik", 15954, 0.076, 0.0755, 0.106, 0, {15049, 15049}, {15051, 15051}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 12 CAntennaHalvexUlveskSorvik
    {L"Halvex Pallix", 15955, 0.122, 0.021, 0.0536, 0, {15059, 15059}, {15060, 15060}, 0x020E, 0, -1, nullptr, 0, 0}, // 13 CAntennaHalvexPallix
    {L"Halvex Pallix3 UHF", 15956, 0.122, 0.0715, 0.114, 0, {15057, 15057}, {15058, 15058}, 0x0004, 0, -1, nullptr, 0, 0}, // 14 CAntennaHalvexPallix3UHF
    {L"Halvex MC Sorvik 1", 15961, 0.07, 0.0268, 0.0543, 0, {15078, 15078}, {15079, 15079}, 0x0089, kTraitControlPoint, -1, nullptr, 0, 0}, // 15 CAntennaHalvexMCSorvik
    {L"Halvex MC Type 1", 15962, 0.165, 0.0185, 0.05, 0, {0, 0}, {0, 0}, 0x0001, 0, -1, nullptr, 0, 0}, // 16 CAntennaHalvexMCType1
    {L"Halvex Cimbrel", 15969, 0.07, 0.0268, 0.0543, 0, {15080, 15080}, {15081, 15081}, 0x022E, 0, -1, nullptr, 0, 0}, // 17 CAntennaHalvexCimbrel
    {L"Halvex Narvost", 15970, 0.07, 0.0268, 0.0543, 0, {15078, 15078}, {15079, 15079}, 0x0006, 0, -1, nullptr, 0, 0}, // 18 CAntennaHalvexNarvost
    {L"Halvex Lembrisk", 15971, 0.07, 0.0268, 0.0543, 0, {15078, 15078}, {15079, 15079}, 0x0401, 0, -1, nullptr, 0, 0}, // 19 CAntennaHalvexLembrisk
    {L"Halvex Sivrano A", 15975, 0.1855, 0.0475, 0.106, 0, {15083, 15083}, {15084, 15084}, 0x0004, 0, -1, nullptr, 0, 0}, // 20 CAntennaHalvexSivranoA
    {L"Halvex Sivrano B", 15976, 0.1855, 0.0546, 0.1131, 0, {15083, 15083}, {15084, 15084}, 0x0004, 0, -1, nullptr, 0, 0}, // 21 CAntennaHalvexSivranoB
    {L"Fenmarl Helper", 0, 0, 0, 0, 0, {0, 0}, {0, 0}, 0x0, 0, -1, nullptr, 0, 0}, // 22 CAntennaHelperFenmarl
    {L"Halvex Zandrel", 15931, 0.0967, 0.0638, 0.2338, 0, {15033, 15034}, {15035, 15036}, 0x020E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 23 CAntennaHalvexZandrel
    {L"Halvex Zandrel Sorvik", 15932, 0.0967, 0.0638, 0.2338, 0, {15033, 15033}, {15035, 15035}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 24 CAntennaHalvexZandrelSorvik
    {L"Halvex Quibrel", 15948, 0.076, 0.0755, 0.106, 0, {15049, 15050}, {15051, 15052}, 0x000E, kTraitIntegrated, -1, L"Satel Internal UHF", 0, 0}, // 25 CAntennaHalvexQuibrel
    {L"Halvex Quibrel Sorvik", 15949, 0.07775, 0.0754, 0.1059, 0, {15049, 15049}, {15051, 15051}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 26 CAntennaHalvexQuibrelSorvik
    {L"Halvex Brenvask", 15939, 0.076, 0.0755, 0.106, 0, {15049, 15050}, {15051, 15052}, 0x000E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 27 CAntennaHalvexBrenvask
    {L"Halvex Tulmira", 15941, 0.076, 0.0755, 0.106, 0, {15049, 15050}, {15051, 15052}, 0x000E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 28 CAntennaHalvexTulmira
    {L"Halvex Brenvask Sorvik", 15940, 0.076, 0.0755, 0.106, 0, {15049, 15049}, {15051, 15051}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 29 CAntennaHalvexBrenvaskSorvik
    {L"Halvex Tulmira Sorvik", 15942, 0.076, 0.0755, 0.106, 0, {15049, 15049}, {15051, 15051}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 30 CAntennaHalvexTulmiraSorvik
    {L"Halvex Ivrosk", 15930, 0, 0, 0, 0, {15047, 15047}, {15047, 15047}, 0x006A, kTraitIntegrated, 6, L"Direct Network Connection", 3, 115200}, // 31 CAntennaHalvexIvrosk
    {L"Halvex Gelvorn", 15964, 0.05, 0.038, 0.076, 0, {15068, 15068}, {15069, 15069}, 0x002E, 0, -1, nullptr, 0, 0}, // 32 CAntennaHalvexGelvorn
    {L"Halvex Cimbrel Sorvik", 15972, 0.07, 0.0268, 0.0543, 0, {15080, 15080}, {15081, 15081}, 0x002A, kTraitControlPoint, -1, nullptr, 0, 0}, // 33 CAntennaHalvexCimbrelSorvik
    {L"Halvex Stremvo", 15937, 0.089, 0.0563, 0.1115, 0, {15094, 15095}, {15092, 15093}, 0x020E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 34 CAntennaHalvexKelbrun
    {L"Halvex Zandrel Bemrold", 15933, 0.0958, 0.0658, 0.2832, 0, {15029, 15030}, {15031, 15032}, 0x020E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 35 CAntennaHalvexZandrelBemrold
    {L"Halvex Ustovin", 15934, 0.0975, 0.0721, 0.2356, 0, {15041, 15042}, {15043, 15044}, 0x000E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 36 CAntennaHalvexUstovin
    {L"Halvex Ustovin Sorvik", 15935, 0.0975, 0.0721, 0.2356, 0, {15041, 15041}, {15043, 15043}, 0x000A, kTraitControlPoint | kTraitIntegrated, -1, nullptr, 0, 0}, // 37 CAntennaHalvexUstovinSorvik
    {L"Halvex Ustovin Bemrold", 15936, 0.0975, 0.0721, 0.2852, 0, {15037, 15038}, {15039, 15040}, 0x000E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 38 CAntennaHalvexUstovinBemrold
    {L"Internal GPS antenna", 15422, 0, 0, 0, 0, {15047, 15047}, {15047, 15047}, 0x0102, kTraitIntegrated, 2, L"Direct Network Connection", 2, 115200}, // 39 CAntennaInternalGPS
    {L"Halvex Lunvast", 15950, 0.095, 0.0433, 0.0738, 0, {15054, 15054}, {15053, 15053}, 0x0006, kTraitOneBattery | kTraitIntegrated, -1, L"Halvex Tervasc", 0, 0}, // 40 CAntennaHalvexLunvast
    {L"Halvex Famrok", 15952, 0.089, 0.0561, 0.1113, 0, {15094, 15095}, {15092, 15093}, 0x020E, kTraitIntegrated, -1, L"Halvex Digital UHF", 0, 0}, // 41 CAntennaHalvexFamrok
    {L"Halvex Rambrel", 15967, 0.09, 0.0356, 0.0631, 0, {15080, 15080}, {15081, 15081}, 0x022E, 0, -1, nullptr, 0, 0}, // 42 CAntennaHalvexRambrel
    {L"Halvex Obvenko", 15968, 0.09, 0.0356, 0.0631, 0, {15080, 15080}, {15081, 15081}, 0x0401, 0, -1, nullptr, 0, 0}, // 43 CAntennaHalvexObvenko
    {L"Halvex Tornavel", 15965, 0.09, 0.0388, 0.0663, 0, {15080, 15080}, {15081, 15081}, 0x002E, 0, -1, nullptr, 0, 0}, // 44 CAntennaHalvexTornavel
    {L"Halvex Isvandro", 15966, 0.09, 0.0388, 0.0663, 0, {15080, 15080}, {15081, 15081}, 0x0401, 0, -1, nullptr, 0, 0}, // 45 CAntennaHalvexIsvandro
    {L"Halvex Wemvart", 16073, 0.19, 0.0724, 0.1069, 0, {15106, 15106}, {15108, 15108}, 0x0004, 0, -1, nullptr, 0, 0}, // 46 CAntennaHalvexWemvart
    {L"Halvex Wemvart Dome", 16072, 0.19, 0.069, 0.1035, 0, {15107, 15107}, {15109, 15109}, 0x0004, 0, -1, nullptr, 0, 0}, // 47 CAntennaHalvexWemvartDome
    {L"Halvex Yostrel", 16068, 0.19, 0.081, 0.1155, 0, {15106, 15106}, {15108, 15108}, 0x0004, 0, -1, nullptr, 0, 0}, // 48 CAntennaHalvexYostrel
    {L"Halvex Yostrel Dome", 16067, 0.19, 0.0771, 0.1116, 0, {15107, 15107}, {15109, 15109}, 0x0004, 0, -1, nullptr, 0, 0}, // 49 CAntennaHalvexYostrelDome
    {L"Halvex Yeltrask", 16070, 0.19, 0.2413, 0.2413, 0, {15110, 15110}, {15110, 15110}, 0x0004, 0, -1, nullptr, 0, 0}, // 50 CAntennaHalvexYeltrask
    {L"Halvex Yeltrask Dome", 16069, 0.19, 0.2043, 0.2348, 0, {15107, 15107}, {15109, 15109}, 0x0004, 0, -1, nullptr, 0, 0}, // 51 CAntennaHalvexYeltraskDome
    {L"Halvex Brundel", 16071, 0.07, 0.0515, 0.0515, 0, {15081, 15081}, {15081, 15081}, 0x0004, 0, -1, nullptr, 0, 0}, // 52 CAntennaHalvexBrundel
    {L"Halvex Esmarel", 16123, 0.149, 0.0269, 0.0619, 0, {15059, 15059}, {15060, 15060}, 0x0004, 0, -1, nullptr, 0, 0}, // 53 CAntennaHalvexEsmarel
    {L"Mirelo Ostwin", 16087, 0.089, 0.056, 0.1112, 0, {15103, 15104}, {15101, 15102}, 0x020E, kTraitIntegrated, -1, L"Halvex Digital UHF 2", 0, 0}, // 54 CAntennaMireloOstwin
    {L"Mirelo Norbisk", 15873, 0.02377, 0.1699, 0.1699, 0, {16400, 16400}, {16400, 16400}, 0x0006, kTraitNoSlant | kTraitOneBattery | kTraitIntegrated, -1, L"Halvex Tervasc", 0, 0}, // 55 CAntennaMireloNorbisk
    {L"Halvex Wanbrel", 15876, 0.1, 0.11291, 0.1129, 0, {16402, 16404}, {16401, 16403}, 0x020E, kTraitControlPoint | kTraitNoRim | kTraitIntegrated | kTraitTilt, -1, L"Drelvin UHF", 0, 0}, // 56 CAntennaHalvexWanbrel
    {L"Halvex Gantrell", 16121, 0.1, 0.07688, 0.07687, 0, {16492, 16498}, {15053, 16490}, 0x020E, kTraitControlPoint | kTraitNoRim | kTraitIntegrated | kTraitTilt, -1, L"Drelvin UHF", 0, 0}, // 57 CAntennaHalvexGantrell
    {L"Halvex Pomvera", 16112, 0.065, 0.0791, 0.0791, 0, {16405, 16405}, {16405, 16405}, 0x1803, kTraitNoSlant | kTraitNoRim | kTraitOneBattery | kTraitIntegrated, -1, nullptr, 0, 0}, // 58 CAntennaHalvexPomvera
    {L"Halvex PomveraF", 16453, 0.065, 0.0753, 0.0753, 0, {16405, 16405}, {16405, 16405}, 0x1001, kTraitNoSlant | kTraitNoRim | kTraitIntegrated, -1, nullptr, 0, 0}, // 59 CAntennaHalvexPomveraF
    {L"Mirelo Vimbrel", 16171, 0.1, 0.07688, 0.07687, 0, {15112, 16498}, {15111, 16490}, 0x0206, kTraitNoRim | kTraitIntegrated | kTraitTilt, -1, L"Drelvin UHF", 0, 0}, // 60 CAntennaMireloVimbrel
    {L"Halvex MC Sorvik 2", 16172, 0.09, 0.0388, 0.0663, 0, {15078, 15078}, {15079, 15079}, 0x0089, kTraitControlPoint, -1, nullptr, 0, 0}, // 61 CAntennaHalvexAmvrellMCF3
    {L"Halvex Ebrisk InLine 2", 16173, 0.09, 0.0388, 0.0663, 0.32, {0, 0}, {0, 0}, 0x0011, kTraitTwin, -1, nullptr, 0, 0}, // 62 CAntennaHalvexLorquinF3
};

// The radio check of the receivers with a built-in radio: the radio is theirs unless none is
// chosen.
bool InternalRadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result, const wchar_t* type)
{
  // The record is changed before the name is looked at, so the caller's radio type is overwritten
  // even when the answer is false.
  radio.RadioType = type;
  // Cleared on both outcomes; the return value alone tells them apart.
  result = 0;
  // An exact, case-sensitive match: any other text, an empty name included, counts as suitable.
  return radioName != L"<No Radio>";
}

} // namespace

// Keeps the address of the row and not a copy, so the row must outlive the model. The table's rows
// do, as they have static storage, and they are built from constants, so they are ready even for a
// model constructed during start-up.
CGNSSAntennaModel::CGNSSAntennaModel(const AntennaModelRow& row) : m_row(&row)
{
  SetGeometry(row.radius, row.vOffset, row.vOffsetBase, row.twinBaseline);
  // The same starting value for every model, which is why it has no column in the table.
  SetSlopeDist(2.0);
}

// The masked bit becomes a bool on return, so any non-zero result reads as true; the other trait
// getters rely on the same conversion.
bool CGNSSAntennaModel::IsDualAntenna()
{
  return m_row->traits & kTraitTwin;
}

// Goes by the trait and not by the name: Wanbrel and Gantrell carry it too, though their
// identifiers do not contain "Sorvik".
bool CGNSSAntennaModel::IsSorvikCombo() const
{
  return m_row->traits & kTraitControlPoint;
}

// Inverted, because the trait marks the exception; Norbisk, Pomvera and PomveraF are the rows that
// answer false.
bool CGNSSAntennaModel::CanMeasureSlant() const
{
  return !(m_row->traits & kTraitNoSlant);
}

// Independent of CanMeasureSlant(): Wanbrel has no rim but allows a slant height, while Norbisk
// has a rim and does not.
bool CGNSSAntennaModel::HasRimToMeasureTo() const
{
  return !(m_row->traits & kTraitNoRim);
}

// True for Lunvast, Norbisk and Pomvera. PomveraF does not have the trait although it is otherwise
// close to Pomvera.
bool CGNSSAntennaModel::HasOnlyOneInternalBattery() const
{
  return m_row->traits & kTraitOneBattery;
}

// Builds a new string from the row on each call, so callers own what they get.
std::wstring CGNSSAntennaModel::Identifier() const
{
  return m_row->identifier;
}

UINT CGNSSAntennaModel::StringID() const
{
  return m_row->stringId;
}

// Does not ask CanMeasureSlant(): a model without slant measurement still returns the id in its
// row, such as 16400 for Norbisk. The id is 0 for the two InLine models, MC Type 1 and the Fenmarl
// helper.
UINT CGNSSAntennaModel::SlantHeightBitmapID(bool pzGPS) const
{
  return m_row->slantPicture[pzGPS ? 1 : 0];
}

// For the Esvoran this gives 15051 for a plain receiver and 15052 for the pzGPS kind. Some rows
// use the same id here as for the slant height, for example 15047 for the Ivrosk.
UINT CGNSSAntennaModel::VertHeightBitmapID(bool pzGPS) const
{
  return m_row->vertPicture[pzGPS ? 1 : 0];
}

// The word is handed out whole and not interpreted here. It is 0 for the Ashtech Geodetic 3 and
// the Fenmarl helper, so a test for any bit fails on those two.
WORD CGNSSAntennaModel::Suitability() const
{
  return m_row->suitability;
}

// Fills in the record's defaults for this model and leaves untouched whatever the row does not
// name. For the Ivrosk it writes the type "Direct Network Connection", port 3 and 115200 baud; for
// the Zandrel just the type, so port and baud rate keep the caller's values.
void CGNSSAntennaModel::RadioPreferences(XMLGNSSRadio& radio)
{
  // Models without a radio type leave the whole record as it was, so a type set earlier for
  // another model stays in it.
  if (!m_row->radioType)
    return;
  radio.RadioType = m_row->radioType;
  // 0 stands for "keep", so a row cannot ask for port 0; the baud rate below follows the same
  // rule.
  if (m_row->radioComPort)
    radio.ComPortNum = m_row->radioComPort;
  if (m_row->radioBaud)
    radio.BaudRate = m_row->radioBaud;
}

// The port is written in both cases, so it holds -1 when the answer is false; check the return
// value before using it. Ivrosk gives 6 and the internal GPS antenna 2, and the other rows have no
// restriction.
bool CGNSSAntennaModel::HasComPortRestriction(int& port)
{
  port = m_row->onlyComPort;
  return port != -1;
}

bool CGNSSAntennaModel::IsIntegratedAntennaAndGPS()
{
  return m_row->traits & kTraitIntegrated;
}

// True for Wanbrel, Gantrell and Vimbrel, the three rows with kTraitTilt.
bool CGNSSAntennaModel::HasIntegratedTiltFunction()
{
  return m_row->traits & kTraitTilt;
}

// The type is a literal here and also stands in the model's row, where RadioPreferences reads it.
// The two are not linked, so a renamed radio has to be changed in both places.
bool CAntennaHalvexUlvesk::RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result)
{
  return InternalRadioSuitable(radioName, radio, result, L"Internal UHF");
}

// This model's row has no radio type, so RadioPreferences leaves the record alone and this check
// is what writes the type.
bool CAntennaHalvexUlveskSorvik::RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result)
{
  return InternalRadioSuitable(radioName, radio, result, L"Internal UHF");
}

// The name written here comes from this literal and not from the row; editing the radio column
// does not change it.
bool CAntennaHalvexBrenvask::RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result)
{
  return InternalRadioSuitable(radioName, radio, result, L"Arwest UHF");
}

bool CAntennaHalvexTulmira::RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result)
{
  return InternalRadioSuitable(radioName, radio, result, L"Arwest UHF");
}

bool CAntennaHalvexBrenvaskSorvik::RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result)
{
  return InternalRadioSuitable(radioName, radio, result, L"Arwest UHF");
}

bool CAntennaHalvexTulmiraSorvik::RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result)
{
  return InternalRadioSuitable(radioName, radio, result, L"Arwest UHF");
}

// The helper works with external radios only.
bool CAntennaHelperFenmarl::RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result)
{
  // Set before the name is checked, so the port becomes 1 even for a radio that is turned down.
  // RadioType is left alone, unlike in the built-in radio check.
  radio.ComPortNum = 1;
  result = 0;
  // Exact names, so a radio that is not one of these three is refused, and so is an empty name.
  return radioName == L"Pacific Crest PDL" || radioName == L"Satel 3AS" || radioName == L"Unknown External";
}

// The index is the row's number in the table minus one: row 1 is index 0. Inserting or moving a
// row shifts every class after it, without a compile error, so new rows belong at the end unless
// all later indices are changed too.
CAntennaHalvexEbriskInLine::CAntennaHalvexEbriskInLine() : CGNSSAntennaModel(kAntennaModels[0]) {}
// Gives the name without an instance, so it can be compared before a model is constructed. It must
// use the same index as the constructor, or it would disagree with Identifier() on an object of
// the class.
std::wstring CAntennaHalvexEbriskInLine::StaticIdentifier()
{
  return kAntennaModels[0].identifier;
}

// Shares its geometry and pictures with the Velgrast row; they differ in name, string id and
// suitability.
CAntennaAshtechGeodetic3::CAntennaAshtechGeodetic3() : CGNSSAntennaModel(kAntennaModels[1]) {}
std::wstring CAntennaAshtechGeodetic3::StaticIdentifier()
{
  return kAntennaModels[1].identifier;
}

CAntennaHalvexSubrel::CAntennaHalvexSubrel() : CGNSSAntennaModel(kAntennaModels[2]) {}
std::wstring CAntennaHalvexSubrel::StaticIdentifier()
{
  return kAntennaModels[2].identifier;
}

CAntennaHalvexVelgrast::CAntennaHalvexVelgrast() : CGNSSAntennaModel(kAntennaModels[3]) {}
std::wstring CAntennaHalvexVelgrast::StaticIdentifier()
{
  return kAntennaModels[3].identifier;
}

CAntennaHalvexDremo::CAntennaHalvexDremo() : CGNSSAntennaModel(kAntennaModels[4]) {}
std::wstring CAntennaHalvexDremo::StaticIdentifier()
{
  return kAntennaModels[4].identifier;
}

// Apart from the name and string id this row equals Dremo's, so a correction to one probably
// concerns the other as well.
CAntennaHalvexOskvelt::CAntennaHalvexOskvelt() : CGNSSAntennaModel(kAntennaModels[5]) {}
std::wstring CAntennaHalvexOskvelt::StaticIdentifier()
{
  return kAntennaModels[5].identifier;
}

CAntennaHalvexEsvoran::CAntennaHalvexEsvoran() : CGNSSAntennaModel(kAntennaModels[6]) {}
std::wstring CAntennaHalvexEsvoran::StaticIdentifier()
{
  return kAntennaModels[6].identifier;
}

// Repeats the Esvoran geometry but adds the control point trait and uses the plain picture, 15049
// or 15051, for both receiver kinds.
CAntennaHalvexEsvoranSorvik::CAntennaHalvexEsvoranSorvik() : CGNSSAntennaModel(kAntennaModels[7]) {}
std::wstring CAntennaHalvexEsvoranSorvik::StaticIdentifier()
{
  return kAntennaModels[7].identifier;
}

CAntennaHalvexMornavik::CAntennaHalvexMornavik() : CGNSSAntennaModel(kAntennaModels[8]) {}
std::wstring CAntennaHalvexMornavik::StaticIdentifier()
{
  return kAntennaModels[8].identifier;
}

CAntennaHalvexMornavikSorvik::CAntennaHalvexMornavikSorvik() : CGNSSAntennaModel(kAntennaModels[9]) {}
std::wstring CAntennaHalvexMornavikSorvik::StaticIdentifier()
{
  return kAntennaModels[9].identifier;
}

// One of the classes that replace RadioSuitable, so it has behaviour of its own besides its row.
CAntennaHalvexUlvesk::CAntennaHalvexUlvesk() : CGNSSAntennaModel(kAntennaModels[10]) {}
std::wstring CAntennaHalvexUlvesk::StaticIdentifier()
{
  return kAntennaModels[10].identifier;
}

CAntennaHalvexUlveskSorvik::CAntennaHalvexUlveskSorvik() : CGNSSAntennaModel(kAntennaModels[11]) {}
std::wstring CAntennaHalvexUlveskSorvik::StaticIdentifier()
{
  return kAntennaModels[11].identifier;
}

CAntennaHalvexPallix::CAntennaHalvexPallix() : CGNSSAntennaModel(kAntennaModels[12]) {}
std::wstring CAntennaHalvexPallix::StaticIdentifier()
{
  return kAntennaModels[12].identifier;
}

CAntennaHalvexPallix3UHF::CAntennaHalvexPallix3UHF() : CGNSSAntennaModel(kAntennaModels[13]) {}
std::wstring CAntennaHalvexPallix3UHF::StaticIdentifier()
{
  return kAntennaModels[13].identifier;
}

// The identifier is "Halvex MC Sorvik 1"; "Halvex MC Sorvik 2" belongs to
// CAntennaHalvexAmvrellMCF3 near the end of the table.
CAntennaHalvexMCSorvik::CAntennaHalvexMCSorvik() : CGNSSAntennaModel(kAntennaModels[14]) {}
std::wstring CAntennaHalvexMCSorvik::StaticIdentifier()
{
  return kAntennaModels[14].identifier;
}

CAntennaHalvexMCType1::CAntennaHalvexMCType1() : CGNSSAntennaModel(kAntennaModels[15]) {}
std::wstring CAntennaHalvexMCType1::StaticIdentifier()
{
  return kAntennaModels[15].identifier;
}

CAntennaHalvexCimbrel::CAntennaHalvexCimbrel() : CGNSSAntennaModel(kAntennaModels[16]) {}
std::wstring CAntennaHalvexCimbrel::StaticIdentifier()
{
  return kAntennaModels[16].identifier;
}

CAntennaHalvexNarvost::CAntennaHalvexNarvost() : CGNSSAntennaModel(kAntennaModels[17]) {}
std::wstring CAntennaHalvexNarvost::StaticIdentifier()
{
  return kAntennaModels[17].identifier;
}

// Same geometry and pictures as Narvost; apart from the name and string id, what separates them is
// the suitability, 0x0401 against 0x0006.
CAntennaHalvexLembrisk::CAntennaHalvexLembrisk() : CGNSSAntennaModel(kAntennaModels[18]) {}
std::wstring CAntennaHalvexLembrisk::StaticIdentifier()
{
  return kAntennaModels[18].identifier;
}

CAntennaHalvexSivranoA::CAntennaHalvexSivranoA() : CGNSSAntennaModel(kAntennaModels[19]) {}
std::wstring CAntennaHalvexSivranoA::StaticIdentifier()
{
  return kAntennaModels[19].identifier;
}

// Both offsets are 0.0071 larger than in version A (0.0546 against 0.0475 and 0.1131 against
// 0.106); radius and pictures are the same.
CAntennaHalvexSivranoB::CAntennaHalvexSivranoB() : CGNSSAntennaModel(kAntennaModels[20]) {}
std::wstring CAntennaHalvexSivranoB::StaticIdentifier()
{
  return kAntennaModels[20].identifier;
}

// A row of zeros apart from its name, so SetGeometry receives 0 for every length. What the class
// adds is its own RadioSuitable.
CAntennaHelperFenmarl::CAntennaHelperFenmarl() : CGNSSAntennaModel(kAntennaModels[21]) {}
std::wstring CAntennaHelperFenmarl::StaticIdentifier()
{
  return kAntennaModels[21].identifier;
}

CAntennaHalvexZandrel::CAntennaHalvexZandrel() : CGNSSAntennaModel(kAntennaModels[22]) {}
std::wstring CAntennaHalvexZandrel::StaticIdentifier()
{
  return kAntennaModels[22].identifier;
}

CAntennaHalvexZandrelSorvik::CAntennaHalvexZandrelSorvik() : CGNSSAntennaModel(kAntennaModels[23]) {}
std::wstring CAntennaHalvexZandrelSorvik::StaticIdentifier()
{
  return kAntennaModels[23].identifier;
}

CAntennaHalvexQuibrel::CAntennaHalvexQuibrel() : CGNSSAntennaModel(kAntennaModels[24]) {}
std::wstring CAntennaHalvexQuibrel::StaticIdentifier()
{
  return kAntennaModels[24].identifier;
}

// Unlike the other Sorvik rows with a plain counterpart, this one has its own geometry: radius
// 0.07775 against 0.076, and both offsets 0.0001 smaller. Do not copy the plain row over it.
CAntennaHalvexQuibrelSorvik::CAntennaHalvexQuibrelSorvik() : CGNSSAntennaModel(kAntennaModels[25]) {}
std::wstring CAntennaHalvexQuibrelSorvik::StaticIdentifier()
{
  return kAntennaModels[25].identifier;
}

CAntennaHalvexBrenvask::CAntennaHalvexBrenvask() : CGNSSAntennaModel(kAntennaModels[26]) {}
std::wstring CAntennaHalvexBrenvask::StaticIdentifier()
{
  return kAntennaModels[26].identifier;
}

CAntennaHalvexTulmira::CAntennaHalvexTulmira() : CGNSSAntennaModel(kAntennaModels[27]) {}
std::wstring CAntennaHalvexTulmira::StaticIdentifier()
{
  return kAntennaModels[27].identifier;
}

CAntennaHalvexBrenvaskSorvik::CAntennaHalvexBrenvaskSorvik() : CGNSSAntennaModel(kAntennaModels[28]) {}
std::wstring CAntennaHalvexBrenvaskSorvik::StaticIdentifier()
{
  return kAntennaModels[28].identifier;
}

CAntennaHalvexTulmiraSorvik::CAntennaHalvexTulmiraSorvik() : CGNSSAntennaModel(kAntennaModels[29]) {}
std::wstring CAntennaHalvexTulmiraSorvik::StaticIdentifier()
{
  return kAntennaModels[29].identifier;
}

// One of the two rows that fill the receiver port, radio port and baud rate columns; the other is
// the internal GPS antenna.
CAntennaHalvexIvrosk::CAntennaHalvexIvrosk() : CGNSSAntennaModel(kAntennaModels[30]) {}
std::wstring CAntennaHalvexIvrosk::StaticIdentifier()
{
  return kAntennaModels[30].identifier;
}

CAntennaHalvexGelvorn::CAntennaHalvexGelvorn() : CGNSSAntennaModel(kAntennaModels[31]) {}
std::wstring CAntennaHalvexGelvorn::StaticIdentifier()
{
  return kAntennaModels[31].identifier;
}

CAntennaHalvexCimbrelSorvik::CAntennaHalvexCimbrelSorvik() : CGNSSAntennaModel(kAntennaModels[32]) {}
std::wstring CAntennaHalvexCimbrelSorvik::StaticIdentifier()
{
  return kAntennaModels[32].identifier;
}

// Class name and identifier differ: this row is called "Halvex Stremvo". Text that has to match
// the model should come from StaticIdentifier() and not from the class name.
CAntennaHalvexKelbrun::CAntennaHalvexKelbrun() : CGNSSAntennaModel(kAntennaModels[33]) {}
std::wstring CAntennaHalvexKelbrun::StaticIdentifier()
{
  return kAntennaModels[33].identifier;
}

CAntennaHalvexZandrelBemrold::CAntennaHalvexZandrelBemrold() : CGNSSAntennaModel(kAntennaModels[34]) {}
std::wstring CAntennaHalvexZandrelBemrold::StaticIdentifier()
{
  return kAntennaModels[34].identifier;
}

CAntennaHalvexUstovin::CAntennaHalvexUstovin() : CGNSSAntennaModel(kAntennaModels[35]) {}
std::wstring CAntennaHalvexUstovin::StaticIdentifier()
{
  return kAntennaModels[35].identifier;
}

CAntennaHalvexUstovinSorvik::CAntennaHalvexUstovinSorvik() : CGNSSAntennaModel(kAntennaModels[36]) {}
std::wstring CAntennaHalvexUstovinSorvik::StaticIdentifier()
{
  return kAntennaModels[36].identifier;
}

// Compared with Ustovin, the radius and vOffset are the same, and just vOffsetBase changes in the
// geometry, from 0.2356 to 0.2852. The pictures are its own.
CAntennaHalvexUstovinBemrold::CAntennaHalvexUstovinBemrold() : CGNSSAntennaModel(kAntennaModels[37]) {}
std::wstring CAntennaHalvexUstovinBemrold::StaticIdentifier()
{
  return kAntennaModels[37].identifier;
}

// Here the receiver port and the radio port are both 2, while the Ivrosk uses two different ones.
CAntennaInternalGPS::CAntennaInternalGPS() : CGNSSAntennaModel(kAntennaModels[38]) {}
std::wstring CAntennaInternalGPS::StaticIdentifier()
{
  return kAntennaModels[38].identifier;
}

CAntennaHalvexLunvast::CAntennaHalvexLunvast() : CGNSSAntennaModel(kAntennaModels[39]) {}
std::wstring CAntennaHalvexLunvast::StaticIdentifier()
{
  return kAntennaModels[39].identifier;
}

// Uses the Stremvo pictures, with both offsets 0.0002 smaller. The slant ids (15094, 15095) are
// higher than the vertical ones (15092, 15093), so the order of the numbers does not tell which
// kind a picture is.
CAntennaHalvexFamrok::CAntennaHalvexFamrok() : CGNSSAntennaModel(kAntennaModels[40]) {}
std::wstring CAntennaHalvexFamrok::StaticIdentifier()
{
  return kAntennaModels[40].identifier;
}

CAntennaHalvexRambrel::CAntennaHalvexRambrel() : CGNSSAntennaModel(kAntennaModels[41]) {}
std::wstring CAntennaHalvexRambrel::StaticIdentifier()
{
  return kAntennaModels[41].identifier;
}

// Geometry and pictures match Rambrel; the suitability differs, 0x0401 against 0x022E. Tornavel
// and Isvandro below form a similar pair.
CAntennaHalvexObvenko::CAntennaHalvexObvenko() : CGNSSAntennaModel(kAntennaModels[42]) {}
std::wstring CAntennaHalvexObvenko::StaticIdentifier()
{
  return kAntennaModels[42].identifier;
}

CAntennaHalvexTornavel::CAntennaHalvexTornavel() : CGNSSAntennaModel(kAntennaModels[43]) {}
std::wstring CAntennaHalvexTornavel::StaticIdentifier()
{
  return kAntennaModels[43].identifier;
}

CAntennaHalvexIsvandro::CAntennaHalvexIsvandro() : CGNSSAntennaModel(kAntennaModels[44]) {}
std::wstring CAntennaHalvexIsvandro::StaticIdentifier()
{
  return kAntennaModels[44].identifier;
}

CAntennaHalvexWemvart::CAntennaHalvexWemvart() : CGNSSAntennaModel(kAntennaModels[45]) {}
std::wstring CAntennaHalvexWemvart::StaticIdentifier()
{
  return kAntennaModels[45].identifier;
}

// With the dome both offsets are 0.0034 smaller than for the plain Wemvart, and the pictures
// change; the radius stays 0.19.
CAntennaHalvexWemvartDome::CAntennaHalvexWemvartDome() : CGNSSAntennaModel(kAntennaModels[46]) {}
std::wstring CAntennaHalvexWemvartDome::StaticIdentifier()
{
  return kAntennaModels[46].identifier;
}

CAntennaHalvexYostrel::CAntennaHalvexYostrel() : CGNSSAntennaModel(kAntennaModels[47]) {}
std::wstring CAntennaHalvexYostrel::StaticIdentifier()
{
  return kAntennaModels[47].identifier;
}

// The same scheme as the Wemvart pair, but here the dome lowers both offsets by 0.0039.
CAntennaHalvexYostrelDome::CAntennaHalvexYostrelDome() : CGNSSAntennaModel(kAntennaModels[48]) {}
std::wstring CAntennaHalvexYostrelDome::StaticIdentifier()
{
  return kAntennaModels[48].identifier;
}

// One picture, 15110, serves slant and vertical heights for both receiver kinds, and the two
// offsets are equal. The dome variant below has separate pictures and different offsets.
CAntennaHalvexYeltrask::CAntennaHalvexYeltrask() : CGNSSAntennaModel(kAntennaModels[49]) {}
std::wstring CAntennaHalvexYeltrask::StaticIdentifier()
{
  return kAntennaModels[49].identifier;
}

CAntennaHalvexYeltraskDome::CAntennaHalvexYeltraskDome() : CGNSSAntennaModel(kAntennaModels[50]) {}
std::wstring CAntennaHalvexYeltraskDome::StaticIdentifier()
{
  return kAntennaModels[50].identifier;
}

CAntennaHalvexBrundel::CAntennaHalvexBrundel() : CGNSSAntennaModel(kAntennaModels[51]) {}
std::wstring CAntennaHalvexBrundel::StaticIdentifier()
{
  return kAntennaModels[51].identifier;
}

// Borrows Pallix's pictures but not its geometry: the radius is 0.149 against 0.122.
CAntennaHalvexEsmarel::CAntennaHalvexEsmarel() : CGNSSAntennaModel(kAntennaModels[52]) {}
std::wstring CAntennaHalvexEsmarel::StaticIdentifier()
{
  return kAntennaModels[52].identifier;
}

CAntennaMireloOstwin::CAntennaMireloOstwin() : CGNSSAntennaModel(kAntennaModels[53]) {}
std::wstring CAntennaMireloOstwin::StaticIdentifier()
{
  return kAntennaModels[53].identifier;
}

CAntennaMireloNorbisk::CAntennaMireloNorbisk() : CGNSSAntennaModel(kAntennaModels[54]) {}
std::wstring CAntennaMireloNorbisk::StaticIdentifier()
{
  return kAntennaModels[54].identifier;
}

// The pzGPS pictures are two ids above the plain ones (16402 and 16404 for the slant height), so a
// pair cannot be worked out by adding one.
CAntennaHalvexWanbrel::CAntennaHalvexWanbrel() : CGNSSAntennaModel(kAntennaModels[55]) {}
std::wstring CAntennaHalvexWanbrel::StaticIdentifier()
{
  return kAntennaModels[55].identifier;
}

CAntennaHalvexGantrell::CAntennaHalvexGantrell() : CGNSSAntennaModel(kAntennaModels[56]) {}
std::wstring CAntennaHalvexGantrell::StaticIdentifier()
{
  return kAntennaModels[56].identifier;
}

CAntennaHalvexPomvera::CAntennaHalvexPomvera() : CGNSSAntennaModel(kAntennaModels[57]) {}
std::wstring CAntennaHalvexPomvera::StaticIdentifier()
{
  return kAntennaModels[57].identifier;
}

// Close to Pomvera, with the same pictures and radius, but both offsets are 0.0753 instead of
// 0.0791 and the suitability differs.
CAntennaHalvexPomveraF::CAntennaHalvexPomveraF() : CGNSSAntennaModel(kAntennaModels[58]) {}
std::wstring CAntennaHalvexPomveraF::StaticIdentifier()
{
  return kAntennaModels[58].identifier;
}

// Has Gantrell's geometry, radio type and pzGPS pictures, but its own plain pictures and no
// control point trait, so IsSorvikCombo() is false here.
CAntennaMireloVimbrel::CAntennaMireloVimbrel() : CGNSSAntennaModel(kAntennaModels[59]) {}
std::wstring CAntennaMireloVimbrel::StaticIdentifier()
{
  return kAntennaModels[59].identifier;
}

// Named "Halvex MC Sorvik 2". It keeps the pictures and suitability of "Halvex MC Sorvik 1" but
// takes the geometry that Tornavel has.
CAntennaHalvexAmvrellMCF3::CAntennaHalvexAmvrellMCF3() : CGNSSAntennaModel(kAntennaModels[60]) {}
std::wstring CAntennaHalvexAmvrellMCF3::StaticIdentifier()
{
  return kAntennaModels[60].identifier;
}

// Named "Halvex Ebrisk InLine 2", the second twin model. It has the 0.32 baseline of the first
// with a larger radius and offsets, and no picture ids. As the last row, number 62, it has index
// 61; the next row added would get 62.
CAntennaHalvexLorquinF3::CAntennaHalvexLorquinF3() : CGNSSAntennaModel(kAntennaModels[61]) {}
std::wstring CAntennaHalvexLorquinF3::StaticIdentifier()
{
  return kAntennaModels[61].identifier;
}
