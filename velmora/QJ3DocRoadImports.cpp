// Alignment > Import alignment from outside road formats: the CLIP, ISPOL and InRoads readers of
// the import library change the current alignment at once; the SBG and Carlson files are read by
// the field-data plug-in in the background into a separate import file, whose alignment replaces
// the current one when the import has finished. A centerline brings its profile and (SBG) section
// files of the same name along in one chained import, each step started when the one before has
// ended.
#include "velmora/QJ3Doc.h"

#include "orbisk/ieObjects/IEUtils.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/BackgroundImport.h"
#include "velmora/IEImportReader.h"
#include "velmora/StringManager.h"
#include "velmora/commands/AlignmentImportCommands.h"
#include "velmora/commands/ImportMerges.h"
#include "velmora/resources/VelmoraResource.h"
#include "wendlo/CLIPAlignment.h"
#include "wendlo/RoadXSections.h"

#include <functional>
#include <memory>

namespace {

// The open dialog of the road imports: no read-only box, prompt before overwriting, sizable.
constexpr DWORD kRoadDialogFlags = 0x800006;
// The views' update hint after an alignment changed.
constexpr LPARAM kAlignmentHint = 0x8000;

CString AskForRoadFile(UINT filterId)
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kRoadDialogFlags, velmora::ResourceString(filterId));
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

// The Yes/No/Cancel question of a string id, with the question icon.
int AskAboutAlignment(unsigned stringId)
{
  return AfxMessageBox(velmora::ResourceString(stringId), MB_YESNOCANCEL | MB_ICONQUESTION);
}

// Asks `questionId` when `holdsPart`; Yes empties that part of the road. False on Cancel.
bool AskToRemove(CGeoRoad& road, bool holdsPart, unsigned questionId, void (*remove)(CGeoRoad&))
{
  if (!holdsPart)
    return true;
  switch (AskAboutAlignment(questionId)) {
  case IDCANCEL:
    return false;
  case IDYES:
    remove(road);
    return true;
  default:
    return true;
  }
}

// A step that carries a part of the alignment the command started from over to the imported
// alignment once the reader before it has ended. The alignment is found by its id, as the merge
// finds the one it replaces, whichever the user has made current meanwhile; nothing when it has
// gone or nothing was imported.
std::function<void()> CarryStep(CQJ3Doc& doc, CBackgroundImport& background,
                                void (*carry)(CGeoRoad&, CGeoRoad&))
{
  const std::uint16_t started = doc.m_pQJ3File->CurrentAlignmentId();
  return [&doc, &background, started, carry] {
    CQJ3File& project = *doc.m_pQJ3File;
    CGeoRoad* from = project.Alignment(project.PositionOfIdInKind(geosurf_Road, started));
    const std::shared_ptr<CQJ3File> imported = background.ImportFile();
    CGeoRoad* to = imported && imported->NumberOfAlignments() > 0 ? imported->Alignment(0) : nullptr;
    if (from && to)
      carry(*from, *to);
  };
}

} // namespace

// ISPOL, CLIP and InRoads cross sections: read into templates and template applications of the
// current alignment.
void CQJ3Doc::ImportRoadSections(CRoadXSections& reader, UINT filterId)
{
  CGeoRoad* road = m_pQJ3File->CurrentAlignment();
  if (!road)
    return;
  const CString path = AskForRoadFile(filterId);
  if (path.IsEmpty())
    return;
  // The templates the user agrees to remove go once the file is read: a file that fails to read
  // leaves the alignment as it was.
  const int answer = road->NumberTemplates() > 0 ? AskAboutAlignment(IDS_ASK_REMOVE_TEMPLATES) : IDNO;
  if (answer == IDCANCEL)
    return;
  CWaitCursor wait;
  if (!reader.ReadFromFile(path.GetString()))
    return;
  if (answer == IDYES)
    velmora::commands::RemoveTemplates(*road);
  reader.ConvertToRD3(road);
  UpdateAllViews(nullptr, kAlignmentHint);
  PushUndoState(IDS_UNDO_IMPORT_SECTIONS, IDS_REDO_IMPORT_SECTIONS);
}

void CQJ3Doc::OnImportIspolSections()
{
  CISPOLXSections reader;
  ImportRoadSections(reader, IDS_ISPOL_SC1_FILTER);
}

void CQJ3Doc::OnImportClipSections()
{
  CCLIPXSections reader;
  ImportRoadSections(reader, IDS_CLIP_TRV_FILTER);
}

void CQJ3Doc::OnImportInRoadsSections()
{
  CINROADXSections reader;
  ImportRoadSections(reader, IDS_INROADS_SOE_FILTER);
}

