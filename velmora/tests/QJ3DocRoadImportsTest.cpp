// Alignment > Import alignment from outside road formats, run as the user runs them: the file
// typed into the open dialog, the questions answered, the background imports pumped to their end.
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "velmora/BackgroundImport.h"
#include "velmora/StringManager.h"
#include "velmora/commands/ImportMerges.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/ImportCommandFixture.h"
#include "velmora/tests/ScriptedImportReader.h"
#include "wendlo/RoadTextLines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// SBG road files as the field software writes them: CR LF, blanks after the commas, tabs before
// the cross-section records. The centerline is a straight of 100 m then an arc; the profile
// climbs 1 %; the sections hold one layer of three points at 100 m and 150 m.
const char kSbgLin[] = "2\r\n"
                       "1, 6640000.000, 590000.000, 0.000, 0.000, 100.0000, 0.000, 0.000, 100.000\r\n"
                       "2, 6640000.000, 590100.000, 100.000, 0.000, 100.0000, 0.000, 0.000, 100.000 \r\n";
const char kSbgPrf[] = "2\r\n"
                       "1, 0.000, 10.000, 0.010, 0.000, 0.000\r\n"
                       "2, 100.000, 11.000, 0.010, 0.000, 0.000\r\n";

std::string SbgPoint(const std::string& offset, const std::string& elevation, const std::string& code)
{
  std::string line = "\t\tCrossSectionPoint, " + offset + ", " + elevation;
  for (int i = 3; i < 18; ++i)
    line += ", ";
  return line + ", " + code + "\r\n";
}

std::string SbgStation(const char* station)
{
  return std::string("CrossSection ") + station + "\r\n\tCrossSectionLayer, \"Top\"\r\n\tbegin\r\n" +
         SbgPoint("-3.500", "9.930", "EDGE") + SbgPoint("0.000", "10.000", "CL") +
         SbgPoint("3.500", "9.930", "EDGE") + "\tend\r\n";
}

const std::string kSbgSec = "FileHeader begin\r\n\tFileInfo \"SBG\"\r\nend\r\n" + SbgStation("100.000") +
                            SbgStation("150.000") + "end\r\n";

// Carlson road files: a straight and a curve, and a profile of two grade points and a curve.
const char kCarlsonCl[] = "1,0.000,L,5000.000,2000.000\r\n"
                          "2,100.000,PC,5000.000,2100.000\r\n"
                          "3,0,R,5100.000,2100.000\r\n"
                          "4,257.080,PT,5100.000,2200.000\r\n";
const char kCarlsonPro[] = "0.0,100.0,0.0\r\n100.0,50.0,0.0\r\n200.0,60.0,200.0\r\n\r\n";

// Answers each question by its text; anything not listed is answered No. Records what was asked.
class Answers {
public:
  explicit Answers(std::map<UINT, int> answers) : m_answers(std::move(answers))
  {
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      const std::wstring said = text ? text : L"";
      for (const auto& [id, answer] : m_answers)
        if (said == std::wstring(velmora::ResourceString(id).GetString())) {
          m_asked.push_back(id);
          return answer;
        }
      for (UINT id : {IDS_ASK_REMOVE_TEMPLATES, IDS_ASK_REMOVE_HORIZONTAL, IDS_ASK_REMOVE_VERTICAL,
                      IDS_ASK_IMPORT_PROFILE_TOO, IDS_ASK_IMPORT_SECTIONS_TOO})
        if (said == std::wstring(velmora::ResourceString(id).GetString())) {
          m_asked.push_back(id);
          return IDNO;
        }
      m_other.push_back(said);
      return IDOK;
    });
  }
  ~Answers() { platform::mfc::SetMessageBoxHook(nullptr); }
  const std::vector<UINT>& Asked() const { return m_asked; }
  const std::vector<std::wstring>& Other() const { return m_other; }

private:
  std::map<UINT, int> m_answers;
  std::vector<UINT> m_asked;
  std::vector<std::wstring> m_other;
};

