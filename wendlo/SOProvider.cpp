/*
 * Runs one import: a worker thread reads a file into interchange data, then carries it over, kind
 * by kind, into a project file or road. Start launches Run, which reads through the loader, hands
 * the filled data to Convert and reports the end. Convert calls a step for each wanted kind and
 * folds the results into one. The caller's thread and the worker share the cancel flag, the stage
 * number and, under its own lock, the pointer to the data being read. Layers come before points
 * and lines, which look their layers up by name. Messages leave through one callback.
 */
#include "wendlo/SOProvider.h"

#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IERawData.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IESurface.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/Heap.h"
#include "morvath/StdTransform.h"
#include "platform/gui/WinUser.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "wendlo/IEJobRecords.h"
#include "wendlo/IEParsersLoader.h"

#include <cmath>
#include <cwchar>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Points of the conversion: grid position, named, not drawn in their own colour.
constexpr std::uint32_t kPointFlags = 0x40009;
// The same with the point's own colour.
constexpr std::uint32_t kPointFlagsOwnColour = 0x40109;
// Polyline styles: in the layer's colour, or in the object's own.
constexpr std::uint16_t kStyleLayerColour = 4;
constexpr std::uint16_t kStyleOwnColour = 36;
constexpr std::uint8_t kDefaultLayerColour = 6;
// Marks a missing layer: the file's lookup and its layer creation are both tested against it, and
// ConvertSurfaces passes it as the layer of a TIN.
constexpr std::uint16_t kNoLayer = 0xFFFF;
constexpr std::uint16_t kNoPolyline = 0xFFFF;
// Elements between two looks at the cancel request, by step.
constexpr int kPointsPerCheck = 100;
constexpr int kLayersPerCheck = 50;

// The figure is the unreserved address space left to this process, not the free memory of the
// machine. Both constructors install it as the memory probe that ConvertPoints compares with its
// minimum.
std::uint64_t SystemAvailableVirtualMemory()
{
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status.dwAvailVirtual;
}

const IIEDrawProperties* LayerProperties(const CIELayer* layer, IIEDrawProperties::EIEDrawType type)
{
  return layer ? layer->GetDrawProperties(type) : nullptr;
}

// With null properties the answer is false and `colour` keeps its value, so callers put their
// default in first. ConvertLayers relies on this: 0xFFFFFF, then the line colour, then the point
// colour, each replacing the one before if it is there.
bool ColourOf(const IIEDrawProperties* properties, DWORD& colour)
{
  return properties && properties->GetColor(colour);
}

// The 16 rows of a layer's point symbol, from the point properties' mark style: each entry sets
// rows `from` to `to` of its style.
void SymbolRows(int markStyle, std::uint16_t rows[16])
{
  // The order of entries matters where two cover the same row, because the later one wins. Style 9
  // first sets rows 4 to 12 to 0x0100 and then row 8 to 0x1FF0; swapped, its row 8 would end as
  // 0x0100.
  static const struct {
    int mark, from, to;
    std::uint16_t value;
  } kRows[] = {
      {0, 7, 9, 0x0380},   {3, 6, 6, 0x0380},   {3, 7, 9, 0x07C0},   {3, 10, 10, 0x0380}, {5, 4, 4, 0x1010},
      {5, 5, 5, 0x0820},   {5, 6, 6, 0x0440},   {5, 7, 7, 0x0280},   {5, 8, 8, 0x0100},   {5, 9, 9, 0x0280},
      {5, 10, 10, 0x0440}, {5, 11, 11, 0x0820}, {5, 12, 12, 0x1010}, {6, 2, 2, 0x0100},   {6, 3, 4, 0x0280},
      {6, 5, 5, 0x0440},   {6, 6, 6, 0xFC7E},   {6, 7, 7, 0x4004},   {6, 8, 8, 0x2008},   {6, 9, 10, 0x1010},
      {6, 11, 11, 0x2108}, {6, 12, 12, 0x26C8}, {6, 13, 13, 0x5834}, {6, 14, 14, 0x600C}, {7, 3, 3, 0x07C0},
      {7, 4, 4, 0x0820},   {7, 5, 5, 0x1010},   {7, 6, 10, 0x2008},  {7, 11, 11, 0x1010}, {7, 12, 12, 0x0820},
      {7, 13, 13, 0x07C0}, {8, 3, 3, 0x0100},   {8, 4, 5, 0x0280},   {8, 6, 7, 0x0440},   {8, 8, 9, 0x0820},
      {8, 10, 11, 0x1010}, {8, 12, 12, 0x3FF8}, {9, 4, 12, 0x0100},  {9, 8, 8, 0x1FF0},
  };
  // Rows that no entry names must come out empty, and `rows` arrives uninitialised from
  // ConvertLayers. A style without entries, such as 1 or the -1 passed for a layer with no mark
  // style, therefore gives 16 zero rows.
  for (int i = 0; i < 16; ++i)
    rows[i] = 0;
  for (const auto& r : kRows)
    if (r.mark == markStyle)
      for (int row = r.from; row <= r.to; ++row)
        rows[row] = r.value;
}

// Counts up to the first null object, so every index below the result had an object when it was
// counted. ConvertPoints and ConvertLines depend on that and use GetObjectAt(i) without a null
// test.
int ObjectCount(CIEDataset& dataset)
{
  int count = 0;
  while (dataset.GetObjectAt(count))
    ++count;
  return count;
}

geo_nee GridOf(const CIEPosition3D& position)
{
  return geo_nee{position.x, position.y, position.z};
}

} // namespace

// The pointers are stored as given and used on the worker thread, so what they point to must live
// until that thread is joined; the destructor deletes none of them. The callback may be null, but
// Run uses the options, the definitions and the loader without testing them.
CSOProvider::CSOProvider(CQJ3File* file, TIEJobOptions* options, TIECommonDefinitions* definitions,
                         CIEParsersLoader* loader, ImportCallback* callback)
    : m_pFile(file), m_pOptions(options), m_pDefinitions(definitions), m_pLoader(loader), m_pCallback(callback),
      m_memory(&SystemAvailableVirtualMemory)
{
}

