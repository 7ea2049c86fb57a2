// Reading a job-history XML file into the job history: the tables first, then each table by
// its type into context records and total-station raw records.
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEJobHistory.h"
#include "orbisk/ieObjects/IETSRawData.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/ieObjects/IEXMLParser.h"

#include <cstdio>
#include <memory>

namespace {
using Text = qelv_text::CQelvStringT<wchar_t>;

struct TTextValue {
  const wchar_t* text;
  int value;
};

// Compares the entries in order and returns the value of the first equal text. A text not in the
// table, an empty one included, gives `other`: among the pressure names "inHg" gives 2, while
// "psi" gives PRESSURE_MMHG.
int ValueOf(const Text& text, std::initializer_list<TTextValue> table, int other)
{
  for (const TTextValue& entry : table)
    if (text == entry.text)
      return entry.value;
  return other;
}

// The values of one record entry, read by key.
class CRecord {
public:
  CRecord(const CIEXMLParser& parser, const TIEJobHistoryXMLTag& entry) : m_parser(parser), m_entry(entry) {}
  // The key is looked up in the token's text, not in the attributes of its start tag, so a record
  // is only useful for an entry that passed HasText.
  Text Get(const wchar_t* key) const { return m_parser.ReadAttrib(m_entry.m_sText, Text(key)); }
  double Number(const wchar_t* key) const { return IEUtils::StringToDouble(Get(key)); }
  // Packed DDD.MMSS degrees, held in decimal degrees.
  double Angle(const wchar_t* key) const { return IEUtils::StringByStyleToAngle(ANGLE_DDDMMSS, Get(key)); }
  // A station (flags 2, coordinate-system type 5) named by "Name" at X, Y, Z.
  CIEStation Station(bool named = true) const
  {
    CIEStation station(2, CS_DEFAULT);
    // The line of a stakeout is read with `named` false: its coordinates are taken and the name
    // stays as the constructor left it.
    if (named)
      station.SetName(Get(L"Name"));
    station.x = Number(L"X");
    station.y = Number(L"Y");
    station.z = Number(L"Z");
    return station;
  }

private:
  // Both are held by reference, so a record must not outlive the parser or the table entry it
  // reads.
  const CIEXMLParser& m_parser;
  const TIEJobHistoryXMLTag& m_entry;
};

bool HasText(const TIEJobHistoryXMLTag& entry)
{
  // An element of a table gives several entries: its start tag, its text under the same name, and
  // its end tag. The loaders skip those without text, so that one Station element is read once and
  // not also for its bare start tag.
  return !entry.m_sText.IsEmpty();
}

bool Named(const TIEJobHistoryXMLTag& entry, const wchar_t* name)
{
  return entry.m_sName == name;
}

// The parser's token in three strings; false at the end of the file.
struct CTokens {
  explicit CTokens(CIEXMLParser& parser) : parser(parser) {}
  bool Next()
  {
    // While the stop flag is set no token is read, and the strings are cleared so that no caller
    // takes the previous tag for a new one. In the table pass a stop between tables ends the loop
    // normally, while one where a Date, Type or Content tag is due fails the tag check and gives
    // IER_INCORRECT_FORMAT.
    if (CIEData::m_bStopProcess) {
      tag.Empty();
      attributes.Empty();
      text.Empty();
      return false;
    }
    return parser.ReadToken(tag, attributes, text);
  }
  CIEXMLParser& parser;
  Text tag, attributes, text;
};
} // namespace

// ---- conversions ----