class RoadImportCommands : public velmora::test::ImportCommandFixture {
protected:
  // A project with one current alignment: a straight of `length` m with a profile and templates.
  std::unique_ptr<velmora::test::TestDoc> DocWithAlignment(const wchar_t* name, double length = 100)
  {
    auto doc = NewDocument(L".qj3");
    if (!doc)
      return nullptr;
    auto road = std::make_unique<CGeoRoad>();
    roadtest::StraightRoad(*road, length);
    road->SetName(CString(name));
    CQJ3File& project = *doc->Project();
    if (!project.AddAlignment(road.get(), 0xFFFF, 0x100, 0, 0))
      return nullptr;
    road.release();
    project.SetCurrentAlignmentIndex(static_cast<std::uint16_t>(project.NumberOfAlignments() - 1));
    doc->PushUndoState(IDS_UNDO_IMPORT_ALIGNMENT, IDS_REDO_IMPORT_ALIGNMENT);
    return doc;
  }
  // Pumps until the document's background import has ended and its end command was handled.
  // The reader's end report clears the running mark on the reader's thread, before the end command
  // it posts merges on this one; the import has ended once that merge let go of the import file.
  bool ImportEnded(velmora::test::TestDoc& doc)
  {
    return velmora::test::PumpUntil([&] {
      return !doc.BackgroundImport().IsRunning() && doc.BackgroundImport().ImportFile() == nullptr;
    });
  }
};

} // namespace

// The three cross-section formats, each through its own command: the sections become templates
// and their applications on the current alignment; the question about existing templates is
// asked first, and Yes empties them.
TEST_F(RoadImportCommands, SectionFilesBecomeTemplatesOfTheCurrentAlignment)
{
  struct Case {
    const char* file;
    const char* bytes;
    UINT command;
  } cases[] = {
      {"road.sc1",
       "# ISPOL\r\n10,0 -3,5 99,9 EP 0,0 100,0 CL 3,5 99,9 EP\r\n"
       "30,0 -3,5 100,1 EP 0,0 100,2 CL 3,5 100,1 EP\r\n",
       ID_IMPORT_ISPOL_SECTIONS},
      {"road.trv",
       "CLIP sections\r\nline two\r\n10.000 3\r\n-3.500 99.900 a\r\n0.000 100.000 xD  \r\n"
       "3.500 99.900 b\r\n",
       ID_IMPORT_CLIP_SECTIONS},
      {"road.soe",
       "Station\tOffset\tElevation\tCode\r\n"
       "10.000\t-3.500\t99.900\tEP \r\n10.000\t0.000\t100.000\tCL\r\n10.000\t3.500\t99.900\tEP\r\n",
       ID_IMPORT_INROADS_SECTIONS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto doc = DocWithAlignment(L"Main");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->Enabled(c.command));
    CGeoRoad* road = doc->Project()->CurrentAlignment();
    ASSERT_GT(road->NumberTemplates(), 0);
    Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_TEMPLATES, IDYES}});
    RunWithFile(*doc, c.command, Write(c.file, c.bytes));
    EXPECT_EQ(answers.Asked(), std::vector<UINT>{IDS_ASK_REMOVE_TEMPLATES});
    road = doc->Project()->CurrentAlignment();
    ASSERT_GT(road->NumberTemplates(), 0);
    ASSERT_GT(road->NumberTemplateApplications(), 0);
    double station = 0;
    CString name;
    int side = 0;
    road->GetNthTemplateApplication(0, name, station, side, nullptr);
    EXPECT_DOUBLE_EQ(station, 10.0);
    const auto undo = doc->UndoState();
    EXPECT_TRUE(undo.enabled);
    EXPECT_EQ(undo.textId, static_cast<UINT>(IDS_UNDO_IMPORT_SECTIONS));
  }
}

// Without a current alignment the road-part commands are disabled; the chained centerlines are not.
TEST_F(RoadImportCommands, PartCommandsNeedACurrentAlignment)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  for (UINT id : {ID_IMPORT_CLIP_CENTERLINE, ID_IMPORT_CLIP_PROFILE, ID_IMPORT_SBG_PROFILE,
                  ID_IMPORT_CARLSON_PROFILE, ID_IMPORT_ISPOL_SECTIONS, ID_IMPORT_CLIP_SECTIONS,
                  ID_IMPORT_INROADS_SECTIONS, ID_IMPORT_SBG_SECTIONS})
    EXPECT_FALSE(doc->Enabled(id)) << id;
  EXPECT_TRUE(doc->Enabled(ID_IMPORT_SBG_CENTERLINE));
  EXPECT_TRUE(doc->Enabled(ID_IMPORT_CARLSON_CENTERLINE));
}

