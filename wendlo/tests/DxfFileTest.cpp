/*
 * Checks CDxfFile on small drawings built in memory as lists of group code and value. Drawing
 * wraps the entities in sections, Dxf turns the list into file text, and the fixture writes it to
 * a scratch folder for the reader to open. Some tests pull entities one at a time with StartLoad
 * and LoadNextEntity; the others let StartLoading read on a background thread, which reports
 * through the callbacks in Reports. What those callbacks store is shared between two threads, so
 * Reports guards it with a mutex and wakes the waiting test through a condition variable.
 */
#include "orbisk/ieObjects/IEAutoCADUtils.h"
#include "pemrin/QuantityUnits.h"
#include "testsupport/DxfBinary.h"
#include "testsupport/FuzzSeeds.h"
#include "wendlo/DxfFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each entry is split at its first bar into the two lines of a DXF group, so "10|100" becomes a
// line with 10 and a line with 100. A value may contain further bars, but an entry without one
// would be written whole on both lines.
std::string Dxf(const std::vector<std::string>& pairs)
{
  std::string out;
  for (const std::string& p : pairs) {
    const std::size_t bar = p.find('|');
    out += p.substr(0, bar) + "\n" + p.substr(bar + 1) + "\n";
  }
  return out;
}

class DxfFileTest : public ::testing::Test {
protected:
  // Every call with the default name overwrites the same drawing.dxf, so an earlier drawing is
  // gone after the next call. The counter gives each seed its own name all the same.
  std::wstring Write(const std::string& bytes, const std::string& name = "drawing.dxf")
  {
    m_folder = std::filesystem::temp_directory_path() / ("wendlo_dxf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
    const auto path = m_folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("wendlo-dxffile", name + std::to_string(++m_count), bytes);
    return path.wstring();
  }
  void TearDown() override
  {
    std::error_code ignored;
    // A test that never calls Write leaves m_folder empty, and then there is nothing to remove.
    std::filesystem::remove_all(m_folder, ignored);
  }

  std::filesystem::path m_folder;
  int m_count = 0;
  CIEAutoCADUtils m_palette;
};

// An LTYPE table comes first, so the reader has to pass over a table that is not the layer table.
// The negative colour -5 marks the layer Off as switched off with colour 5.
const std::vector<std::string> kTables = {"0|SECTION", "2|TABLES", "0|TABLE", "2|LTYPE", "0|ENDTAB", "0|TABLE",
                                          "2|LAYER",   "70|2",     "0|LAYER", "2|Road",  "62|3",     "0|LAYER",
                                          "2|Off",     "62|-5",    "0|ENDTAB", "0|ENDSEC"};

std::string Drawing(const std::vector<std::string>& entities, bool tables = true)
{
  std::vector<std::string> all = tables ? kTables : std::vector<std::string>();
  all.insert(all.end(), {"0|SECTION", "2|ENTITIES"});
  all.insert(all.end(), entities.begin(), entities.end());
  all.insert(all.end(), {"0|ENDSEC", "0|EOF"});
  return Dxf(all);
}

// Collects what the background reading reports.
struct Reports {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> errors;
  bool ended = false;
  int points = 0;
  int faces = 0;
  int capacity = 0;
  std::vector<geo_nee> firstFace;
  CDxfFile* file = nullptr;
  // With a gate: the count callback at `gateAt` waits until the test opens it.
  int gateAt = -1;
  bool atGate = false;
  bool gateOpen = false;

  static void Count(int count, void* user)
  {
    auto* r = static_cast<Reports*>(user);
    std::unique_lock<std::mutex> lock(r->mutex);
    // The wait releases the mutex while the reading thread is held here, so the test can take it,
    // act and open the gate. The predicate is checked again after every wake-up. The default
    // gateAt of -1 is meant to match no count.
    if (count == r->gateAt) {
      r->atGate = true;
      r->changed.notify_all();
      r->changed.wait(lock, [r] { return r->gateOpen; });
    }
  }
  static void Error(dxffile_Error error, void* user)
  {
    auto* r = static_cast<Reports*>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->errors.push_back(error);
    r->changed.notify_all();
  }
  static void End(void* user)
  {
    // The arrays live until the thread ends: they are looked at here.
    auto* r = static_cast<Reports*>(user);
    std::lock_guard<std::mutex> lock(r->mutex);
    r->ended = true;
    r->points = r->file->NumberOfPoints();
    r->faces = r->file->NumberOfTriangles();
    r->capacity = r->file->TriangleCapacity();
    if (r->faces > 0)
      r->firstFace.assign(r->file->Triangles(), r->file->Triangles() + 3);
    r->changed.notify_all();
  }
};

} // namespace