// With a road as the target no project file is set here. The layer, point, line, surface and
// localization steps test for the file and answer IER_NO_TARGET without it.
CSOProvider::CSOProvider(CGeoRoad* road, TIEJobOptions* options, TIECommonDefinitions* definitions,
                         CIEParsersLoader* loader, ImportCallback* callback)
    : m_pRoad(road), m_pOptions(options), m_pDefinitions(definitions), m_pLoader(loader), m_pCallback(callback),
      m_memory(&SystemAvailableVirtualMemory)
{
}

// A std::thread destroyed while still joinable ends the whole program, so the worker is joined
// even when its work is over. If it is still running it is told to stop first, which keeps the
// wait short. This must not happen inside a callback made by the worker, since a thread cannot
// join itself.
CSOProvider::~CSOProvider()
{
  if (m_worker.joinable()) {
    if (m_running.load()) {
      m_cancel = true;
      RequestReadStop();
    }
    m_worker.join();
  }
}

void CSOProvider::RequestReadStop()
{
  // Only this provider's own data is told to stop: another import reading at the same time goes on.
  std::lock_guard<std::mutex> lock(m_dataLock);
  if (m_pData)
    m_pData->RequestStop();
}

// The callback runs synchronously on whichever thread reports: the worker during the import, the
// caller's thread for messages from Start, Cancel and Terminate. Cancel reports while holding
// `m_endLock`, so a callback must not call Cancel again from within that message.
void CSOProvider::Report(std::uint32_t flags, std::uint32_t code, const CString& text, std::int32_t low,
                         std::int32_t high, std::int32_t position)
{
  if (!m_pCallback)
    return;
  ImportMessage message;
  message.flags = flags;
  message.code = code;
  message.text = text;
  message.rangeLow = low;
  message.rangeHigh = high;
  message.position = position;
  m_pCallback->Invoke(message);
}

void CSOProvider::Progress(std::int32_t position)
{
  Report(importmsg_Position, 0, CString(), 0, 0, position);
}

// A worker that has finished stays joinable until something joins it, so a second Start answers
// false even after the import has ended.
bool CSOProvider::Start()
{
  if (m_worker.joinable())
    return false;
  // Set before the thread exists. Set afterwards, it could overwrite the false that a very short
  // Run had already stored, and the provider would look busy for good.
  m_running = true;
  try {
    m_worker = std::thread([this] { Run(); });
  } catch (const std::system_error& e) {
    m_running = false;
    // The thread constructor also throws `resource_unavailable_try_again` when the system cannot
    // give it another thread; that is reported as lack of memory too, and any other cause as a
    // general import error.
    const bool noMemory = e.code() == std::errc::not_enough_memory || e.code() == std::errc::resource_unavailable_try_again;
    Report(importmsg_NotStarted, noMemory ? importcode_OutOfMemory : importcode_ImportError);
    return false;
  }
  return true;
}

void CSOProvider::Cancel()
{
  // Not reported under the lock, the worker could end between the look at the stage and the
  // report, and "cleaning up" would reach the caller after the import's Completed or Failed.
  std::lock_guard<std::mutex> hold(m_endLock);
  // The numbers fall as the work goes on: 2 while reading, 1 while converting, and 0 once Run has
  // settled its outcome. Only a cancel at stage 1 announces the clean-up; at stage 2 the parser
  // has to be stopped as well, because it does not look at `m_cancel` itself but at its data's
  // stop request.
  const int stage = m_stage.load();
  if (stage == 1) {
    m_cancel = true;
    Report(importmsg_Status, importcode_CleaningUp);
  } else if (stage == 2) {
    // The read stops at the parser's next look at its data's stop request; the conversion does
    // not start.
    m_cancel = true;
    RequestReadStop();
  }
}

// Unlike Cancel this blocks until the worker has ended. The worker's own closing messages
// therefore come first and importmsg_Stopped last, and that message is sent even when the import
// had already finished by itself.
void CSOProvider::Terminate()
{
  if (!m_worker.joinable())
    return;
  // The flag has to be set before the stop request. If the data does not exist yet, the request
  // finds a null pointer and does nothing, but Run looks at the flag right after publishing the
  // pointer, under the same lock. In the reverse order a stop could slip between the two and the
  // file would be read to its end.
  m_cancel = true;
  RequestReadStop();
  m_worker.join();
  m_running = false;
  Report(importmsg_Stopped, 0);
}

bool CSOProvider::Wants(int dataType) const
{
  return m_pDefinitions->m_Settings.HasDataType(static_cast<EIEDataType>(dataType));
}