// A CLIP centerline replaces the alignment's elements on Yes and keeps everything on Cancel; a
// CLIP profile likewise, each with its own undo text.
TEST_F(RoadImportCommands, ClipCenterlineAndProfileFollowTheAnswer)
{
  struct Case {
    const char* what;
    UINT command;
    const char* file;
    const char* bytes;
    UINT question;
    int answer;
    int horizontal, vertical; // elements afterwards; -1: as before
    UINT undoText;            // 0: no checkpoint
  } cases[] = {
      {"centerline, Yes", ID_IMPORT_CLIP_CENTERLINE, "c.plt",
       "CLIP\r\n0,1000,2000,100,0,0\r\n50,1050,2000,100,0,0\r\n", IDS_ASK_REMOVE_HORIZONTAL, IDYES, 1, -1,
       IDS_UNDO_IMPORT_CENTERLINE},
      {"centerline, Cancel", ID_IMPORT_CLIP_CENTERLINE, "c.plt",
       "CLIP\r\n0,1000,2000,100,0,0\r\n50,1050,2000,100,0,0\r\n", IDS_ASK_REMOVE_HORIZONTAL, IDCANCEL, -1, -1,
       0},
      {"profile, Yes", ID_IMPORT_CLIP_PROFILE, "p.alz", "ALZ\r\n0 25C 0\r\n80, 2.0  0 \r\n",
       IDS_ASK_REMOVE_VERTICAL, IDYES, -1, 2, IDS_UNDO_IMPORT_PROFILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = DocWithAlignment(L"Main");
    ASSERT_NE(doc, nullptr);
    CGeoRoad* road = doc->Project()->CurrentAlignment();
    const int horizontal = road->NumberHorizontalElements(), vertical = road->NumberVerticalElements();
    ASSERT_GT(horizontal, 0);
    ASSERT_GT(vertical, 0);
    Answers answers(std::map<UINT, int>{{c.question, c.answer}});
    RunWithFile(*doc, c.command, Write(c.file, c.bytes));
    EXPECT_EQ(answers.Asked(), std::vector<UINT>{c.question});
    road = doc->Project()->CurrentAlignment();
    EXPECT_EQ(road->NumberHorizontalElements(), c.horizontal < 0 ? horizontal : c.horizontal);
    EXPECT_EQ(road->NumberVerticalElements(), c.vertical < 0 ? vertical : c.vertical);
    EXPECT_EQ(doc->UndoState().textId, c.undoText ? c.undoText : IDS_UNDO_IMPORT_ALIGNMENT)
        << "the last checkpoint";
  }
}

// A file that fails to read (one missing, or a line too long after points already read) leaves
// the alignment as it was, although the user agreed to empty that part of it first: nothing is
// changed behind the history's back, and no step is taken.
TEST_F(RoadImportCommands, AFileThatFailsToReadLeavesTheAlignmentAsItWas)
{
  const std::string tooLong(CRoadTextLines::kMaxLine + 10, '7');
  struct Case {
    const char* what;
    UINT command;
    UINT question;
    const char* file;
    std::string bytes; // empty: the file is missing
  } cases[] = {
      {"ISPOL sections, missing", ID_IMPORT_ISPOL_SECTIONS, IDS_ASK_REMOVE_TEMPLATES, "gone.sc1", ""},
      {"CLIP sections, long line", ID_IMPORT_CLIP_SECTIONS, IDS_ASK_REMOVE_TEMPLATES, "bad.trv",
       "CLIP sections\r\nline two\r\n10.000 1\r\n-3.500 99.900 a\r\n" + tooLong + "\r\n"},
      {"InRoads sections, long line", ID_IMPORT_INROADS_SECTIONS, IDS_ASK_REMOVE_TEMPLATES, "bad.soe",
       "10.000\t0.000\t100.000\tCL\r\n" + tooLong + "\r\n"},
      {"CLIP centerline, missing", ID_IMPORT_CLIP_CENTERLINE, IDS_ASK_REMOVE_HORIZONTAL, "gone.plt", ""},
      {"CLIP centerline, long line", ID_IMPORT_CLIP_CENTERLINE, IDS_ASK_REMOVE_HORIZONTAL, "bad.plt",
       "CLIP\r\n0,1000,2000,100,0,0\r\n50,1050,2000,100,0,0\r\n" + tooLong + "\r\n"},
      {"CLIP profile, long line", ID_IMPORT_CLIP_PROFILE, IDS_ASK_REMOVE_VERTICAL, "bad.alz",
       "ALZ\r\n0 25C 0\r\n80, 2.0  0 \r\n" + tooLong + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = DocWithAlignment(L"Main");
    ASSERT_NE(doc, nullptr);
    const CGeoRoad* road = doc->Project()->CurrentAlignment();
    const int templates = road->NumberTemplates(), applications = road->NumberTemplateApplications();
    const int horizontal = road->NumberHorizontalElements(), vertical = road->NumberVerticalElements();
    const double end = road->EndStationHorizontal();
    const double lastPvi = road->NthPVIStation(vertical - 1), firstElevation = road->NthPVIElevation(0);
    ASSERT_GT(templates, 0);
    ASSERT_GT(horizontal, 0);
    ASSERT_GT(vertical, 0);
    const auto file = c.bytes.empty() ? Folder() / c.file : Write(c.file, c.bytes);
    Answers answers(std::map<UINT, int>{{c.question, IDYES}});
    RunWithFile(*doc, c.command, file);
    EXPECT_EQ(answers.Asked(), std::vector<UINT>{c.question});
    road = doc->Project()->CurrentAlignment();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->NumberTemplates(), templates);
    EXPECT_EQ(road->NumberTemplateApplications(), applications);
    EXPECT_EQ(road->NumberHorizontalElements(), horizontal);
    ASSERT_EQ(road->NumberVerticalElements(), vertical);
    EXPECT_NEAR(road->EndStationHorizontal(), end, 1e-9);
    EXPECT_NEAR(road->NthPVIStation(vertical - 1), lastPvi, 1e-9);
    EXPECT_NEAR(road->NthPVIElevation(0), firstElevation, 1e-9);
    EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_IMPORT_ALIGNMENT)) << "the last checkpoint";
  }
}