TEST_F(DxfFileTest, TheLayerTableGivesNamesColoursAndOnFlags)
{
  CDxfFile file;
  dxffile_Error error = dxffile_Stopped;
  ASSERT_EQ(file.Open(Write(Drawing({})).c_str(), nullptr, &error), 1);
  ASSERT_EQ(file.NumberOfLayers(), 2);
  CString name;
  int on = -1;
  DWORD colour = 0;
  ASSERT_EQ(file.GetNthLayer(0, &name, &on, &colour), 1);
  EXPECT_EQ(name, CString(L"Road"));
  EXPECT_EQ(on, 1);
  EXPECT_EQ(colour, m_palette.Convert256ToRGB(3));
  ASSERT_EQ(file.GetNthLayer(1, &name, &on, &colour), 1);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(colour, m_palette.Convert256ToRGB(5));
  // The table has two layers, so index 2 is just past the end.
  EXPECT_EQ(file.GetNthLayer(2, &name, &on, &colour), 0);
  // Layer names are found without regard to case.
  EXPECT_EQ(file.LayerIndexByName(L"ROAD"), 0);
  EXPECT_EQ(file.LayerIndexByName(L"none"), -1);
}

TEST_F(DxfFileTest, EntitiesAreReadOneByOne)
{
  CQuantityUnits* units = CQuantityUnits::LocalInstance();
  units->SetHorizontalDistance(hdist_Meters);
  units->SetVerticalDistance(vdist_Meters);
  // The list covers several special cases: an entity name in lower case, a LINE with its own
  // colour on a layer that is off, colour 256 for by layer, and a POLYLINE whose 70|1 marks it as
  // closed.
  const std::string drawing =
      Drawing({"0|point", "10|9", "0|POINT", "8|Road", "10|100", "20|200", "30|5", "0|LINE", "8|Off", "62|1",
               "10|1", "20|2", "30|3", "11|4", "21|5", "31|6", "0|TEXT", "8|Road", "10|1", "20|2", "30|0", "40|2.5",
               "1|Label", "50|90", "0|POLYLINE", "8|Road", "62|256", "66|1", "70|1", "0|VERTEX", "10|7", "20|8",
               "30|9", "0|SEQEND", "0|3DFACE", "10|0", "20|0", "30|1", "11|1", "21|0", "31|2", "12|1", "22|1",
               "32|3", "13|1", "23|1", "33|3"});
  // The same drawing is read in both file forms, so both have to pass exactly the same checks.
  for (const bool binary : {false, true}) {
    CDxfFile file;
    dxffile_Error error = dxffile_Stopped;
    ASSERT_EQ(file.Open(Write(binary ? testsupport::AsciiToBinaryDxf(drawing) : drawing).c_str(), units, &error), 1);
    ASSERT_EQ(file.StartLoad(&error, 0), 1);
    CString layer;
    DWORD colour = 0;

    ASSERT_EQ(file.LoadNextEntity(), 1); // "point" in lower case is no entity
    dxf_point point{};
    ASSERT_EQ(file.GetEntity(DXF_ENTITY_POINT, &point, &layer, &colour), 1);
    // Group 10 is x and becomes east, group 20 is y and becomes north; 100 and 200 differ so that
    // a swap shows.
    EXPECT_EQ(point.point.east, 100.0);
    EXPECT_EQ(point.point.north, 200.0);
    EXPECT_EQ(point.point.elev, 5.0);
    EXPECT_EQ(layer, CString(L"Road"));
    EXPECT_EQ(colour, m_palette.Convert256ToRGB(3)); // by layer
    // Asking for another type than that of the current entity is refused, here even without any
    // place to store a result.
    EXPECT_EQ(file.GetEntity(DXF_ENTITY_LINE, nullptr, nullptr, nullptr), 0);

    ASSERT_EQ(file.LoadNextEntity(), 1);
    dxf_line line{};
    ASSERT_EQ(file.GetEntity(DXF_ENTITY_LINE, &line, &layer, &colour), 1);
    EXPECT_EQ(line.end.east, 4.0);
    EXPECT_EQ(line.end.north, 5.0);
    EXPECT_EQ(line.end.elev, 6.0);
    // The entity's own colour 1 wins over colour 5 of its layer, and the entity is read although
    // the layer is off.
    EXPECT_EQ(colour, m_palette.Convert256ToRGB(1));

    ASSERT_EQ(file.LoadNextEntity(), 1);
    dxf_text text{};
    ASSERT_EQ(file.GetEntity(DXF_ENTITY_TEXT, &text, &layer, &colour), 1);
    EXPECT_EQ(std::wstring(text.text), L"Label");
    EXPECT_FLOAT_EQ(text.height, 2.5f);
    // The file gives the angle as 90 degrees; the reader returns radians.
    EXPECT_FLOAT_EQ(text.rotation, static_cast<float>(M_PI / 2));

    ASSERT_EQ(file.LoadNextEntity(), 1);
    EXPECT_EQ(file.EntityType(), DXF_ENTITY_POLYLINE);
    ASSERT_EQ(file.LoadNextEntity(), 1);
    dxf_vertex vertex{};
    ASSERT_EQ(file.GetEntity(DXF_ENTITY_VERTEX, &vertex, &layer, &colour), 1);
    EXPECT_EQ(vertex.point.north, 8.0);
    ASSERT_EQ(file.LoadNextEntity(), 1);
    // The SEQEND group carries no flag itself: that the line is closed comes from the POLYLINE
    // read before it, so the reader has to remember it across the vertices.
    EXPECT_EQ(file.EntityType(), DXF_ENTITY_SEQEND_CLOSED);

    ASSERT_EQ(file.LoadNextEntity(), 1);
    dxf_3dface face{};
    ASSERT_EQ(file.GetEntity(DXF_ENTITY_3DFACE, &face, &layer, &colour), 1);
    EXPECT_EQ(face.corner[2].north, 1.0);
    EXPECT_EQ(face.corner[2].elev, 3.0);

    EXPECT_EQ(file.LoadNextEntity(), 0); // ENDSEC
    // After ENDSEC only the EOF group is left, so another call runs out of file and throws instead
    // of returning 0 again.
    EXPECT_THROW(file.LoadNextEntity(), FGETS_EXCEPTION);
  }
  CQuantityUnits::DestroyLocalInstance(units);
}