// The body of the worker thread. A job kind other than 1, 3 or 5 returns at once without any
// message, so a caller waiting for Completed or Failed gets neither.
void CSOProvider::Run()
{
  // Clears `m_running` on the early return as well. The normal path clears it by hand before the
  // final report, and the second clearing then changes nothing.
  struct RunningMark {
    std::atomic<bool>& running;
    ~RunningMark() { running = false; }
  } mark{m_running};
  const int kind = m_pOptions->m_nJobKind;
  if (kind != 1 && kind != 3 && kind != 5)
    return;

  MessageBeep(MB_OK);
  Report(importmsg_StatusAndRange, importcode_Importing, CString(), 0, 100, 5);

  // The stage is set before the data is created, so a cancel in between is already accepted; the
  // look at the flag below then passes it on to the new data.
  m_stage = 2;
  auto data = std::make_unique<CIEData>(m_pDefinitions->m_Settings);
  TIEJobInfo info = data->GetCopyOfJobInfo();
  // An explicit unit from the definitions always wins. Without one, metres are assumed, except
  // that a DXF import takes the project's display unit if it is 1, 2 or 3. A display unit of 2
  // thus becomes unit 2 for a DXF file, while the same setting leaves another format in metres.
  int unit = m_pDefinitions->m_nDistUnits;
  if (unit == DIST_NOT_SET) {
    unit = DIST_METERS;
    if (m_pDefinitions->m_eImportType == IMPORT_DXF) {
      const CQuantityUnits* units = CQuantityUnits::Instance();
      const int display = units ? static_cast<int>(units->HorizontalDistance()) : 0;
      if (display >= 1 && display <= 3)
        unit = display;
    }
  }
  // `info` is a copy, so the units take effect only through SetJobInfo, and that has to happen
  // before the parser runs on the data.
  info.SetDistUnits(static_cast<EDIST_UNITS>(unit));
  info.SetAngleUnits(ANGLE_RADIANS);
  data->SetJobInfo(info);
  {
    std::lock_guard<std::mutex> lock(m_dataLock);
    m_pData = data.get();
    // A stop asked for before the data existed.
    if (m_cancel.load())
      data->RequestStop();
  }

  const CIEParsersLoader::Text path = m_pDefinitions->m_strFilePath;
  const EImportType type = m_pDefinitions->m_eImportType;
  if (Wants(IE_DATA_CROSS_SECTIONS)) {
    Report(importmsg_Status, importcode_CheckingLayers);
    m_pLoader->ChooseXSectionLayer(data.get(), path, type);
  }
  Report(importmsg_Status, importcode_ReadingFile);
  m_readResult = m_pLoader->ImportInTheSameThread(data.get(), path, type);

  // The cancel flag is looked at before the read's result, because a read that was stopped may
  // still come back with a result that looks usable. In the last branch whatever lies below IER_OK
  // replaces the read's result, so a partly successful conversion is not reported as a full one.
  EIEResult overall = m_readResult;
  if (m_cancel.load()) {
    // Stopped while reading: what was read is not converted.
    overall = IER_STOPPED;
    Report(importmsg_Text, importcode_ImportError);
  } else if (m_readResult == IER_NO_DATA) {
    Report(importmsg_Text, importcode_ImportError);
  } else if (m_readResult == IER_NO_OBJECTS) {
    Report(importmsg_Text, Wants(IE_DATA_ROADS) ? importcode_NoAlignments : importcode_NoObjects);
  } else if (m_readResult == IER_FILE_OPEN_FAILED) {
    Report(importmsg_Text, importcode_FileOpenFailed);
  } else if (m_readResult <= 0) {
    Report(importmsg_Text, importcode_ImportError);
  } else {
    const EIEResult converted = Convert(*data);
    if (converted < IER_OK)
      overall = converted;
  }
  // What the reader refused is told whether or not anything was left to convert.
  if (!m_cancel.load()) {
    const CIEData::TRefusals& refused = data->GetRefusals();
    if (refused.Any())
      Report(importmsg_Text | importmsg_Refused, 0,
             RefusalLine(refused.points, refused.faces, refused.endedEarly));
  }

  {
    // The pointer is cleared under the lock before the data is freed. A stop request from another
    // thread then either finishes on living data or finds null; freeing first would let it reach a
    // deleted object.
    std::lock_guard<std::mutex> lock(m_dataLock);
    m_pData = nullptr;
  }
  data.reset();
  MessageBeep(MB_OK);
  // The cancel clean-up: a cancel that reported its clean-up has set the flag by the time the
  // work is left; a later one finds the stage at 0 and does nothing. A cancelled import ends as
  // stopped, even when the step it came in went to its end: the steps after it were left out.
  bool cancelled = false;
  {
    std::lock_guard<std::mutex> hold(m_endLock);
    cancelled = m_cancel.load();
    m_stage = 0;
  }
  if (cancelled)
    overall = IER_STOPPED;
  // FinalMessageCode only picks the wording. Whether the import counts as Completed is decided
  // separately below, and only by IER_OK: a partial result ends as Failed, and a cancelled import
  // sends Cancelled and then Failed.
  const std::uint32_t finalCode = FinalMessageCode(overall);
  Report(importmsg_Status, finalCode,
         finalCode == importcode_FinishedWithErrors ? CString(L"Export Finished With Errors !") : CString());
  if (cancelled)
    Report(importmsg_Cancelled, importcode_Cancelled);
  // The work is over once the end is reported: whoever waits for it then need not stop it.
  m_running = false;
  Report(overall == IER_OK ? importmsg_Completed : importmsg_Failed, finalCode);
  MessageBeep(MB_OK);
}

// Folds the steps' results into one. IER_NO_OBJECTS is the neutral start and is itself negative,
// so it must be tested before the general error case. An error sticks, and so does the first
// partial result: OK, 4, OK, IER_NO_OBJECTS in turn give OK, 4, 4, 4. A step's 0 does not change a
// positive result, but it replaces IER_NO_OBJECTS and then stays.
EIEResult CSOProvider::CombineResults(EIEResult overall, EIEResult step)
{
  if (overall == IER_NO_OBJECTS)
    return step;
  if (overall < 0)
    return overall;
  if (overall > 0) {
    if (step > 0)
      return overall == IER_OK ? step : overall;
    if (step < 0 && step != IER_NO_OBJECTS)
      return step;
  }
  return overall;
}

// Results without a case of their own, 0 and partial results such as the 4 of ConvertLines among
// them, are told as finished with errors.
std::uint32_t CSOProvider::FinalMessageCode(EIEResult result)
{
  switch (static_cast<int>(result)) {
  case 17:
    return importcode_Completed;
  case -17:
    return importcode_IncompleteData;
  case -16:
    return importcode_LoadCivilFailed;
  case -15:
    return importcode_OutOfMemory;
  case -14:
    return importcode_OperationCanceled;
  case -13:
    return importcode_JobHistoryOpenFailed;
  case -12:
  case -1:
    return importcode_NoObjectsImportedExported;
  case -11:
  case -8:
    return importcode_InvalidFormat;
  case -10:
    return importcode_FileOpenFailed;
  case -7:
    return importcode_InvalidDisplaySystem;
  case -6:
    return importcode_SelectProjection;
  case -5:
    return importcode_GeoidRequired;
  case -4:
    return importcode_NoLocalizations;
  case -3:
    return importcode_NoCodes;
  case -2:
    return importcode_OvoidClothoid;
  default:
    return importcode_FinishedWithErrors;
  }
}