CTime CIEJobHistory::GetLocalTimeFromString(const Text& date) const
{
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  // The month comes first: "03/04/2021 14:07:09" is 4 March. All six numbers must be read, so a
  // date without a time gives 0.
  if (std::swscanf(date.GetString(), L"%02d/%02d/%d %02d:%02d:%02d", &month, &day, &year, &hour, &minute,
                   &second) != 6)
    return CTime(0);
  SYSTEMTIME utc{};
  utc.wYear = static_cast<WORD>(year);
  utc.wMonth = static_cast<WORD>(month);
  utc.wDay = static_cast<WORD>(day);
  utc.wHour = static_cast<WORD>(hour);
  utc.wMinute = static_cast<WORD>(minute);
  utc.wSecond = static_cast<WORD>(second);
  SYSTEMTIME local{};
  FILETIME moment{};
  // The limits are the years a SYSTEMTIME can hold. They are tested on the int and not on the
  // WORD, which would wrap: 67557 becomes 2021 in 16 bits and would pass as a valid year. The null
  // argument selects the time zone now active on the machine.
  if (year >= 1601 && year <= 30827 && SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    // The local fields only say whether the time lies in the framework's range; the moment comes
    // from the UTC fields themselves, since local fields read back take the hour that repeats at
    // the end of summer time as its other occurrence.
    const CTime asLocal(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, -1);
    return asLocal.GetTime() != -1 && SystemTimeToFileTime(&utc, &moment) ? CTime(moment) : asLocal;
  }
  // Reached when the year is outside the limits or Windows refuses the fields. They are then taken
  // as local time without a shift from UTC, and a time the framework cannot hold becomes 0.
  const CTime asRead(year, month, day, hour, minute, second, -1);
  return asRead.GetTime() == -1 ? CTime(0) : asRead;
}

int CIEJobHistory::ConvertShotType(const Text& text) const
{
  // The numbers are cast to CIETSRawData::EIERawDataContents, so they must follow that enum.
  // LoadTSRawRecord turns the -1 of an unknown text into e_HVS.
  return ValueOf(
      text, {{L"e_HVS", 0}, {L"e_HVD", 1}, {L"e_HV", 2}, {L"e_Offset", 3}, {L"e_NEU", 4}, {L"e_BRGAZ", 5}},
      -1);
}

int CIEJobHistory::ConvertMeasType(const Text& text) const
{
  // Side shots and foresights share the value 0. The results are cast to CIETSRawFS::EMeasType by
  // LoadSurveyPoint, so a new name needs the value that enum gives it.
  return ValueOf(text,
                 {{L"ERawMeasShotTsSideShot", 0},
                  {L"ERawMeasShotTsForeSight", 0},
                  {L"ERawMeasShotTsPtmOffset", 1},
                  {L"ERawMeasShotTsPtlOffset", 2},
                  {L"ERawMeasShotDi2PtHaDOffset", 3},
                  {L"ERawMeasShotTsHaVaOffset", 4},
                  {L"ERawMeasShotTsHiddenPtOffset", 5},
                  {L"ERawMeasShotDi2LinesOffset", 6},
                  {L"ERawMeasShotTsLineAndCornerOffset", 7},
                  {L"ERawMeasShotTsPlaneAndCornerOffset", 8}},
                 -1);
}

EANGLE_UNITS CIEJobHistory::AngleUnitsFromStringToEnum(const Text& text) const
{
  // The values follow EANGLE_UNITS and are not consecutive: 2 is followed by 4. In this and the
  // three conversions below, an unknown text gives the unit a new CIEJobHistoryUnits starts with.
  return static_cast<EANGLE_UNITS>(
      ValueOf(text, {{L"Radians", 0}, {L"Grads", 1}, {L"Mils", 2}, {L"Degrees", 4}}, ANGLE_DEGREES));
}

EDIST_UNITS CIEJobHistory::DistanceUnitsFromStringToEnum(const Text& text) const
{
  return static_cast<EDIST_UNITS>(ValueOf(
      text,
      {{L"Meters", 0}, {L"US Feet", 1}, {L"IFeet", 2}, {L"US Feet and Inches", 3}, {L"IFeet and Inches", 4}},
      DIST_METERS));
}

EPRESSURE_UNITS CIEJobHistory::PressureUnitsFromStringToEnum(const Text& text) const
{
  // "hPa" and "mbar" are units of equal size but keep separate values, so a change from one to the
  // other counts as new units in LoadJobUnits.
  return static_cast<EPRESSURE_UNITS>(
      ValueOf(text, {{L"mmHg", 0}, {L"hPa", 1}, {L"inHg", 2}, {L"mbar", 3}}, PRESSURE_MMHG));
}