// CLIP centerline and profile: the reader adds its elements to the current alignment, after the
// question whether the alignment's own elements of that kind go first.
template <class Reader> void CQJ3Doc::ImportClipPart(UINT filterId, bool centerline)
{
  CGeoRoad* road = m_pQJ3File->CurrentAlignment();
  if (!road)
    return;
  const CString path = AskForRoadFile(filterId);
  const bool holds = centerline ? road->NumberHorizontalElements() > 0 : road->NumberVerticalElements() > 0;
  // The part the reader changes, as it is before the question.
  CGeoRoad before;
  if (centerline)
    before.CopyHorizontal(road);
  else
    before.CopyVertical(road);
  const double station = road->StartStationHorizontal(), interval = road->StationInterval();
  CGeoPoint start = road->StartPtHorizontal();
  if (path.IsEmpty() ||
      !AskToRemove(*road, holds, centerline ? IDS_ASK_REMOVE_HORIZONTAL : IDS_ASK_REMOVE_VERTICAL,
                   centerline ? velmora::commands::RemoveHorizontalElements
                              : velmora::commands::RemoveVerticalElements))
    return;
  CWaitCursor wait;
  if (!Reader().ReadFromFile(path.GetString(), road)) {
    // A file that fails to read, after the removal or part way through its points, leaves the
    // alignment's part as it was.
    if (centerline) {
      road->CopyHorizontal(&before);
      if (before.NumberHorizontalElements() == 0)
        road->SetPOBInfo(station, start.Northing(), start.Easting(), interval, false);
    } else {
      road->CopyVertical(&before);
    }
    return;
  }
  UpdateAllViews(nullptr, kAlignmentHint);
  if (centerline)
    PushUndoState(IDS_UNDO_IMPORT_CENTERLINE, IDS_REDO_IMPORT_CENTERLINE);
  else
    PushUndoState(IDS_UNDO_IMPORT_PROFILE, IDS_REDO_IMPORT_PROFILE);
}

void CQJ3Doc::OnImportClipCenterline()
{
  ImportClipPart<CCLIPHorizontalCls>(IDS_CLIP_PLT_FILTER, true);
}

void CQJ3Doc::OnImportClipProfile()
{
  ImportClipPart<CCLIPVerticalCls>(IDS_CLIP_ALZ_FILTER, false);
}

// Starts a reader of the field-data plug-in on the import file; false when it did not start
// (the import's running and keep flags are then clear).
bool CQJ3Doc::StartRoadReader(CQJ3File& file, const CString& path, int importType, int kind)
{
  CBackgroundImport& background = BackgroundImport();
  RegisterParserPluginOnce();
  std::unique_ptr<CIEImportReader> reader =
      CIEImportReader::Start(background.Callback(), file, path, static_cast<EImportType>(importType),
                             IEUtils::ConvertToFlag(static_cast<DWORD>(kind)));
  const bool started = reader != nullptr;
  background.Started(std::move(reader));
  return started;
}

// SBG and Carlson profiles and SBG sections: a copy of the current alignment goes into the import
// file, the reader adds the part to it, and the copy replaces the alignment when it has ended.
void CQJ3Doc::ImportRoadPart(UINT filterId, int importType, int kind, UINT labelId)
{
  CBackgroundImport& background = BackgroundImport();
  CGeoRoad* road = m_pQJ3File->CurrentAlignment();
  if (background.IsRunning() || !road)
    return;
  const CString path = AskForRoadFile(filterId);
  if (path.IsEmpty())
    return;
  const bool profile = kind == importkind_Profile;
  const bool kept = profile ? AskToRemove(*road, road->NumberVerticalElements() > 0, IDS_ASK_REMOVE_VERTICAL,
                                          velmora::commands::RemoveVerticalElements)
                            : AskToRemove(*road, road->NumberTemplates() > 0, IDS_ASK_REMOVE_TEMPLATES,
                                          velmora::commands::RemoveTemplates);
  if (!kept)
    return;
  CWaitCursor wait;
  CQJ3File& file = background.Begin(kind, labelId ? velmora::ResourceString(labelId) : CString());
  background.ReplaceAlignment() = true;
  auto copy = std::make_unique<CGeoRoad>();
  *copy = *road;
  // Templates the user keeps are carried back once the sections are read: the reader gives its
  // sections only to an alignment without templates of its own.
  const bool carryTemplates = !profile && copy->NumberTemplates() > 0;
  if (carryTemplates)
    velmora::commands::RemoveTemplates(*copy);
  if (file.AddAlignment(copy.get(), 0xFFFF, 0x100, 0, 0))
    copy.release();
  if (!StartRoadReader(file, path, importType, kind))
    return;
  if (carryTemplates)
    background.ContinueWith(CarryStep(*this, background, velmora::commands::CarryTemplates));
  UpdateAllViews(nullptr, kAlignmentHint);
  if (profile)
    PushUndoState(IDS_UNDO_IMPORT_PROFILE, IDS_REDO_IMPORT_PROFILE);
  else
    PushUndoState(IDS_UNDO_IMPORT_SECTIONS, IDS_REDO_IMPORT_SECTIONS);
}