// Verb and nouns follow the numbers separately: 1 point and 0 faces give "1 point of the file was
// refused", 1 point and 2 faces give "1 point and 2 faces of the file were refused". With no
// counts and no early end the line is empty.
CString CSOProvider::RefusalLine(int points, int faces, bool endedEarly)
{
  CString line;
  if (points > 0 || faces > 0) {
    CString counts;
    if (points > 0)
      counts.Format(points == 1 ? L"%d point" : L"%d points", points);
    if (faces > 0) {
      CString part;
      part.Format(faces == 1 ? L"%d face" : L"%d faces", faces);
      if (!counts.IsEmpty())
        counts += L" and ";
      counts += part;
    }
    line.Format(L"%s of the file %s refused and left out (see the import log).", static_cast<LPCWSTR>(counts),
                points + faces == 1 ? L"was" : L"were");
  }
  if (endedEarly) {
    if (!line.IsEmpty())
      line += L" ";
    line += L"The file ends early: only what was read whole was imported.";
  }
  return line;
}

// The nouns bring their own spaces, since the formats have none around them: 3 with " points "
// reads "3 points imported." `result` is also an output: with nothing counted and `showNothing`
// set, IER_OK is turned into IER_NO_OBJECTS, so callers must return it after this call. A result
// of 0 prints nothing.
void CSOProvider::Summary(int count, const wchar_t* singular, const wchar_t* plural, EIEResult& result,
                          bool showNothing)
{
  const wchar_t* noun = count == 1 ? singular : plural;
  CString line;
  if (count >= 1 && result > 0) {
    line.Format(L"%d%simported.", count, noun);
  } else if (count == 0 && (result > 0 || result == IER_NO_OBJECTS) && showNothing) {
    line.Format(L"No%simported.", noun);
    if (result == IER_OK)
      result = IER_NO_OBJECTS;
  } else if (result < 0 && result != IER_NO_OBJECTS) {
    Report(importmsg_ErrorLine, 0);
    line.Format(L"Import%s: Error !", noun);
  } else {
    return;
  }
  Report(importmsg_Text, 0, line);
}

// PeekMessageW without a window takes only the messages of the calling thread, here the worker
// that converts. Dispatching them runs window procedures in the middle of a step, so the steps
// call this between two elements and not inside one.
bool CSOProvider::PumpAndCheckCancel()
{
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return m_cancel.load();
}

// `colorIndex` counts only when the layer has to be made; an existing layer keeps its colour.
// Layers made here get neither the state nor the symbol that ConvertLayers sets, and the answer is
// `kNoLayer` when creation fails.
std::uint16_t CSOProvider::LayerByName(const CString& name, std::uint8_t colorIndex)
{
  std::uint16_t layer = m_pFile->NamedLayerIndex(name);
  if (layer == kNoLayer)
    layer = m_pFile->CreateNewLayer(name, colorIndex, nullptr, nullptr);
  return layer;
}

EIEResult CSOProvider::Convert(CIEData& data)
{
  m_stage = 1;
  Report(importmsg_Status, importcode_Importing);
  CIEDataset* dataset = data.GetDatasetAt(0);
  // Starting from IER_NO_OBJECTS lets the first step's result come through unchanged. `goOn`
  // accepts that value although it is negative, so a kind that is absent from the file does not
  // keep the later kinds from being converted; a real error, a 0 or a cancel does.
  EIEResult overall = IER_NO_OBJECTS;
  auto goOn = [&] { return (overall > 0 || overall == IER_NO_OBJECTS) && !m_cancel.load(); };

  if (Wants(IE_DATA_LAYERS) || Wants(IE_DATA_POINTS) || Wants(IE_DATA_SUITE_POINTS) || Wants(IE_DATA_4) ||
      Wants(IE_DATA_LINES))
    overall = CombineResults(overall, ConvertLayers(data));

  // Alignment and road imports take points along only if the dataset reports elements. Without
  // this condition a file of pure alignments would be told "No points imported." for something
  // nobody asked for.
  const bool holdsPoints =
      dataset && dataset->GetNumberOfElements(IE_ALL_OBJECTS, IIEStateInterface::STATE_1, true, false) > 0;
  if (goOn() && dataset &&
      (Wants(IE_DATA_POINTS) || Wants(IE_DATA_SUITE_POINTS) ||
       (holdsPoints && (Wants(IE_DATA_HORIZONTAL_ALIGNMENTS) || Wants(IE_DATA_VERTICAL_ALIGNMENTS) ||
                        Wants(IE_DATA_ROADS)))))
    overall = CombineResults(overall, ConvertPoints(*dataset));

  if (goOn() && (Wants(IE_DATA_HORIZONTAL_ALIGNMENTS) || Wants(IE_DATA_VERTICAL_ALIGNMENTS) ||
                 Wants(IE_DATA_CROSS_SECTIONS) || Wants(IE_DATA_ROADS)))
    overall = CombineResults(overall, ConvertAlignmentParts(data));

  if (goOn() && dataset && Wants(IE_DATA_LINES))
    overall = CombineResults(overall, ConvertLines(*dataset));

  if (goOn() && dataset && Wants(IE_DATA_SURFACES))
    overall = CombineResults(overall, ConvertSurfaces(*dataset));

  if (goOn() && dataset && Wants(IE_DATA_ROADS))
    overall = CombineResults(overall, ConvertRoads(data, *dataset));

  if (goOn() && Wants(IE_DATA_LOCALIZATION))
    overall = CombineResults(overall, ConvertLocalization(data));

  return overall;
}