ETEMPERATURE_UNITS CIEJobHistory::TemperatureUnitsFromStringToEnum(const Text& text) const
{
  return static_cast<ETEMPERATURE_UNITS>(
      ValueOf(text, {{L"Fahrenheit", 0}, {L"Celsius", 1}}, TEMPERATURE_CELSIUS));
}

// ---- the file ----

EIEResult CIEJobHistory::OpenParser(const Text& path, CIEXMLParser*& parser) const
{
  return CIEXMLParser::Initialize(path.GetString(), parser);
}

EIEResult CIEJobHistory::ParseAndLoadJHData(const Text& path) const
{
  CIEXMLParser* made = nullptr;
  const EIEResult opened = OpenParser(path, made);
  // Takes the parser over before the result is tested, so that one handed out together with an
  // error is freed by the early returns too.
  std::unique_ptr<CIEXMLParser> parser(made);
  // A file that cannot be opened gets the job history's own code; other errors of the parser pass
  // through unchanged.
  if (opened == IER_FILE_OPEN_FAILED)
    return IER_JOB_HISTORY_OPEN_FAILED;
  if (opened < 0)
    return opened;
  if (!parser)
    return IER_NO_DATA;
  m_Tables.RemoveAll(); // a second load reads its own file's tables only
  EIEResult result = ParseJHDataToTables(parser.get());
  // Only the tables have changed at this point; context and raw records of an earlier load are
  // still in place.
  if (result < 0)
    return result;

  // Index of the latest point table. Such a table makes no record itself; it supplies the point to
  // the resection and survey tables after it. With PointAdded at 0 and 2 and RawTSAdded at 1 and
  // 3, table 1 uses 0 and table 3 uses 2. The index stays set after use, so two survey tables in a
  // row read the same point table.
  int pointTable = -1;
  for (int i = 0; i < m_Tables.GetSize(); ++i) {
    // The reference stays valid because no loader adds to m_Tables. Table order matters: a context
    // table acts on the current records, which each raw record takes at the moment it is read.
    const TIEJobHistoryTable& table = m_Tables[i];
    const Text& type = table.m_sType;
    if (type == L"JobInfo")
      LoadJobInfo(parser.get(), table);
    else if (type == L"JobUnits")
      LoadJobUnits(parser.get(), table);
    else if (type == L"PointAdded")
      pointTable = i;
    else if (type == L"InstrumentParams")
      LoadInstrumentParams(parser.get(), table);
    else if (type == L"BackSightChanged")
      LoadBackSightInfo(parser.get(), table);
    else if (type == L"OccupationChanged")
      LoadOccupationInfo(parser.get(), table);
    else if (type == L"ResectionAdded")
      result = LoadResection(parser.get(), table, pointTable);
    else if (type == L"StakeoutAdded")
      LoadStakeout(parser.get(), table);
    else if (type == L"RawTSAdded")
      result = LoadTSSurvey(parser.get(), table, pointTable);
  }
  // Empties the whole history, records from before this load included. The cast is needed because
  // the deleting operations are not const, though all they change are mutable members. Raw records
  // go first, as they point at the context records.
  if (result < 0) {
    auto* self = const_cast<CIEJobHistory*>(this);
    self->DeleteJHElements();
    self->DeleteCommonJHRecords();
    self->DeleteUnitsJHRecords();
    self->DeleteBackSightJHRecords();
    self->DeleteOccupationJHRecords();
  }
  return result;
}