// An SBG centerline with its profile and section files beside it, both offered and taken: one
// alignment replaces the current one, keeps its name and holds the three parts; Undo brings the
// alignment back as it was.
TEST_F(RoadImportCommands, SbgCenterlineTakesItsProfileAndSectionsAndReplacesTheAlignment)
{
  auto doc = DocWithAlignment(L"Main", 40);
  ASSERT_NE(doc, nullptr);
  const int oldHorizontal = doc->Project()->CurrentAlignment()->NumberHorizontalElements();
  const double oldEnd = doc->Project()->CurrentAlignment()->EndStationHorizontal();
  Write("road.prf", kSbgPrf);
  Write("road.sec", kSbgSec);
  Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_HORIZONTAL, IDYES},
                                      {IDS_ASK_IMPORT_PROFILE_TOO, IDYES},
                                      {IDS_ASK_REMOVE_VERTICAL, IDYES},
                                      {IDS_ASK_IMPORT_SECTIONS_TOO, IDYES},
                                      {IDS_ASK_REMOVE_TEMPLATES, IDYES}});
  RunWithFile(*doc, ID_IMPORT_SBG_CENTERLINE, Write("road.lin", kSbgLin));
  ASSERT_TRUE(ImportEnded(*doc));
  EXPECT_EQ(answers.Asked(),
            (std::vector<UINT>{IDS_ASK_REMOVE_HORIZONTAL, IDS_ASK_IMPORT_PROFILE_TOO, IDS_ASK_REMOVE_VERTICAL,
                               IDS_ASK_IMPORT_SECTIONS_TOO, IDS_ASK_REMOVE_TEMPLATES}));
  EXPECT_TRUE(answers.Other().empty()) << "a failure was reported";
  CQJ3File& project = *doc->Project();
  ASSERT_EQ(project.NumberOfAlignments(), 1);
  CGeoRoad* road = project.CurrentAlignment();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->Name(), CString(L"Main"));
  EXPECT_GT(road->NumberHorizontalElements(), 0);
  EXPECT_NEAR(road->EndStationHorizontal(), 200.0, 1e-6);
  EXPECT_GT(road->NumberVerticalElements(), 0);
  EXPECT_GT(road->NumberTemplates(), 0);
  EXPECT_EQ(road->NumberTemplateApplications(), 4); // two stations, left and right
  EXPECT_EQ(doc->BackgroundImport().ImportFile(), nullptr) << "the import file outlived the merge";

  // Undo steps back over the merge to what the Yes answers left of the alignment, then over the
  // checkpoints the profile and section steps took when they started and the one of the removal
  // itself, to the alignment as it was.
  doc->Undo();
  road = doc->Project()->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->NumberHorizontalElements(), 0);
  EXPECT_EQ(road->NumberTemplates(), 0);
  doc->Undo();
  doc->Undo();
  doc->Undo();
  road = doc->Project()->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->NumberHorizontalElements(), oldHorizontal);
  EXPECT_NEAR(road->EndStationHorizontal(), oldEnd, 1e-9);
}