// Only layers the file lacks are made and counted; one that exists already keeps its colour, state
// and symbol. If all of them exist the result is IER_NO_OBJECTS, which CombineResults treats as
// neutral, and the summary says so only when layers themselves were wanted.
EIEResult CSOProvider::ConvertLayers(CIEData& data)
{
  Report(importmsg_Status, importcode_ImportingLayers);
  if (!m_pFile)
    return IER_NO_TARGET;
  CIEDrawDictionary* dictionary = data.GetIEDrawDictionary();
  const int count = dictionary->GetNumberOfLayers();
  Report(importmsg_StatusAndRange, importcode_ImportingLayers, CString(), 0, count + 1, 0);
  int created = 0;
  for (int i = 0; i < count; ++i) {
    const CIELayer* layer = dictionary->GetLayerAt(i);
    if (layer) {
      DWORD colour = 0xFFFFFF;
      ColourOf(LayerProperties(layer, IIEDrawProperties::DRAW_LINE), colour);
      const auto* point = static_cast<const CIEDrawPointProperties*>(
          LayerProperties(layer, IIEDrawProperties::DRAW_POINT));
      ColourOf(point, colour);
      std::uint16_t rows[16];
      CIEDrawPointProperties::EMarkStyleType mark = CIEDrawPointProperties::MARK_0;
      const bool hasMark = point && point->GetMarkStyle(mark);
      SymbolRows(hasMark ? static_cast<int>(mark) : -1, rows);
      const CString name = layer->GetName();
      if (m_pFile->NamedLayerIndex(name) == kNoLayer) {
        const std::uint16_t made =
            m_pFile->CreateNewLayer(name, m_pFile->GetColorPalette().FindClosestColor(colour), nullptr, nullptr);
        if (made != kNoLayer) {
          m_pFile->SetLayerState(made, 1);
          m_pFile->SetSymbol(made, rows);
          ++created;
        }
      }
    }
    Progress(i + 1);
    // The 0 returned on a cancel is neither success nor error and skips the summary; Run replaces
    // it with IER_STOPPED. Layers made up to then stay in the file.
    if ((i + 1) % kLayersPerCheck == 0 && PumpAndCheckCancel())
      return static_cast<EIEResult>(0);
  }
  Progress(count + 1);
  EIEResult result = created > 0 ? IER_OK : IER_NO_OBJECTS;
  Summary(created, L" layer ", L" layers ", result, Wants(IE_DATA_LAYERS));
  return result;
}

// Brings design points over, each on its object's layer, else on one named after its first code,
// else on "DEFAULT". Objects in state 0 are passed over but still move the progress on.
EIEResult CSOProvider::ConvertPoints(CIEDataset& dataset)
{
  const int count = ObjectCount(dataset);
  Report(importmsg_StatusAndRange, importcode_ImportingPoints, CString(), 0, count + 1, 0);
  if (!m_pFile)
    return IER_NO_TARGET;
  int counted = 0;
  EIEResult result = IER_NO_OBJECTS;
  bool failed = false;
  for (int i = 0; i < count && !failed; ++i) {
    const CIEObject* object = dataset.GetObjectAt(i);
    if (object->GetStateType() != IIEStateInterface::STATE_0) {
      if (object->GetType() == IE_PTL_POINT) {
        // Points of this type are only counted: nothing is added to the file for them here, yet
        // they enter the summary and are enough for IER_OK.
        ++counted;
      } else if (object->GetType() == IE_DESIGN_POINT) {
        const auto* point = static_cast<const CIEDesignPoint*>(object);
        std::uint16_t layer = kNoLayer;
        if (const CIELayer* own = object->GetLayer()) {
          DWORD colour = 0xFFFFFF;
          ColourOf(own->GetDrawProperties(IIEDrawProperties::DRAW_POINT), colour);
          layer = LayerByName(own->GetName(), m_pFile->GetColorPalette().FindClosestColor(colour));
        } else {
          CString codeName;
          if (object->GetNumberOfCodes() > 0 && object->GetCode(0)->GetDescription())
            codeName = object->GetCode(0)->GetDescription()->GetName();
          layer = LayerByName(!codeName.IsEmpty() && codeName != L"DEFAULT_POINT" ? codeName : CString(L"DEFAULT"),
                              kDefaultLayerColour);
        }
        if (layer == kNoLayer) {
          failed = true;
          break;
        }
        // Colour and flags have to change together. By default the point takes its layer's colour
        // index; only when it has a colour of its own do both the index and the flag that says so
        // replace these values.
        std::uint8_t colour = m_pFile->LayerColorIdx(layer);
        std::uint32_t flags = kPointFlags;
        DWORD own = 0;
        if (ColourOf(point->GetDrawProperties(), own)) {
          colour = m_pFile->GetColorPalette().FindClosestColor(own);
          flags = kPointFlagsOwnColour;
        }
        const CIEStation& station = point->GetStation();
        CGeoPoint position;
        position.SetGrid(station.x, station.y, station.z);
        const CString name = point->GetName();
        const CString notes = station.GetNotes();
        if (!m_pFile->AddPointBasic(name, notes, position, layer, flags, 0, colour)) {
          failed = true;
          break;
        }
        ++counted;
        result = IER_OK;
      }
    }
    Progress(i + 1);
    if ((i + 1) % kPointsPerCheck == 0) {
      // Looked at after every 100th object, so with 250 objects after 100 and 200. The points
      // added so far stay, and the test after the loop keeps this result from being overwritten by
      // IER_OK. An empty probe switches the look off.
      if (m_memory && m_memory() < kMinimumFreeMemory) {
        result = IER_OUT_OF_MEMORY;
        break;
      }
      if (PumpAndCheckCancel())
        return static_cast<EIEResult>(0);
    }
  }
  if (result != IER_OUT_OF_MEMORY) {
    Progress(count + 1);
    result = counted > 0 ? IER_OK : IER_NO_OBJECTS;
  }
  Summary(counted, L" point ", L" points ", result, true);
  return result;
}