EIEResult CIEJobHistory::ParseJHDataToTables(CIEXMLParser* parser) const
{
  if (!parser)
    return IER_NO_DATA;
  CTokens token(*parser);
  bool started = false;
  // Skips whatever comes before the start tag of the history, such as an XML declaration.
  while (!started && token.Next())
    started = token.tag == L"QuorveyJobHistory";
  if (!started)
    return IER_INCORRECT_FORMAT;
  while (token.Next() && !token.tag.IsEmpty() && token.tag != L"/QuorveyJobHistory") {
    if (token.tag != L"Table")
      continue;
    TIEJobHistoryTable table;
    // The header of a table is read by counting tokens, so its order is fixed: Date, Type,
    // Content. Date and Type each take three reads, for the start tag, the text and the end tag;
    // for Content only the start tag is read here.
    token.Next();
    if (token.tag != L"Date")
      return IER_INCORRECT_FORMAT;
    token.Next();
    table.m_sDate = token.text;
    token.Next(); // the end tag
    token.Next();
    if (token.tag != L"Type")
      return IER_INCORRECT_FORMAT;
    token.Next();
    table.m_sType = token.text;
    token.Next();
    token.Next();
    if (token.tag != L"Content")
      return IER_INCORRECT_FORMAT;
    // Start tags, texts and end tags are all kept in file order, because the loaders find markers
    // such as Code or StakePts by their bare tags.
    while (token.Next() && token.tag != L"/Content")
      table.m_Entries.Add(TIEJobHistoryXMLTag(token.tag, token.attributes, token.text));
    // A table is added only after its header was accepted. When a later one is refused, the tables
    // before it stay in m_Tables.
    m_Tables.Add(table);
  }
  return IER_OK;
}

// ---- context records ----

void CIEJobHistory::ShareCurrentRecords(CIEJobHistoryInterface* record) const
{
  // Hands over pointers, not copies, and null for a kind not met so far. Call it after everything
  // in the table that may change a current record has been loaded.
  record->SetCommonJHRecord(m_pCurrentCommon);
  record->SetJHUnits(m_pCurrentUnits);
  record->SetJHBackSight(m_pCurrentBackSight);
  record->SetJHOccupation(m_pCurrentOccupation);
}

void CIEJobHistory::LoadJobInfo(CIEXMLParser* parser, const TIEJobHistoryTable& table) const
{
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry))
      continue;
    const CRecord record(*parser, entry);
    const Text name = record.Get(L"Name"), product = record.Get(L"Product"), version = record.Get(L"Version"),
               author = record.Get(L"Author");
    const CIECommonJobHistoryRecord* current = m_pCurrentCommon;
    // A table that repeats the current job information makes no new record, so the raw records on
    // both sides of it share one.
    if (current && current->GetJobName() == name && current->GetApplicationName() == product &&
        current->GetVersionName() == version && current->GetSurveyorName() == author)
      continue;
    // The new record starts with temperature, pressure and instrument height at 0; they are not
    // carried over from the previous one and stay so until an InstrumentParams table sets them.
    auto* common = new CIECommonJobHistoryRecord;
    common->SetJobName(name);
    common->SetApplicationName(product);
    common->SetVersionName(version);
    common->SetSurveyorName(author);
    m_CommonRecords.Add(common);
    m_pCurrentCommon = common;
  }
}

void CIEJobHistory::LoadJobUnits(CIEXMLParser* parser, const TIEJobHistoryTable& table) const
{
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry))
      continue;
    const CRecord record(*parser, entry);
    CIEJobHistoryUnits read;
    read.SetDistanceUnits(DistanceUnitsFromStringToEnum(record.Get(L"Distance")));
    read.SetAngleUnits(AngleUnitsFromStringToEnum(record.Get(L"Angles")));
    read.SetPressureUnits(PressureUnitsFromStringToEnum(record.Get(L"Pressure")));
    read.SetTemperatureUnits(TemperatureUnitsFromStringToEnum(record.Get(L"Temperature")));
    // Units are compared after conversion. With meters current, an unknown distance text also
    // converts to meters and, if the other three agree, adds no record.
    const CIEJobHistoryUnits* current = m_pCurrentUnits;
    if (current && current->GetDistanceUnits() == read.GetDistanceUnits() &&
        current->GetAngleUnits() == read.GetAngleUnits() &&
        current->GetPressureUnits() == read.GetPressureUnits() &&
        current->GetTemperatureUnits() == read.GetTemperatureUnits())
      continue;
    m_pCurrentUnits = new CIEJobHistoryUnits(read);
    m_UnitsRecords.Add(m_pCurrentUnits);
  }
}