// Declining the companions carries the alignment's profile and templates over to the imported
// centerline.
TEST_F(RoadImportCommands, DeclinedCompanionsLeaveTheOldProfileAndTemplatesOnTheNewCenterline)
{
  auto doc = DocWithAlignment(L"Main", 40);
  ASSERT_NE(doc, nullptr);
  const int vertical = doc->Project()->CurrentAlignment()->NumberVerticalElements();
  const int applications = doc->Project()->CurrentAlignment()->NumberTemplateApplications();
  Write("road.prf", kSbgPrf);
  Write("road.sec", kSbgSec);
  Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_HORIZONTAL, IDYES}});
  RunWithFile(*doc, ID_IMPORT_SBG_CENTERLINE, Write("road.lin", kSbgLin));
  ASSERT_TRUE(ImportEnded(*doc));
  EXPECT_EQ(answers.Asked(), (std::vector<UINT>{IDS_ASK_REMOVE_HORIZONTAL, IDS_ASK_IMPORT_PROFILE_TOO,
                                                IDS_ASK_IMPORT_SECTIONS_TOO}));
  CGeoRoad* road = doc->Project()->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  EXPECT_NEAR(road->EndStationHorizontal(), 200.0, 1e-6);
  EXPECT_EQ(road->NumberVerticalElements(), vertical);
  EXPECT_EQ(road->NumberTemplateApplications(), applications);
}

// Without a current alignment a Carlson centerline and its profile make a new alignment named by
// the file; nothing is asked but whether the profile comes too.
TEST_F(RoadImportCommands, CarlsonCenterlineWithItsProfileMakesANewAlignment)
{
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  Write("road.pro", kCarlsonPro);
  Answers answers(std::map<UINT, int>{{IDS_ASK_IMPORT_PROFILE_TOO, IDYES}});
  RunWithFile(*doc, ID_IMPORT_CARLSON_CENTERLINE, Write("road.cl", kCarlsonCl));
  ASSERT_TRUE(ImportEnded(*doc));
  EXPECT_EQ(answers.Asked(), std::vector<UINT>{IDS_ASK_IMPORT_PROFILE_TOO});
  ASSERT_EQ(doc->Project()->NumberOfAlignments(), 1);
  CGeoRoad* road = doc->Project()->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->Name(), CString(L"road"));
  EXPECT_EQ(road->NumberHorizontalElements(), 2);
  EXPECT_GT(road->NumberVerticalElements(), 0);
}

// A single SBG profile: the alignment keeps its centerline and templates and gets the file's
// profile in place of its own.
TEST_F(RoadImportCommands, SbgProfileReplacesTheProfileOnly)
{
  auto doc = DocWithAlignment(L"Main", 120);
  ASSERT_NE(doc, nullptr);
  CGeoRoad* road = doc->Project()->CurrentAlignment();
  const int horizontal = road->NumberHorizontalElements();
  const int templates = road->NumberTemplates();
  Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_VERTICAL, IDYES}});
  RunWithFile(*doc, ID_IMPORT_SBG_PROFILE, Write("road.prf", kSbgPrf));
  ASSERT_TRUE(ImportEnded(*doc));
  EXPECT_EQ(answers.Asked(), std::vector<UINT>{IDS_ASK_REMOVE_VERTICAL});
  ASSERT_EQ(doc->Project()->NumberOfAlignments(), 1);
  road = doc->Project()->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(road->Name(), CString(L"Main"));
  EXPECT_EQ(road->NumberHorizontalElements(), horizontal);
  EXPECT_EQ(road->NumberTemplates(), templates);
  ASSERT_GT(road->NumberVerticalElements(), 0);
  EXPECT_NEAR(road->NthPVIElevation(0), 10.0, 1e-9);
}