// Works in two passes: composite lines, for LandXML only, and then the dataset's breaklines,
// polylines and arcs. The progress range covers the second pass alone. Each polyline made is also
// noted in `m_createdPolylines`, even if some of its vertices are refused later.
EIEResult CSOProvider::ConvertLines(CIEDataset& dataset)
{
  Report(importmsg_Status, importcode_ImportingLines);
  if (!m_pFile)
    return IER_NO_TARGET;
  const int count = ObjectCount(dataset);
  Report(importmsg_StatusAndRange, importcode_ImportingLines, CString(), 0, count + 1, 0);
  const qelv_util::ColorPalette& palette = m_pFile->GetColorPalette();
  int converted = 0;
  bool refused = false;
  // The layer of a line object and the polyline's colour and style.
  auto begin = [&](const CIEObject& object, std::uint16_t& layer, std::uint16_t& pline) {
    if (const CIELayer* own = object.GetLayer()) {
      DWORD colour = 0xFFFFFF;
      ColourOf(own->GetDrawProperties(IIEDrawProperties::DRAW_LINE), colour);
      layer = LayerByName(own->GetName(), palette.FindClosestColor(colour));
    } else {
      layer = LayerByName(L"DEFAULT", kDefaultLayerColour);
    }
    if (layer == kNoLayer)
      return false;
    DWORD own = 0;
    if (ColourOf(object.GetDrawProperties(), own))
      pline = m_pFile->CreateNewPLine(layer, 0, kStyleOwnColour, palette.FindClosestColor(own));
    else
      pline = m_pFile->CreateNewPLine(layer, 0, kStyleLayerColour, m_pFile->LayerColorIdx(layer));
    if (pline == kNoPolyline)
      return false;
    m_createdPolylines.push_back(pline);
    ++converted;
    return true;
  };
  // A refused vertex does not end the line or the step. It is only remembered, and at the end it
  // turns the result into 4, whatever else was converted.
  auto vertex = [&](std::uint16_t layer, std::uint16_t pline, const geo_nee& at, double bulge) {
    if (!m_pFile->AddPLineVertex(layer, pline, at, bulge))
      refused = true;
  };

  // LandXML files carry composite lines: each becomes one polyline, lines and curves in order
  // (spirals are not taken over).
  const int composites = m_pDefinitions->m_eImportType == IMPORT_LANDXML ? dataset.GetNumberOfCompositeLines() : 0;
  for (int c = 0; c < composites; ++c) {
    const CIEHorizontalAlignment* composite = dataset.GetCompositeLineAt(c);
    if (!composite || composite->GetStateType() == IIEStateInterface::STATE_0)
      continue;
    // The layer's name comes from the first of these that is not empty: the composite's name, the
    // import file's name without its extension, "DEFAULT".
    CString layerName = composite->GetName();
    if (layerName.IsEmpty())
      layerName = IEUtils::ExtractFileNameWithoutExtFromPathName(m_pDefinitions->m_strFilePath);
    if (layerName.IsEmpty())
      layerName = L"DEFAULT";
    const std::uint16_t layer = LayerByName(layerName, kDefaultLayerColour);
    if (layer == kNoLayer)
      continue;
    const std::uint16_t pline = m_pFile->CreateNewPLine(layer, 0, kStyleLayerColour, m_pFile->LayerColorIdx(layer));
    if (pline == kNoPolyline)
      continue;
    m_createdPolylines.push_back(pline);
    ++converted;
    // Only the first segment taken over writes its start point. Each later one begins at the
    // vertex already there and adds just its end, so shared points are not doubled.
    bool first = true;
    for (int s = 0; s < composite->GetNumberOfSegments(); ++s) {
      const IIEAlignmentObjInterface* segment = composite->GetSegmentAt(s);
      if (!segment)
        continue;
      if (segment->GetType() == IE_ALIGN_LINE) {
        const auto* line = static_cast<const CIELine2D*>(segment);
        const CIEPosition2D& a = line->GetPosition(CIELine2D::LINE_START_POINT);
        const CIEPosition2D& b = line->GetPosition(CIELine2D::LINE_END_POINT);
        if (first)
          vertex(layer, pline, geo_nee{a.x, a.y, 0.0}, 0.0);
        vertex(layer, pline, geo_nee{b.x, b.y, 0.0}, 0.0);
        first = false;
      } else if (segment->GetType() == IE_ALIGN_CURVE) {
        const auto* curve = static_cast<const CIECurve*>(segment);
        const CIEPosition2D& a = curve->GetPosition(CIECurve::CURVE_START_POINT);
        const CIEPosition2D& b = curve->GetPosition(CIECurve::CURVE_END_POINT);
        // The bulge is the tangent of a quarter of the arc's angle, and the angle is stored in
        // degrees. The side comes from the radius alone, as the sign of the delta is dropped:
        // radius 50 and delta -90 give a sweep of 1.5708 and a bulge of -0.4142. Radius 0 gives a
        // straight piece.
        const double radius = curve->GetData(CIECurve::CURVE_RADIUS);
        const double sweep = std::fabs(curve->GetData(CIECurve::CURVE_DELTA)) * kPi / 180.0;
        // A positive radius turns right (clockwise): a negative bulge.
        const double bulge = radius == 0.0 ? 0.0 : (radius > 0.0 ? -1.0 : 1.0) * std::tan(sweep / 4.0);
        if (first) {
          vertex(layer, pline, geo_nee{a.x, a.y, 0.0}, bulge);
        } else {
          // The previous vertex starts the arc: it takes the bulge.
          const std::uint16_t last = static_cast<std::uint16_t>(m_pFile->PLineVCount(layer, pline) - 1);
          // With no vertex in the polyline, which happens when the first was refused, `last` has
          // wrapped round to 65535. The count is therefore tested before `last` is used. The
          // vertex is written back at its old position with only the bulge changed.
          qjfile_PLVertex previous{};
          if (m_pFile->PLineVCount(layer, pline) > 0 && m_pFile->GetPLineVertex(layer, pline, last, previous))
            m_pFile->SetPLineVertex(layer, pline, last, previous.nez, bulge);
        }
        vertex(layer, pline, geo_nee{b.x, b.y, 0.0}, 0.0);
        first = false;
      }
    }
  }

  for (int i = 0; i < count; ++i) {
    const CIEObject* object = dataset.GetObjectAt(i);
    const EIEObjectsType type = object->GetType();
    const bool wanted = object->GetStateType() != IIEStateInterface::STATE_0 &&
                        (type == IE_BREAKLINE || type == IE_POLYLINE || type == IE_ARC);
    std::uint16_t layer = kNoLayer;
    std::uint16_t pline = kNoPolyline;
    if (wanted && begin(*object, layer, pline)) {
      if (type == IE_ARC) {
        const auto* arc = static_cast<const CIEArc*>(object);
        const CIEStation& centre = arc->GetStation();
        const double radius = arc->GetData(CIEArc::ARC_RADIUS);
        // Taking the angle from 90 swaps sine and cosine, so angles count from the y axis towards
        // the x axis. With centre (100, 200) and radius 10, a start angle of 0 gives the point
        // (100, 210) and an end angle of 90 gives (110, 200).
        double start = (90.0 - arc->GetData(CIEArc::ARC_START_ANGLE)) * kPi / 180.0;
        double end = (90.0 - arc->GetData(CIEArc::ARC_END_ANGLE)) * kPi / 180.0;
        if (start == end)
          end -= 1e-6;
        // Counter-clockwise from the start angle to the end angle.
        double sweep = arc->GetData(CIEArc::ARC_END_ANGLE) - arc->GetData(CIEArc::ARC_START_ANGLE);
        // fmod keeps the sign of its first argument, hence the added 360 and the second fmod,
        // which bring the angle into 0 to below 360. An arc from 350 to 10 has the difference -340
        // and becomes 20 degrees; one from 10 to 350 stays at 340.
        sweep = std::fmod(std::fmod(sweep, 360.0) + 360.0, 360.0) * kPi / 180.0;
        if (sweep == 0.0)
          sweep = 2.0 * kPi - 1e-6;
        const geo_nee a{centre.x + radius * std::cos(start), centre.y + radius * std::sin(start), centre.z};
        const geo_nee b{centre.x + radius * std::cos(end), centre.y + radius * std::sin(end), centre.z};
        // The arc runs counter-clockwise: its centre lies left of the chord below pi and right of
        // it past pi, which is the side a positive bulge puts it on in either case.
        const double bulge = std::tan(sweep / 4.0);
        vertex(layer, pline, a, bulge);
        vertex(layer, pline, b, 0.0);
      } else {
        const auto* line = static_cast<const CIEPolyLine*>(object);
        const int stations = line->GetNumberOfStations();
        for (int s = 0; s < stations; ++s) {
          const CIEStation& station = line->GetStation(s);
          vertex(layer, pline, GridOf(station), station.GetBulge());
        }
        // A line marked closed but with fewer than three stations is left open.
        if (line->IsClosed() && stations >= 3) {
          const CIEStation& first = line->GetStation(0);
          if (first.GetBulge() == 0.0)
            m_pFile->ClosePLine(layer, pline);
          else
            vertex(layer, pline, GridOf(first), first.GetBulge());
        }
      }
    }
    Progress(i + 1);
    if ((i + 1) % kPointsPerCheck == 0 && PumpAndCheckCancel())
      return static_cast<EIEResult>(0);
  }
  Progress(count + 1);
  EIEResult result = refused ? static_cast<EIEResult>(4) : converted > 0 ? IER_OK : IER_NO_OBJECTS;
  Summary(converted, L" line ", L" lines ", result, true);
  return result;
}