void CIEJobHistory::LoadInstrumentParams(CIEXMLParser* parser, const TIEJobHistoryTable& table) const
{
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry))
      continue;
    if (!m_pCurrentCommon) {
      m_pCurrentCommon = new CIECommonJobHistoryRecord;
      m_CommonRecords.Add(m_pCurrentCommon);
    }
    const CRecord record(*parser, entry);
    // Written into the current record itself, so raw records that already share it show the new
    // values as well.
    m_pCurrentCommon->SetTemperature(record.Number(L"T"));
    m_pCurrentCommon->SetPressure(record.Number(L"P"));
    m_pCurrentCommon->SetInstrHeight(record.Number(L"InstrHeight"));
  }
}

void CIEJobHistory::LoadBackSightInfo(CIEXMLParser* parser, const TIEJobHistoryTable& table) const
{
  // Every table makes a record, even when it repeats the last one or has no usable entry; the
  // angles are then 0. Unlike job information and units, nothing is compared.
  auto* backsight = new CIEBackSightJobHistoryRecord;
  m_pCurrentBackSight = backsight;
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry))
      continue;
    const CRecord record(*parser, entry);
    if (Named(entry, L"Station")) {
      backsight->SetBSStation(record.Station());
    } else if (Named(entry, L"Params")) {
      backsight->SetBSAngleCalc(record.Angle(L"BSAngleCalc"));
      backsight->SetBSAngleMeas(record.Angle(L"BSAngleMeas"));
    }
  }
  m_BackSightRecords.Add(backsight);
}

void CIEJobHistory::LoadOccupationInfo(CIEXMLParser* parser, const TIEJobHistoryTable& table) const
{
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry) || !Named(entry, L"Station"))
      continue;
    // Each Station entry adds a record and the last one stays current. LoadResection also uses
    // this operation, on a point table.
    m_pCurrentOccupation = new CIEStation(CRecord(*parser, entry).Station());
    m_OccupationRecords.Add(m_pCurrentOccupation);
  }
}

// ---- raw records ----