void CQJ3Doc::OnImportSbgProfile()
{
  ImportRoadPart(IDS_SBG_PRF_FILTER, IMPORT_SBG_ROAD, importkind_Profile, 0);
}

void CQJ3Doc::OnImportCarlsonProfile()
{
  ImportRoadPart(IDS_CARLSON_PRO_FILTER, IMPORT_CARLSON_ROAD, importkind_Profile, IDS_IMPORTING_PROFILES);
}

void CQJ3Doc::OnImportSbgSections()
{
  ImportRoadPart(IDS_SBG_SEC_FILTER, IMPORT_SBG_ROAD, importkind_Sections, 0);
}

// SBG and Carlson centerlines, chained with their companion files: the centerline, then the
// profile, then (SBG) the sections are read into one import file, each step queued to start at
// the end of the one before; what the current alignment held and no file replaces is carried
// over to the imported alignment, which replaces the current one at the end.
void CQJ3Doc::ImportChainedCenterline(bool sbg)
{
  CBackgroundImport& background = BackgroundImport();
  if (background.IsRunning())
    return;
  const CString path = AskForRoadFile(sbg ? IDS_SBG_LIN_FILTER : IDS_CARLSON_CL_FILTER);
  if (path.IsEmpty())
    return;
  const velmora::commands::CompanionFiles companions =
      sbg ? velmora::commands::SbgCompanions(path) : velmora::commands::CarlsonCompanions(path);
  CGeoRoad* current = m_pQJ3File->CurrentAlignment();
  const auto parts = [current] {
    return current ? current->NumberHorizontalElements() + current->NumberVerticalElements() +
                         current->NumberTemplates()
                   : 0;
  };
  const int partsBefore = parts();
  const velmora::commands::ChainPlan plan =
      velmora::commands::PlanChainedCenterline(current, companions, sbg, AskAboutAlignment);
  if (plan.cancelled)
    return;
  // The parts the user agreed to remove have gone from the current alignment at once: that is an
  // undo step of its own, whether or not the files read.
  if (parts() != partsBefore)
    PushUndoState(IDS_UNDO_IMPORT_CENTERLINE, IDS_REDO_IMPORT_CENTERLINE);
  const int type = sbg ? IMPORT_SBG_ROAD : IMPORT_CARLSON_ROAD;
  const CString label =
      !sbg && !plan.importProfile ? velmora::ResourceString(IDS_IMPORTING_ALIGNMENTS) : CString();
  CWaitCursor wait;
  CQJ3File& file = background.Begin(importkind_Centerline, label);
  background.ReplaceAlignment() = plan.replaceAlignment;
  if (!StartRoadReader(file, path, type, importkind_Centerline))
    return;

  if (plan.importProfile) {
    const CString profile = plan.profilePath;
    background.ContinueWith([this, &background, sbg, type, profile] {
      const CString bar = sbg ? CString() : velmora::ResourceString(IDS_IMPORTING_ALIGNMENTS);
      CQJ3File& next = background.BeginNextStep(importkind_Profile, bar);
      if (StartRoadReader(next, profile, type, importkind_Profile))
        PushUndoState(IDS_UNDO_IMPORT_PROFILE, IDS_REDO_IMPORT_PROFILE);
    });
  } else if (plan.carryVertical) {
    background.ContinueWith(CarryStep(*this, background, velmora::commands::CarryVertical));
  }
  if (plan.importSections) {
    const CString sections = plan.sectionPath;
    background.ContinueWith([this, &background, type, sections] {
      CQJ3File& next = background.BeginNextStep(importkind_Sections);
      if (StartRoadReader(next, sections, type, importkind_Sections))
        PushUndoState(IDS_UNDO_IMPORT_PROFILE, IDS_REDO_IMPORT_PROFILE);
    });
  } else if (plan.carryTemplates) {
    background.ContinueWith(CarryStep(*this, background, velmora::commands::CarryTemplates));
  }
  UpdateAllViews(nullptr, kAlignmentHint);
}

void CQJ3Doc::OnImportSbgCenterline()
{
  ImportChainedCenterline(true);
}

void CQJ3Doc::OnImportCarlsonCenterline()
{
  ImportChainedCenterline(false);
}