// A profile import replaces the alignment it was started on, even when the user makes another
// alignment current (as the plan view's surface menu does) or deletes that one before the import
// has ended: the other alignment stays as it was, and with the started one gone the import comes
// in as an alignment of its own.
TEST_F(RoadImportCommands, AProfileImportReplacesTheAlignmentItStartedOn)
{
  struct Case {
    const char* name;
    bool deleteMain;
  } cases[] = {{"another made current", false}, {"the started one deleted", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = DocWithAlignment(L"Main", 120);
    ASSERT_NE(doc, nullptr);
    CQJ3File& project = *doc->Project();
    auto ramp = std::make_unique<CGeoRoad>();
    roadtest::StraightRoad(*ramp, 80);
    ramp->SetName(CString(L"Ramp"));
    ASSERT_TRUE(project.AddAlignment(ramp.get(), 0xFFFF, 0x100, 0, 0));
    ramp.release();
    project.SetCurrentAlignmentIndex(0);
    const int rampVertical = project.Alignment(1)->NumberVerticalElements();
    const double rampEnd = project.Alignment(1)->EndStationHorizontal();
    const double mainEnd = project.Alignment(0)->EndStationHorizontal();
    Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_VERTICAL, IDYES}});
    RunWithFile(*doc, ID_IMPORT_SBG_PROFILE, Write("road.prf", kSbgPrf));
    ASSERT_TRUE(doc->BackgroundImport().ImportFile() != nullptr) << "the import ended at once";
    if (c.deleteMain) {
      ASSERT_TRUE(project.RemoveAlignment(0));
    }
    project.SetCurrentAlignmentIndex(c.deleteMain ? 0 : 1);
    ASSERT_EQ(project.CurrentAlignment()->Name(), CString(L"Ramp"));
    ASSERT_TRUE(ImportEnded(*doc));

    ASSERT_EQ(project.NumberOfAlignments(), 2);
    CGeoRoad* kept = nullptr;
    CGeoRoad* imported = nullptr;
    for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i)
      (project.Alignment(i)->Name() == CString(L"Ramp") ? kept : imported) = project.Alignment(i);
    ASSERT_NE(kept, nullptr) << "the alignment made current was replaced";
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(kept->NumberVerticalElements(), rampVertical);
    EXPECT_NEAR(kept->EndStationHorizontal(), rampEnd, 1e-9);
    EXPECT_NEAR(kept->NthPVIElevation(0), 100.0, 1e-9);
    if (!c.deleteMain) {
      EXPECT_EQ(imported->Name(), CString(L"Main"));
    }
    EXPECT_NEAR(imported->EndStationHorizontal(), mainEnd, 1e-9) << "the import holds another centerline";
    ASSERT_GT(imported->NumberVerticalElements(), 0);
    EXPECT_NEAR(imported->NthPVIElevation(0), 10.0, 1e-9);
    EXPECT_EQ(project.CurrentAlignment(), imported);
  }
}

// While another background import runs, the SBG and Carlson commands do nothing: not even their
// open dialog comes up.
TEST_F(RoadImportCommands, TheBackgroundRoadCommandsWaitForNoRunningImport)
{
  auto doc = DocWithAlignment(L"Main");
  ASSERT_NE(doc, nullptr);
  CBackgroundImport& import = doc->BackgroundImport();
  CQJ3File& file = import.Begin(importkind_Points, CString());
  import.Started(std::make_unique<velmora::test::ScriptedReader>(import.Callback(), file, nullptr,
                                                                 std::vector<ImportMessage>{}, true));
  ASSERT_TRUE(import.IsRunning());
  for (UINT command : {ID_IMPORT_SBG_CENTERLINE, ID_IMPORT_CARLSON_CENTERLINE, ID_IMPORT_SBG_PROFILE,
                       ID_IMPORT_CARLSON_PROFILE, ID_IMPORT_SBG_SECTIONS}) {
    bool opened = false;
    {
      testsupport::ModalScript script(20, testsupport::ModalScript::Start::Dialog);
      script.Run({[&] {
        opened = true;
        ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
      }});
      EXPECT_TRUE(doc->Command(command));
    }
    EXPECT_FALSE(opened) << command << " opened its dialog while an import ran";
  }
  EXPECT_EQ(doc->UndoState().textId, static_cast<UINT>(IDS_UNDO_IMPORT_ALIGNMENT))
      << "a checkpoint was taken";
  import.Stop();
  EXPECT_FALSE(import.IsRunning());
}