EIEResult CIEJobHistory::LoadResection(CIEXMLParser* parser, const TIEJobHistoryTable& table,
                                       int pointTableIndex) const
{
  // Tested before anything is made, so a refused table leaves no record behind.
  if (pointTableIndex < 0 || pointTableIndex >= m_Tables.GetSize())
    return IER_INCORRECT_FORMAT;
  auto station = std::make_unique<CIETSRawStn>(eJHResectionStation);
  // IIETimeInterface is a base of the job-history part and of IIERawDataInterface alike; the cast
  // names the job-history one.
  static_cast<CIEJobHistoryInterface*>(station.get())->SetTime(GetLocalTimeFromString(table.m_sDate));
  auto* additional = new CIEAdditionalResectionData;
  // The Station of the latest point table becomes the current occupation. This must come before
  // ShareCurrentRecords below, so that the resection record gets this station; later raw records
  // get it too, until the occupation changes again.
  LoadOccupationInfo(parser, m_Tables[pointTableIndex]);
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry))
      continue;
    const CRecord record(*parser, entry);
    if (Named(entry, L"Elem")) {
      auto* shot = new CIETSRawResShot;
      shot->SetName(record.Get(L"Name"));
      shot->SetCoords(new CIEPosition3D(record.Number(L"X"), record.Number(L"Y"), record.Number(L"Z")));
      CIETSRawData observation(CIETSRawData::e_HVS);
      observation.SetTSRawData(CIETSRawData::RAW_VALUE_0, record.Angle(L"HA"));
      observation.SetTSRawData(CIETSRawData::RAW_VALUE_1, record.Angle(L"VA"));
      observation.SetTSRawData(CIETSRawData::RAW_VALUE_2, record.Number(L"SD"));
      shot->SetTSRawData(&observation);
      // The residuals use the same slots as the observation, so the two correspond by index: HA
      // and RHA in 0, VA and RVA in 1, SD and RSD in 2. The angles are converted from packed
      // degrees, the distances are plain numbers.
      auto* residuals = new CIETSRawData(CIETSRawData::e_HVS);
      residuals->SetTSRawData(CIETSRawData::RAW_VALUE_0, record.Angle(L"RHA"));
      residuals->SetTSRawData(CIETSRawData::RAW_VALUE_1, record.Angle(L"RVA"));
      residuals->SetTSRawData(CIETSRawData::RAW_VALUE_2, record.Number(L"RSD"));
      shot->SetTSRawDataResidials(residuals);
      shot->SetTargetHeight(record.Number(L"RodHt"));
      // The text marks each used part by its letters and each unused one by dashes: "H-SD" gives 5
      // and "HV--" gives 4. A text not in the list counts as USED_NONE.
      shot->SetUsedData(static_cast<CIETSRawResShot::EUsedData>(ValueOf(record.Get(L"Use"),
                                                                        {{L"HVSD", 0},
                                                                         {L"H---", 1},
                                                                         {L"-V--", 2},
                                                                         {L"--SD", 3},
                                                                         {L"HV--", 4},
                                                                         {L"H-SD", 5},
                                                                         {L"-VSD", 6},
                                                                         {L"----", 7}},
                                                                        CIETSRawResShot::USED_NONE)));
      // Each Elem entry gets a resection of its own holding one shot; shots are not grouped.
      auto* resection = new CIETSRawResection;
      resection->AddTSResShot(shot);
      station->AddTSRawResection(resection);
    } else if (Named(entry, L"Params")) {
      // GG counts only when Scale is "Yes"; with any other text the factor is 1.0, whatever number
      // GG holds.
      additional->Scale = record.Get(L"Scale") == L"Yes" ? record.Number(L"GG") : 1.0;
      additional->Sigma =
          CIEPosition3D(record.Number(L"SigN"), record.Number(L"SigE"), record.Number(L"SigU"));
      additional->SigBS = record.Angle(L"SigBS");
      additional->DimType = ValueOf(record.Get(L"DimType"), {{L"1D", 0}, {L"2D", 1}, {L"3D", 2}}, 3);
      additional->BSAngle = record.Angle(L"BSAngle");
    }
  }
  // Set even when the table had no Params entry; the data then keeps the values it was constructed
  // with.
  station->SetAdditionalResectionData(additional);
  ShareCurrentRecords(station.get());
  m_Elements.Add(station.release());
  return IER_OK;
}

void CIEJobHistory::LoadStakeout(CIEXMLParser* parser, const TIEJobHistoryTable& table) const
{
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry) || !Named(entry, L"StakeType"))
      continue;
    // The type text only selects the kind. LoadStakeoutData then goes through the whole table
    // again from its first entry, so the points may stand before or after StakeType. Other types
    // are passed over.
    if (entry.m_sText == L"Point")
      LoadStakeoutData(parser, table, eJHStakeoutPoint);
    else if (entry.m_sText == L"Line")
      LoadStakeoutData(parser, table, eJHStakeoutLine);
  }
}