TEST_F(DxfFileTest, CoordinatesAreConvertedFromTheDisplayUnits)
{
  CQuantityUnits* units = CQuantityUnits::LocalInstance();
  units->SetHorizontalDistance(hdist_IntFeet);
  units->SetVerticalDistance(vdist_Meters);
  CDxfFile file;
  ASSERT_EQ(file.Open(Write(Drawing({"0|POINT", "10|100", "20|200", "30|5"})).c_str(), units, nullptr), 1);
  file.StartLoad(nullptr, 0);
  ASSERT_EQ(file.LoadNextEntity(), 1);
  dxf_point point{};
  ASSERT_EQ(file.GetEntity(DXF_ENTITY_POINT, &point, nullptr, nullptr), 1);
  // 100 international feet of 0.3048 m are 30.48 m, and 200 are 60.96 m. The elevation follows the
  // vertical unit, metres, and stays at 5.
  EXPECT_NEAR(point.point.east, 30.48, 1e-9);
  EXPECT_NEAR(point.point.north, 60.96, 1e-9);
  EXPECT_EQ(point.point.elev, 5.0);
  CQuantityUnits::DestroyLocalInstance(units);
}

TEST_F(DxfFileTest, ADrawingWithoutTablesHasNoLayersAndIsReadFromItsStart)
{
  CDxfFile file;
  dxffile_Error error = dxffile_Stopped;
  ASSERT_EQ(file.Open(Write(Drawing({"0|POINT", "10|1", "20|2"}, false)).c_str(), nullptr, &error), 1);
  EXPECT_EQ(file.NumberOfLayers(), 0);
  file.StartLoad(&error, 0);
  ASSERT_EQ(file.LoadNextEntity(), 1);
  EXPECT_EQ(file.EntityType(), DXF_ENTITY_POINT);
}