// SBG sections by themselves: the alignment keeps its centerline and profile and gets the file's
// templates, after its own ones when the user keeps them (No to 910) and in their place on Yes.
TEST_F(RoadImportCommands, SbgSectionsAreAddedToTheCurrentAlignment)
{
  struct Case {
    int answer;
    bool keepsOwn;
  } cases[] = {{IDYES, false}, {IDNO, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
    auto doc = DocWithAlignment(L"Main", 200);
    ASSERT_NE(doc, nullptr);
    CGeoRoad* road = doc->Project()->CurrentAlignment();
    const int horizontal = road->NumberHorizontalElements(), vertical = road->NumberVerticalElements();
    const int ownApplications = road->NumberTemplateApplications();
    Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_TEMPLATES, c.answer}});
    RunWithFile(*doc, ID_IMPORT_SBG_SECTIONS, Write("road.sec", kSbgSec));
    ASSERT_TRUE(ImportEnded(*doc));
    EXPECT_EQ(answers.Asked(), std::vector<UINT>{IDS_ASK_REMOVE_TEMPLATES});
    EXPECT_TRUE(answers.Other().empty()) << "a failure was reported";
    ASSERT_EQ(doc->Project()->NumberOfAlignments(), 1);
    road = doc->Project()->CurrentAlignment();
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->NumberHorizontalElements(), horizontal);
    EXPECT_EQ(road->NumberVerticalElements(), vertical);
    EXPECT_EQ(road->NumberTemplateApplications(), (c.keepsOwn ? ownApplications : 0) + 4);
  }
}

// SBG sections that keep the alignment's own templates carry them over to the alignment the import
// was started on, even when the user makes another alignment current, or deletes one before it,
// while the file is read: the started alignment keeps its templates and gets the file's, and the
// other alignment stays as it was.
TEST_F(RoadImportCommands, SectionsKeepTheTemplatesOfTheAlignmentTheyStartedOn)
{
  struct Case {
    const char* name;
    bool deleteBefore; // an alignment before the started one is deleted, moving it up the list
  } cases[] = {{"another made current", false}, {"one before it deleted", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = DocWithAlignment(L"First", 60);
    ASSERT_NE(doc, nullptr);
    CQJ3File& project = *doc->Project();
    for (const wchar_t* name : {L"Main", L"Ramp"}) {
      auto road = std::make_unique<CGeoRoad>();
      roadtest::StraightRoad(*road, 200);
      road->SetName(CString(name));
      ASSERT_TRUE(project.AddAlignment(road.get(), 0xFFFF, 0x100, 0, 0));
      road.release();
    }
    project.SetCurrentAlignmentIndex(1);
    ASSERT_EQ(project.CurrentAlignment()->Name(), CString(L"Main"));
    const int ownApplications = project.CurrentAlignment()->NumberTemplateApplications();
    ASSERT_GT(ownApplications, 0);
    const int rampApplications = project.Alignment(2)->NumberTemplateApplications();
    Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_TEMPLATES, IDNO}});
    RunWithFile(*doc, ID_IMPORT_SBG_SECTIONS, Write("road.sec", kSbgSec));
    ASSERT_TRUE(doc->BackgroundImport().ImportFile() != nullptr) << "the import ended at once";
    if (c.deleteBefore) {
      ASSERT_TRUE(project.RemoveAlignment(0));
      ASSERT_EQ(project.CurrentAlignment()->Name(), CString(L"Main"));
    } else {
      project.SetCurrentAlignmentIndex(2);
      ASSERT_EQ(project.CurrentAlignment()->Name(), CString(L"Ramp"));
    }
    ASSERT_TRUE(ImportEnded(*doc));
    EXPECT_TRUE(answers.Other().empty()) << "a failure was reported";

    CGeoRoad* main = nullptr;
    CGeoRoad* ramp = nullptr;
    for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i) {
      if (project.Alignment(i)->Name() == CString(L"Main"))
        main = project.Alignment(i);
      else if (project.Alignment(i)->Name() == CString(L"Ramp"))
        ramp = project.Alignment(i);
    }
    ASSERT_NE(main, nullptr);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(main->NumberTemplateApplications(), ownApplications + 4) << "the kept templates were lost";
    EXPECT_EQ(ramp->NumberTemplateApplications(), rampApplications);
  }
}