void CIEJobHistory::LoadStakeoutData(CIEXMLParser* parser, const TIEJobHistoryTable& table,
                                     EIEJobHistoryDataType kind) const
{
  auto stakeout = std::make_unique<CIETSRawStakeout>(kind);
  static_cast<CIEJobHistoryInterface*>(stakeout.get())->SetTime(GetLocalTimeFromString(table.m_sDate));
  bool marked = false;
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    // Tested before the text check, since the marker is a bare tag. Pt entries ahead of it are
    // ignored.
    if (entry.m_sName.Find(L"StakePts") >= 0)
      marked = true;
    if (!HasText(entry))
      continue;
    const CRecord record(*parser, entry);
    if (marked && Named(entry, L"Pt")) {
      // The text of PtAddInfo chooses the station slot: "Stk" gives 1. A point with another text
      // is skipped.
      const int slot = ValueOf(record.Get(L"PtAddInfo"), {{L"Design", 0}, {L"Stk", 1}, {L"End", 2}}, -1);
      if (slot >= 0)
        stakeout->SetStation(static_cast<CIETSRawStakeout::EStationType>(slot), record.Station());
    } else if (Named(entry, L"Ptl")) {
      stakeout->SetStation(CIETSRawStakeout::STATION_LINE, record.Station(false));
    } else if (Named(entry, L"Params")) {
      std::unique_ptr<CIETSRawData> observation(LoadTSRawRecord(parser, entry));
      stakeout->SetTSRawData(observation.get());
      stakeout->SetTargetHeight(record.Number(L"RodHt"));
    }
  }
  // Without a StakePts tag the record is dropped, and the unique_ptr frees it with whatever was
  // read into it.
  if (!marked)
    return;
  ShareCurrentRecords(stakeout.get());
  m_Elements.Add(stakeout.release());
}

EIEResult CIEJobHistory::LoadTSSurvey(CIEXMLParser* parser, const TIEJobHistoryTable& table,
                                      int pointTableIndex) const
{
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (!HasText(entry) || !Named(entry, L"Type"))
      continue;
    const int measType = ConvertMeasType(entry.m_sText);
    if (measType == CIETSRawFS::MEAS_UNKNOWN)
      continue;
    // Tested only once a known type is found, so a table with nothing but unknown types gives
    // IER_OK even when no point table came before it.
    if (pointTableIndex < 0 || pointTableIndex >= m_Tables.GetSize())
      return IER_INCORRECT_FORMAT;
    LoadSurveyPoint(parser, table, m_Tables[pointTableIndex], measType);
  }
  return IER_OK;
}

void CIEJobHistory::LoadSurveyPoint(CIEXMLParser* parser, const TIEJobHistoryTable& rawTable,
                                    const TIEJobHistoryTable& pointTable, int measType) const
{
  // One survey record is put together from two tables: the point table gives name, coordinates and
  // codes, the raw table gives the time, the observation and the target height.
  auto point = std::make_unique<CIETSRawFS>(static_cast<CIETSRawFS::EMeasType>(measType), eJHSurveyedPoint);
  static_cast<CIEJobHistoryInterface*>(point.get())->SetTime(GetLocalTimeFromString(rawTable.m_sDate));
  for (const TIEJobHistoryXMLTag& entry : pointTable.m_Entries) {
    if (HasText(entry) && Named(entry, L"Station")) {
      const CRecord record(*parser, entry);
      point->SetName(record.Get(L"Name"));
      CIETSRawData coordinates(CIETSRawData::e_NEU);
      coordinates.SetTSRawData(CIETSRawData::RAW_VALUE_0, record.Number(L"X"));
      coordinates.SetTSRawData(CIETSRawData::RAW_VALUE_1, record.Number(L"Y"));
      coordinates.SetTSRawData(CIETSRawData::RAW_VALUE_2, record.Number(L"Z"));
      point->SetTSRawData(&coordinates);
    } else if (Named(entry, L"Codes")) {
      // Needs no text on the Codes entry. LoadCodes goes through the point table from its start,
      // not from this entry.
      LoadCodes(parser, pointTable, point.get());
    }
  }
  for (const TIEJobHistoryXMLTag& entry : rawTable.m_Entries) {
    if (!HasText(entry) || !Named(entry, L"Data"))
      continue;
    // LoadTSRawRecord leaves the observation to its caller, so the unique_ptr frees it at the end
    // of each pass.
    std::unique_ptr<CIETSRawData> observation(LoadTSRawRecord(parser, entry));
    point->SetTSRawData(observation.get());
    point->SetTargetHeight(CRecord(*parser, entry).Number(L"RodHt"));
  }
  ShareCurrentRecords(point.get());
  m_Elements.Add(point.release());
}