// Turns each surface that has triangles into a TIN of its own. There is no look at the cancel
// request inside this step; a cancel made meanwhile takes effect when Convert decides on the next
// one.
EIEResult CSOProvider::ConvertSurfaces(CIEDataset& dataset)
{
  if (!m_pFile)
    return IER_NO_TARGET;
  const int count = dataset.GetNumberOfSurfaces();
  int added = 0;
  for (int i = 0; i < count; ++i) {
    CIESurface* surface = dataset.GetSurfaceAt(i);
    if (!surface || surface->GetNumberOfTriangles() == 0)
      continue;
    Report(importmsg_Status, importcode_ImportingTins);
    const int positions = surface->GetNumberOfPositions();
    // The TIN takes the positions and each triangle's position numbers: it finds a corner's point
    // by its number, not by searching for its place.
    std::vector<geo_nee> points;
    points.reserve(static_cast<std::size_t>(positions));
    for (int p = 0; p < positions; ++p)
      points.push_back(GridOf(surface->GetPositionAt(p)));
    std::vector<std::uint32_t> corners;
    corners.reserve(static_cast<std::size_t>(surface->GetNumberOfTriangles()) * 3);
    for (int t = 0; t < surface->GetNumberOfTriangles(); ++t) {
      const CIETriangle* triangle = surface->GetTriangleAt(t);
      if (!triangle)
        continue;
      // The first two corners change places, which reverses the sense in which each triangle
      // turns. A triangle with the positions 10, 11, 12 is handed over as 11, 10, 12.
      const int order[3] = {CIETriangle::CORNER_2, CIETriangle::CORNER_1, CIETriangle::CORNER_3};
      int index[3];
      bool known = true;
      // Valid numbers run from 0 to `positions` - 1. The test must come before the cast to
      // unsigned below, which would turn -1 into a huge index. A triangle is checked as a whole
      // before any corner is stored, so `corners` always holds complete groups of three.
      for (int c = 0; c < 3; ++c) {
        index[c] = triangle->GetPosition(static_cast<CIETriangle::EPositionNumber>(order[c]));
        known = known && index[c] >= 0 && index[c] < positions;
      }
      // A triangle naming a position its surface lacks is left out.
      if (!known)
        continue;
      for (int c = 0; c < 3; ++c)
        corners.push_back(static_cast<std::uint32_t>(index[c]));
    }
    // The positions are copied: the interchange surface gives its memory back before the TIN is
    // built, so a large surface is not held three times over.
    surface->Clear();
    if (corners.empty())
      continue;
    // The pointer owns the TIN until it is complete: if CreateTriangles fails, the loop goes on
    // and the unfinished TIN is deleted. After release() nothing here deletes it any more, so the
    // file has to keep it.
    auto tin = std::make_unique<CGeoTIN>();
    const CString name = surface->GetName();
    tin->SetName(name.IsEmpty() ? CString(L"IE_SURFACE") : name);
    geotin_Error error{};
    // The TIN takes both lists and frees them before it links its triangles.
    if (!tin->CreateTriangles(std::move(points), std::move(corners), nullptr, nullptr, &error, 0.001))
      continue;
    m_pFile->AddTin(tin.release(), kNoLayer, 0x100, 0, 0);
    ++added;
  }
  // An import without any surface starts as IER_OK here, but Summary turns it into IER_NO_OBJECTS
  // because nothing was added. Once one surface is in, those left out do not lower the result.
  EIEResult result = count > 0 && added == 0 ? IER_NO_OBJECTS : IER_OK;
  Summary(added, L" surface ", L" surfaces ", result, true);
  return result;
}