// A chained centerline whose file fails to read, after the user agreed to remove the alignment's
// elements for it and for its companions: the removal is an undo step of its own, so undoing a
// later change keeps what the failed import left, and Undo before it brings the alignment back.
TEST_F(RoadImportCommands, AChainedCenterlineThatFailsToReadLeavesItsRemovalAsAnUndoStep)
{
  struct Case {
    const char* what;
    UINT command;
    const char* file;
    bool companions; // a profile and sections beside the file, taken and their parts removed
  } cases[] = {
      {"SBG", ID_IMPORT_SBG_CENTERLINE, "gone.lin", false},
      {"SBG with companions", ID_IMPORT_SBG_CENTERLINE, "gone.lin", true},
      {"Carlson", ID_IMPORT_CARLSON_CENTERLINE, "gone.cl", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = DocWithAlignment(L"Main");
    ASSERT_NE(doc, nullptr);
    CQJ3File& project = *doc->Project();
    struct Parts {
      int horizontal, vertical, templates;
      bool operator==(const Parts&) const = default;
    };
    const auto parts = [&] {
      const CGeoRoad* road = project.CurrentAlignment();
      return road ? Parts{road->NumberHorizontalElements(), road->NumberVerticalElements(),
                          road->NumberTemplates()}
                  : Parts{-1, -1, -1};
    };
    const Parts before = parts();
    ASSERT_GT(before.horizontal, 0);
    ASSERT_GT(before.vertical, 0);
    ASSERT_GT(before.templates, 0);
    if (c.companions) {
      Write("gone.prf", kSbgPrf);
      Write("gone.sec", kSbgSec);
    }
    Answers answers(std::map<UINT, int>{{IDS_ASK_REMOVE_HORIZONTAL, IDYES},
                                        {IDS_ASK_IMPORT_PROFILE_TOO, IDYES},
                                        {IDS_ASK_REMOVE_VERTICAL, IDYES},
                                        {IDS_ASK_IMPORT_SECTIONS_TOO, IDYES},
                                        {IDS_ASK_REMOVE_TEMPLATES, IDYES}});
    RunWithFile(*doc, c.command, Folder() / c.file);
    // The failure is told once the reader has ended.
    ASSERT_TRUE(velmora::test::PumpUntil(
        [&] { return !doc->BackgroundImport().IsRunning() && !answers.Other().empty(); }));
    const Parts left = parts();
    ASSERT_EQ(left.horizontal, 0) << "the removal the user agreed to was not made";
    if (c.companions) {
      ASSERT_EQ(left.vertical, 0);
      ASSERT_EQ(left.templates, 0);
    }

    CGeoPoint at(5, 5, 5);
    project.AddPointBasic(L"P1", L"", at, project.CreateNewLayer(L"PTS", 1, nullptr, nullptr), qjfile_PtGrid,
                          0, 1);
    doc->PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
    doc->Undo();
    EXPECT_EQ(project.NumberOfPoints(qjfile_AllLayers, 0), 0u);
    EXPECT_TRUE(parts() == left) << "undoing the later change took the removal with it";
    doc->Undo();
    EXPECT_TRUE(parts() == before) << "Undo did not bring the alignment back as it was";
    doc->Redo();
    EXPECT_TRUE(parts() == left) << "Redo did not give the removal back";
  }
}

// A road import that would have replaced the current alignment but whose file fails to read
// leaves nothing of that intent behind: the LandXML alignment import after it adds its alignment
// beside the current one, as it does in a project no road import touched.
TEST_F(RoadImportCommands, AFailedRoadImportLeavesTheNextLandXmlAlignmentBesideTheCurrentOne)
{
  const std::string landXml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
      "<Alignments><Alignment name=\"Haul\" staStart=\"0\" length=\"100\"><CoordGeom>"
      "<Line><Start>0 0</Start><End>0 100</End></Line></CoordGeom></Alignment>"
      "</Alignments>\r\n</LandXML>\r\n";
  struct Case {
    const char* what;
    UINT command;
    const char* file; // missing
  } cases[] = {
      {"SBG profile", ID_IMPORT_SBG_PROFILE, "gone.prf"},
      {"SBG sections", ID_IMPORT_SBG_SECTIONS, "gone.sec"},
      {"SBG centerline", ID_IMPORT_SBG_CENTERLINE, "gone.lin"},
      {"Carlson centerline", ID_IMPORT_CARLSON_CENTERLINE, "gone.cl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = DocWithAlignment(L"Main");
    ASSERT_NE(doc, nullptr);
    Answers answers(std::map<UINT, int>{});
    RunWithFile(*doc, c.command, Folder() / c.file);
    ASSERT_TRUE(velmora::test::PumpUntil([&] {
      return !doc->BackgroundImport().IsRunning() && !answers.Other().empty();
    })) << "the failure was not told";
    ASSERT_EQ(doc->Project()->NumberOfAlignments(), 1);

    RunWithFile(*doc, ID_IMPORT_LANDXML, Write("haul.xml", landXml));
    ASSERT_TRUE(ImportEnded(*doc));
    CQJ3File& project = *doc->Project();
    ASSERT_EQ(project.NumberOfAlignments(), 2) << "the current alignment was replaced";
    std::vector<std::wstring> names;
    for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i)
      names.push_back(project.Alignment(i)->Name().GetString());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Main", L"Haul"}));
  }
}