TEST_F(DxfFileTest, OpenFailuresGiveErrorZero)
{
  CDxfFile file;
  // Set to a different value first, and again before the second call, so that the code checked
  // afterwards must come from Open.
  dxffile_Error error = dxffile_Stopped;
  EXPECT_EQ(file.Open(L"/no/such/folder/x.dxf", nullptr, &error), 0);
  EXPECT_EQ(error, dxffile_OpenFailed);
  error = dxffile_Stopped;
  EXPECT_EQ(file.Open(L"/no/such/folder/x.dxf", nullptr, &error, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(error, dxffile_OpenFailed);
  EXPECT_EQ(file.StartLoading(), 0);
}

TEST_F(DxfFileTest, TheBackgroundReadingCollectsPointsAndFaces)
{
  std::vector<std::string> entities = {"0|POINT", "10|100", "20|200", "30|7", "0|TEXT", "10|1", "1|x"};
  // 501 faces are one more than an array of 500 can hold, so the test covers growth while reading.
  // The TEXT entity before them is counted neither as a point nor as a face.
  for (int i = 0; i < 501; ++i)
    entities.insert(entities.end(), {"0|3DFACE", "10|" + std::to_string(i), "20|0", "30|1", "11|1", "21|0", "31|2",
                                     "12|1", "22|1", "32|3"});
  struct Case {
    const char* name;
    std::string bytes;
    bool ended;
    std::vector<int> errors;
  };
  const std::string full = Drawing(entities);
  const std::vector<Case> cases = {
      {"whole drawing", full, true, {}},
      {"binary drawing", testsupport::AsciiToBinaryDxf(full), true, {}},
      {"ends before ENDSEC", Dxf({"0|SECTION", "2|ENTITIES", "0|POINT", "10|1"}), false, {dxffile_ReadFailed}},
      {"no ENTITIES", Dxf({"0|SECTION", "2|HEADER", "0|ENDSEC", "0|EOF"}), false, {dxffile_ReadFailed}},
  };
  for (const Case& c : cases) {
    // Declared before the reader and therefore destroyed after it, so the pointer handed to the
    // callbacks stays valid as long as the reader exists.
    Reports reports;
    CDxfFile file;
    reports.file = &file;
    dxffile_Error error = dxffile_Stopped;
    ASSERT_EQ(file.Open(Write(c.bytes).c_str(), nullptr, &error, &Reports::Count, &Reports::Error, &Reports::End,
                        &reports),
              1)
        << c.name;
    ASSERT_EQ(file.StartLoading(), 1) << c.name;
    {
      std::unique_lock<std::mutex> lock(reports.mutex);
      // Either outcome ends the wait, since a reading that fails reports an error and never calls
      // End. Waiting for End alone would hang in the last two cases.
      reports.changed.wait(lock, [&] { return reports.ended || !reports.errors.empty(); });
    }
    // The fields are read without the lock from here on, which relies on the thread having ended.
    file.StopLoading();
    EXPECT_EQ(reports.ended, c.ended) << c.name;
    EXPECT_EQ(reports.errors, c.errors) << c.name;
    if (c.ended) {
      EXPECT_EQ(reports.points, 1) << c.name;
      EXPECT_EQ(reports.faces, 501) << c.name;
      EXPECT_EQ(reports.capacity, 1000) << c.name; // grown twice
      ASSERT_EQ(reports.firstFace.size(), 3u);
      EXPECT_EQ(reports.firstFace[2].north, 1.0);
      EXPECT_EQ(reports.firstFace[2].east, 1.0);
      EXPECT_EQ(reports.firstFace[2].elev, 3.0);
    }
    EXPECT_EQ(file.NumberOfTriangles(), 0) << c.name; // freed at the thread's end
  }
}

TEST_F(DxfFileTest, AStopEndsTheBackgroundReadingWithErrorThree)
{
  std::vector<std::string> entities;
  for (int i = 0; i < 100; ++i)
    entities.insert(entities.end(), {"0|POINT", "10|" + std::to_string(i), "20|0"});
  Reports reports;
  // Holding the thread at count 10 of 100 makes the outcome certain: the reading cannot finish
  // before the stop is requested.
  reports.gateAt = 10;
  CDxfFile file;
  reports.file = &file;
  dxffile_Error error = dxffile_OpenFailed;
  ASSERT_EQ(file.Open(Write(Drawing(entities)).c_str(), nullptr, &error, &Reports::Count, &Reports::Error,
                      &Reports::End, &reports),
            1);
  ASSERT_EQ(file.StartLoading(), 1);
  {
    std::unique_lock<std::mutex> lock(reports.mutex);
    reports.changed.wait(lock, [&] { return reports.atGate; });
    // Only the request is made while the thread is held. StopLoading has to wait until the gate is
    // open and the lock released, because the thread needs both to get out of its callback and
    // end.
    file.RequestStop();
    reports.gateOpen = true;
    reports.changed.notify_all();
  }
  file.StopLoading();
  EXPECT_FALSE(reports.ended);
  EXPECT_EQ(reports.errors, std::vector<int>{dxffile_Stopped});
}

TEST_F(DxfFileTest, CloseWhileLoadingStopsTheThreadFirst)
{
  std::vector<std::string> entities;
  // Enough faces that the reading is likely still under way when Close is called. Nothing holds
  // the thread here, so it may also finish first, and the last check accepts both outcomes.
  for (int i = 0; i < 2000; ++i)
    entities.insert(entities.end(), {"0|3DFACE", "10|1", "11|2", "12|3"});
  Reports reports;
  CDxfFile file;
  reports.file = &file;
  ASSERT_EQ(file.Open(Write(Drawing(entities)).c_str(), nullptr, nullptr, &Reports::Count, &Reports::Error,
                      &Reports::End, &reports),
            1);
  ASSERT_EQ(file.StartLoading(), 1);
  file.Close(); // joins before freeing what the thread writes
  EXPECT_EQ(file.NumberOfTriangles(), 0);
  std::lock_guard<std::mutex> lock(reports.mutex);
  EXPECT_TRUE(reports.ended || reports.errors == std::vector<int>{dxffile_Stopped});
}