// Each control point pairs a geodetic position with a plane one. A point that lacks its raw
// position or its plane station cannot form a pair and is passed over.
EIEResult CSOProvider::ConvertLocalization(CIEData& data)
{
  Report(importmsg_Status, importcode_ImportingLocalisation);
  if (!m_pFile)
    return IER_NO_TARGET;
  const CIELocalization* localization = data.GetIELocalization();
  CRedUruvoformation& transformation = m_pFile->Transformation();
  int added = 0;
  const int count = localization ? localization->GetNumberOfPoints() : 0;
  for (int i = 0; i < count; ++i) {
    const CIELocalizationPoint* point = localization->GetPointAt(i);
    const CIEGPSPosition* raw = point ? point->GetRawData() : nullptr;
    const CIEStation* plane = raw ? raw->GetPlaneStation() : nullptr;
    if (!plane)
      continue;
    morvath_CalibrationPoint control{};
    const CString name = raw->GetStation().GetName();
    const CString notes = plane->GetNotes();
    std::wcsncpy(control.name, name, 32);
    std::wcsncpy(control.description, notes, 66);
    control.local = geo_nee{plane->x, plane->y, plane->z};
    const CIEStation& geodetic = raw->GetStation();
    // x and y are stored in degrees and wanted in radians, so 45 becomes 0.7854; the height goes
    // over unchanged.
    control.wgs84 = geo_llh{geodetic.x * kPi / 180.0, geodetic.y * kPi / 180.0, geodetic.z};
    control.hResidual = GEO_UNSET;
    control.vResidual = GEO_UNSET;
    bool further = false, horizontal = false, vertical = false;
    point->GetUsage(further, horizontal, vertical);
    // The geodetic position is the point's own: it is marked valid, or the project would store
    // no geodetic position for it and the localization would come back without one.
    control.flags = CALPT_HAS_WGS84 | (horizontal ? CALPT_HORIZONTAL : 0u) | (vertical ? CALPT_VERTICAL : 0u);
    // A point counts once the transformation holds it, whether or not it can be calibrated yet.
    const int before = transformation.NumberOfPoints();
    morvath_Error error{};
    transformation.AddPoint(&control, &error);
    if (transformation.NumberOfPoints() > before)
      ++added;
  }
  EIEResult result = added > 0 ? IER_OK : IER_NO_OBJECTS;
  // Summary may change the result it is given, so the first call works on a copy and the second on
  // the value returned. Five points give "1 localization imported." and "5 control points
  // imported.", since all points together make up one localization.
  EIEResult line = result;
  Summary(added > 0 ? 1 : 0, L" localization ", L" localizations ", line, true);
  Summary(added, L" control point ", L" control points ", result, true);
  return result;
}

EIEResult CSOProvider::ConvertVerticalAlignments(CIEData& data)
{
  Report(importmsg_Status, importcode_ImportingVertical);
  // The i-th profile goes to the i-th road.
  if (!RoadAt(0))
    return NoTarget(L" vertical alignment ", L" vertical alignments ");
  return ConvertParts(data, IIEAlignmentPart::PART_VERTICAL, importcode_ImportingVertical, L" vertical alignment ",
                      L" vertical alignments ", [&](const IIEAlignmentPart& part, int i) {
                        // Profiles beyond the number of roads are left out.
                        CGeoRoad* road = RoadAt(i);
                        // The false tells ConvertParts that this profile was not taken over.
                        if (!road)
                          return false;
                        const auto& profile = static_cast<const CIEVerticalAlignment&>(part);
                        // The profile's name is cut at its first "(" if it also has a ")", then
                        // added to the road's: "Main(2)" on road "A1" gives "A1_Main". A name that
                        // begins with the bracket is cut to nothing and changes nothing, and
                        // neither does one equal to the road's own.
                        CString name = profile.GetName();
                        const int open = name.Find(L'(');
                        if (open >= 0 && name.Find(L')') >= 0)
                          name = name.Left(open);
                        // An unnamed profile leaves the road's name alone.
                        if (!name.IsEmpty() && name != road->Name())
                          road->SetName(road->Name() + L"_" + name);
                        ConvertProfile(profile, *road);
                        return true;
                      });
}