CIETSRawData* CIEJobHistory::LoadTSRawRecord(CIEXMLParser* parser, const TIEJobHistoryXMLTag& entry) const
{
  const CRecord record(*parser, entry);
  int shot = ConvertShotType(record.Get(L"Shot"));
  if (shot < 0)
    shot = CIETSRawData::e_HVS;
  auto* data = new CIETSRawData(static_cast<CIETSRawData::EIERawDataContents>(shot));
  // Which of X, Y, Z are angles, and whether Z is read, by contents kind.
  const bool xAngle = shot != CIETSRawData::e_Offset && shot != CIETSRawData::e_NEU;
  const bool yAngle =
      shot == CIETSRawData::e_HVS || shot == CIETSRawData::e_HV || shot == CIETSRawData::e_BRGAZ;
  const bool zRead = shot != CIETSRawData::e_HV && shot != CIETSRawData::e_BRGAZ;
  // The contents kind decides how the same three keys are read. For e_HVD, X is an angle and Y and
  // Z are numbers; for e_HV, X and Y are angles and Z is not read; for e_NEU all three are
  // numbers.
  data->SetTSRawData(CIETSRawData::RAW_VALUE_0, xAngle ? record.Angle(L"X") : record.Number(L"X"));
  data->SetTSRawData(CIETSRawData::RAW_VALUE_1, yAngle ? record.Angle(L"Y") : record.Number(L"Y"));
  if (zRead)
    data->SetTSRawData(CIETSRawData::RAW_VALUE_2, record.Number(L"Z"));
  return data;
}

void CIEJobHistory::LoadCodes(CIEXMLParser* parser, const TIEJobHistoryTable& table,
                              CIECodesDataInterface* codes) const
{
  if (!codes)
    return;
  // Params follows both Code and Attrib, so these marks tell which of the two the next Params text
  // belongs to; each is cleared once used. The entries Code, Params, Attrib, Params, Attrib,
  // Params give one code with two attributes.
  bool codeMark = false, attributeMark = false;
  CIECodeDescription* description = nullptr;
  CIECodeValues* values = nullptr;
  for (const TIEJobHistoryXMLTag& entry : table.m_Entries) {
    if (Named(entry, L"Code")) {
      codeMark = true;
      // Made at the first code when the caller gave no dictionary. The flag must be set with it,
      // as the destructor frees the dictionary only then.
      if (!m_pDictionary) {
        m_pDictionary = new CIEDataDictionary;
        m_bOwnsDictionary = true;
      }
    } else if (Named(entry, L"Params") && HasText(entry) && codeMark) {
      codeMark = false;
      const CRecord record(*parser, entry);
      const Text name = record.Get(L"Name");
      description = m_pDictionary->FindCodeDiscription(name);
      // Codes of the same name share one description. A new name is added to the dictionary in
      // use, so one supplied by the caller grows as well.
      if (!description) {
        description = new CIECodeDescription(name);
        m_pDictionary->AddCodeDescription(description);
      }
      values = new CIECodeValues(description);
      codes->AddCode(values);
      if (const Text text = record.Get(L"String"); !text.IsEmpty())
        values->AddCodeString(text);
      if (const Text control = record.Get(L"Ctrl1"); !control.IsEmpty())
        values->SetControlCode(CIECodeValues::CONTROL_CODE_1, control);
      if (const Text control = record.Get(L"Ctrl2"); !control.IsEmpty())
        values->SetControlCode(CIECodeValues::CONTROL_CODE_2, control);
    } else if (Named(entry, L"Attrib") && values) {
      // Attributes belong to the latest code. The test of `values` passes over an Attrib that
      // comes before any code, and `description` is set whenever `values` is.
      attributeMark = true;
    } else if (Named(entry, L"Params") && HasText(entry) && attributeMark) {
      attributeMark = false;
      const CRecord record(*parser, entry);
      const Text name = record.Get(L"Name");
      // The description takes an attribute name the first time it appears; the value is added for
      // every occurrence.
      if (!description->FindAttrDescription(name))
        description->AddAttrDescription(new CIEAttrDescription(name));
      values->AddAttr(record.Get(L"Value"));
    }
  }
}
