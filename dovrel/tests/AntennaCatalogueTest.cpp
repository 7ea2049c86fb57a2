/*
 * Checks the antenna models against a table of expected values, then their height arithmetic,
 * copying and radio checks, and last the factory that creates them by identifier, string id or
 * machine-file record and lists them in a combo box. The table is the shared reference: the first
 * test compares each model with its row, and a factory test walks the same rows to count the
 * models the factory offers. Factory tests work on one shared instance and end by destroying it,
 * so each starts anew. The tests need the program's string resources, and the combo test needs a
 * real window.
 */
#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/AntennaFactory.h"

#include "pemrin/ComboBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Pairs a new antenna with its class's static identifier. The static function can't be reached
// through the base pointer, so it has to be read while the concrete type is still known.
struct Made {
  std::unique_ptr<CGNSSAntenna> antenna;
  std::wstring staticIdentifier;
};

// The template argument is the one place where a row names its concrete class; from here on the
// test sees the model through the CGNSSAntenna interface.
template <class Model> Made Make()
{
  return Made{std::make_unique<Model>(), Model::StaticIdentifier()};
}

// One expected model. Rows are filled by position, so a new field or a changed order has to be
// carried through the whole table; several neighbours share a type, and a swap among them would
// still compile.
struct Row {
  // A function, not an object: each call builds a new antenna, so the defaults checked at the end
  // of the row test are not disturbed by earlier use.
  std::function<Made()> make;
  // Can't be worked out from the class name: CAntennaHalvexKelbrun answers "Halvex Stremvo", for
  // instance. The factory looks models up by this string.
  const wchar_t* identifier;
  UINT stringId;
  // The display text behind stringId, which may differ from the identifier: "Halvex Lunvast" is
  // shown as "Halvex Drosvel". It is not compared when stringId is 0.
  const wchar_t* text;
  // Lengths compared exactly, so a literal here must give the same double as the model's. The
  // height test shows their parts: vOffset is added to the height derived from a slant distance,
  // vOffsetBase to the vertical height. The baseline is other than 0 in the two "twin" rows alone.
  double radius, vOffset, vOffsetBase, baseline;
  // The plain fields are the ids answered for false, the Pz ones those for true. Many models
  // answer the same id for both; Esvoran has 15049 and 15050 for the slant picture.
  UINT slant, slantPz, vert, vertPz;
  // Bit mask that PopulateCombo filters on, with one mask of wanted bits and one of unwanted bits.
  WORD suitability;
  // Comma-separated words searched with Has. A word that is absent is tested too: the matching
  // query must then give the opposite answer.
  std::wstring traits;
  std::wstring radio; // as the catalogue writes it: "\"type\", COM n, b baud"
};

// The catalogue's rows, as the models' documentation gives them.
const Row kRows[] = {
    {[] { return Make<CAntennaHalvexEbriskInLine>(); }, L"Halvex Ebrisk InLine", 15963, L"Halvex Twin (Lorquin)", 0.07, 0.0268, 0.0543, 0.32, 0, 0, 0, 0, 0x0011, L"twin", L""},
    {[] { return Make<CAntennaAshtechGeodetic3>(); }, L"Ashtech Geodetic 3", 15052, L"Ashtech Geodetic III", 0.1737, 0.0257, 0.0839, 0, 15027, 15027, 15028, 15028, 0x0, L"", L""},
    {[] { return Make<CAntennaHalvexSubrel>(); }, L"Halvex Subrel", 15928, L"Halvex Subrel", 0.163, 0.0775, 0.0805, 0, 15080, 15080, 15081, 15081, 0x0005, L"", L""},
    {[] { return Make<CAntennaHalvexVelgrast>(); }, L"Halvex Velgrast", 15929, L"Halvex Velgrast", 0.1737, 0.0257, 0.0839, 0, 15027, 15027, 15028, 15028, 0x0005, L"", L""},
    {[] { return Make<CAntennaHalvexDremo>(); }, L"Halvex Dremo", 15938, L"Halvex Dremo", 0.076, 0.0755, 0.106, 0, 15055, 15055, 15056, 15056, 0x0006, L"integrated", L"\"Pacific Crest PDL\""},
    {[] { return Make<CAntennaHalvexOskvelt>(); }, L"Halvex Oskvelt", 15943, L"Halvex Oskvelt", 0.076, 0.0755, 0.106, 0, 15055, 15055, 15056, 15056, 0x0006, L"integrated", L"\"Pacific Crest PDL\""},
    {[] { return Make<CAntennaHalvexEsvoran>(); }, L"Halvex Esvoran", 15944, L"Halvex Esvoran", 0.076, 0.0755, 0.106, 0, 15049, 15050, 15051, 15052, 0x000E, L"integrated", L""},
    {[] { return Make<CAntennaHalvexEsvoranSorvik>(); }, L"Halvex Esvoran Sorvik", 15945, L"Halvex Esvoran (pzGPS)", 0.076, 0.0755, 0.106, 0, 15049, 15049, 15051, 15051, 0x000A, L"control point, integrated", L""},
    {[] { return Make<CAntennaHalvexMornavik>(); }, L"Halvex Mornavik", 15946, L"Halvex Mornavik", 0.076, 0.0755, 0.106, 0, 15049, 15050, 15051, 15052, 0x020E, L"integrated", L"\"Pacific Crest PDL\""},
    {[] { return Make<CAntennaHalvexMornavikSorvik>(); }, L"Halvex Mornavik Sorvik", 15947, L"Halvex Mornavik (pzGPS)", 0.076, 0.0755, 0.106, 0, 15049, 15049, 15051, 15051, 0x000A, L"control point, integrated", L""},
    {[] { return Make<CAntennaHalvexUlvesk>(); }, L"Halvex Ulvesk", 15953, L"Halvex Ulvesk", 0.076, 0.0755, 0.106, 0, 15049, 15050, 15051, 15052, 0x000E, L"integrated, radio check", L"\"Internal UHF\""},
    {[] { return Make<CAntennaHalvexUlveskSorvik>(); }, L"Halvex Ulvesk Sorvik", 15954, L"Halvex Ulvesk (pzGPS)", 0.076, 0.0755, 0.106, 0, 15049, 15049, 15051, 15051, 0x000A, L"control point, integrated, radio check", L""},
    {[] { return Make<CAntennaHalvexPallix>(); }, L"Halvex Pallix", 15955, L"Halvex Pallix-2", 0.122, 0.021, 0.0536, 0, 15059, 15059, 15060, 15060, 0x020E, L"", L""},
    {[] { return Make<CAntennaHalvexPallix3UHF>(); }, L"Halvex Pallix3 UHF", 15956, L"Halvex Pallix-3 w/UHF", 0.122, 0.0715, 0.114, 0, 15057, 15057, 15058, 15058, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexMCSorvik>(); }, L"Halvex MC Sorvik 1", 15961, L"Halvex Amvrell-MC (pzGPS)", 0.07, 0.0268, 0.0543, 0, 15078, 15078, 15079, 15079, 0x0089, L"control point", L""},
    {[] { return Make<CAntennaHalvexMCType1>(); }, L"Halvex MC Type 1", 15962, L"Halvex Machine Ant. (Rev 1)", 0.165, 0.0185, 0.05, 0, 0, 0, 0, 0, 0x0001, L"", L""},
    {[] { return Make<CAntennaHalvexCimbrel>(); }, L"Halvex Cimbrel", 15969, L"Halvex Cimbrel", 0.07, 0.0268, 0.0543, 0, 15080, 15080, 15081, 15081, 0x022E, L"", L""},
    {[] { return Make<CAntennaHalvexNarvost>(); }, L"Halvex Narvost", 15970, L"Halvex Narvost", 0.07, 0.0268, 0.0543, 0, 15078, 15078, 15079, 15079, 0x0006, L"", L""},
    {[] { return Make<CAntennaHalvexLembrisk>(); }, L"Halvex Lembrisk", 15971, L"Halvex Lembrisk", 0.07, 0.0268, 0.0543, 0, 15078, 15078, 15079, 15079, 0x0401, L"", L""},
    {[] { return Make<CAntennaHalvexSivranoA>(); }, L"Halvex Sivrano A", 15975, L"Halvex Sivrano-1 (SD)", 0.1855, 0.0475, 0.106, 0, 15083, 15083, 15084, 15084, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexSivranoB>(); }, L"Halvex Sivrano B", 15976, L"Halvex Sivrano-2 (DD)", 0.1855, 0.0546, 0.1131, 0, 15083, 15083, 15084, 15084, 0x0004, L"", L""},
    {[] { return Make<CAntennaHelperFenmarl>(); }, L"Fenmarl Helper", 0, L"", 0, 0, 0, 0, 0, 0, 0, 0, 0x0, L"radio check", L""},
    {[] { return Make<CAntennaHalvexZandrel>(); }, L"Halvex Zandrel", 15931, L"Halvex Zandrel", 0.0967, 0.0638, 0.2338, 0, 15033, 15034, 15035, 15036, 0x020E, L"integrated", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaHalvexZandrelSorvik>(); }, L"Halvex Zandrel Sorvik", 15932, L"Halvex Zandrel (pzGPS)", 0.0967, 0.0638, 0.2338, 0, 15033, 15033, 15035, 15035, 0x000A, L"control point, integrated", L""},
    {[] { return Make<CAntennaHalvexQuibrel>(); }, L"Halvex Quibrel", 15948, L"Halvex Quibrel", 0.076, 0.0755, 0.106, 0, 15049, 15050, 15051, 15052, 0x000E, L"integrated", L"\"Satel Internal UHF\""},
    {[] { return Make<CAntennaHalvexQuibrelSorvik>(); }, L"Halvex Quibrel Sorvik", 15949, L"Halvex Quibrel (pzGPS)", 0.07775, 0.0754, 0.1059, 0, 15049, 15049, 15051, 15051, 0x000A, L"control point, integrated", L""},
    {[] { return Make<CAntennaHalvexBrenvask>(); }, L"Halvex Brenvask", 15939, L"Halvex Brenvask", 0.076, 0.0755, 0.106, 0, 15049, 15050, 15051, 15052, 0x000E, L"integrated, radio check", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaHalvexTulmira>(); }, L"Halvex Tulmira", 15941, L"Halvex Tulmira", 0.076, 0.0755, 0.106, 0, 15049, 15050, 15051, 15052, 0x000E, L"integrated, radio check", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaHalvexBrenvaskSorvik>(); }, L"Halvex Brenvask Sorvik", 15940, L"Halvex Brenvask (pzGPS)", 0.076, 0.0755, 0.106, 0, 15049, 15049, 15051, 15051, 0x000A, L"control point, integrated, radio check", L""},
    {[] { return Make<CAntennaHalvexTulmiraSorvik>(); }, L"Halvex Tulmira Sorvik", 15942, L"Halvex Tulmira (pzGPS)", 0.076, 0.0755, 0.106, 0, 15049, 15049, 15051, 15051, 0x000A, L"control point, integrated, radio check", L""},
    {[] { return Make<CAntennaHalvexIvrosk>(); }, L"Halvex Ivrosk", 15930, L"Havrett Internal (Single Freq.)", 0, 0, 0, 0, 15047, 15047, 15047, 15047, 0x006A, L"integrated, COM 6 only", L"\"Direct Network Connection\", COM 3, 115200 baud"},
    {[] { return Make<CAntennaHalvexGelvorn>(); }, L"Halvex Gelvorn", 15964, L"Halvex Udvarel", 0.05, 0.038, 0.076, 0, 15068, 15068, 15069, 15069, 0x002E, L"", L""},
    {[] { return Make<CAntennaHalvexCimbrelSorvik>(); }, L"Halvex Cimbrel Sorvik", 15972, L"Halvex Cimbrel (pzGPS)", 0.07, 0.0268, 0.0543, 0, 15080, 15080, 15081, 15081, 0x002A, L"control point", L""},
    {[] { return Make<CAntennaHalvexKelbrun>(); }, L"Halvex Stremvo", 15937, L"Halvex Stremvo", 0.089, 0.0563, 0.1115, 0, 15094, 15095, 15092, 15093, 0x020E, L"integrated", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaHalvexZandrelBemrold>(); }, L"Halvex Zandrel Bemrold", 15933, L"Halvex Zandrel Bemrold", 0.0958, 0.0658, 0.2832, 0, 15029, 15030, 15031, 15032, 0x020E, L"integrated", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaHalvexUstovin>(); }, L"Halvex Ustovin", 15934, L"Halvex Ustovin", 0.0975, 0.0721, 0.2356, 0, 15041, 15042, 15043, 15044, 0x000E, L"integrated", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaHalvexUstovinSorvik>(); }, L"Halvex Ustovin Sorvik", 15935, L"Halvex Ustovin (pzGPS)", 0.0975, 0.0721, 0.2356, 0, 15041, 15041, 15043, 15043, 0x000A, L"control point, integrated", L""},
    {[] { return Make<CAntennaHalvexUstovinBemrold>(); }, L"Halvex Ustovin Bemrold", 15936, L"Halvex Ustovin Bemrold", 0.0975, 0.0721, 0.2852, 0, 15037, 15038, 15039, 15040, 0x000E, L"integrated", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaInternalGPS>(); }, L"Internal GPS antenna", 15422, L"Internal GPS antenna", 0, 0, 0, 0, 15047, 15047, 15047, 15047, 0x0102, L"integrated, COM 2 only", L"\"Direct Network Connection\", COM 2, 115200 baud"},
    {[] { return Make<CAntennaHalvexLunvast>(); }, L"Halvex Lunvast", 15950, L"Halvex Drosvel", 0.095, 0.0433, 0.0738, 0, 15054, 15054, 15053, 15053, 0x0006, L"one battery, integrated", L"\"Halvex Tervasc\""},
    {[] { return Make<CAntennaHalvexFamrok>(); }, L"Halvex Famrok", 15952, L"Halvex Famrok", 0.089, 0.0561, 0.1113, 0, 15094, 15095, 15092, 15093, 0x020E, L"integrated", L"\"Halvex Digital UHF\""},
    {[] { return Make<CAntennaHalvexRambrel>(); }, L"Halvex Rambrel", 15967, L"Halvex Rambrel", 0.09, 0.0356, 0.0631, 0, 15080, 15080, 15081, 15081, 0x022E, L"", L""},
    {[] { return Make<CAntennaHalvexObvenko>(); }, L"Halvex Obvenko", 15968, L"Halvex Obvenko", 0.09, 0.0356, 0.0631, 0, 15080, 15080, 15081, 15081, 0x0401, L"", L""},
    {[] { return Make<CAntennaHalvexTornavel>(); }, L"Halvex Tornavel", 15965, L"Halvex Tornavel", 0.09, 0.0388, 0.0663, 0, 15080, 15080, 15081, 15081, 0x002E, L"", L""},
    {[] { return Make<CAntennaHalvexIsvandro>(); }, L"Halvex Isvandro", 15966, L"Halvex Isvandro", 0.09, 0.0388, 0.0663, 0, 15080, 15080, 15081, 15081, 0x0401, L"", L""},
    {[] { return Make<CAntennaHalvexWemvart>(); }, L"Halvex Wemvart", 16073, L"Halvex Wemvart", 0.19, 0.0724, 0.1069, 0, 15106, 15106, 15108, 15108, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexWemvartDome>(); }, L"Halvex Wemvart Dome", 16072, L"Halvex Wemvart w. dome", 0.19, 0.069, 0.1035, 0, 15107, 15107, 15109, 15109, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexYostrel>(); }, L"Halvex Yostrel", 16068, L"Halvex Yostrel", 0.19, 0.081, 0.1155, 0, 15106, 15106, 15108, 15108, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexYostrelDome>(); }, L"Halvex Yostrel Dome", 16067, L"Halvex Yostrel w. dome", 0.19, 0.0771, 0.1116, 0, 15107, 15107, 15109, 15109, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexYeltrask>(); }, L"Halvex Yeltrask", 16070, L"Halvex Yeltrask", 0.19, 0.2413, 0.2413, 0, 15110, 15110, 15110, 15110, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexYeltraskDome>(); }, L"Halvex Yeltrask Dome", 16069, L"Halvex Yeltrask w. dome", 0.19, 0.2043, 0.2348, 0, 15107, 15107, 15109, 15109, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexBrundel>(); }, L"Halvex Brundel", 16071, L"Halvex Brundel", 0.07, 0.0515, 0.0515, 0, 15081, 15081, 15081, 15081, 0x0004, L"", L""},
    {[] { return Make<CAntennaHalvexEsmarel>(); }, L"Halvex Esmarel", 16123, L"Halvex Esmarel", 0.149, 0.0269, 0.0619, 0, 15059, 15059, 15060, 15060, 0x0004, L"", L""},
    {[] { return Make<CAntennaMireloOstwin>(); }, L"Mirelo Ostwin", 16087, L"Mirelo Ostwin", 0.089, 0.056, 0.1112, 0, 15103, 15104, 15101, 15102, 0x020E, L"integrated", L"\"Halvex Digital UHF 2\""},
    {[] { return Make<CAntennaMireloNorbisk>(); }, L"Mirelo Norbisk", 15873, L"Mirelo Tulvare/Norbisk", 0.02377, 0.1699, 0.1699, 0, 16400, 16400, 16400, 16400, 0x0006, L"no slant, one battery, integrated", L"\"Halvex Tervasc\""},
    {[] { return Make<CAntennaHalvexWanbrel>(); }, L"Halvex Wanbrel", 15876, L"Halvex Wanbrel", 0.1, 0.11291, 0.1129, 0, 16402, 16404, 16401, 16403, 0x020E, L"control point, no rim, integrated, tilt", L"\"Drelvin UHF\""},
    {[] { return Make<CAntennaHalvexGantrell>(); }, L"Halvex Gantrell", 16121, L"Halvex Gantrell", 0.1, 0.07688, 0.07687, 0, 16492, 16498, 15053, 16490, 0x020E, L"control point, no rim, integrated, tilt", L"\"Drelvin UHF\""},
    {[] { return Make<CAntennaHalvexPomvera>(); }, L"Halvex Pomvera", 16112, L"Halvex Pomvera", 0.065, 0.0791, 0.0791, 0, 16405, 16405, 16405, 16405, 0x1803, L"no slant, no rim, one battery, integrated", L""},
    {[] { return Make<CAntennaHalvexPomveraF>(); }, L"Halvex PomveraF", 16453, L"Halvex Pomvera(F)", 0.065, 0.0753, 0.0753, 0, 16405, 16405, 16405, 16405, 0x1001, L"no slant, no rim, integrated", L""},
    {[] { return Make<CAntennaMireloVimbrel>(); }, L"Mirelo Vimbrel", 16171, L"Mirelo Vimbrel", 0.1, 0.07688, 0.07687, 0, 15112, 16498, 15111, 16490, 0x0206, L"no rim, integrated, tilt", L"\"Drelvin UHF\""},
    {[] { return Make<CAntennaHalvexAmvrellMCF3>(); }, L"Halvex MC Sorvik 2", 16172, L"Halvex Amvrell-MC-F3 (pzGPS)", 0.09, 0.0388, 0.0663, 0, 15078, 15078, 15079, 15079, 0x0089, L"control point", L""},
    {[] { return Make<CAntennaHalvexLorquinF3>(); }, L"Halvex Ebrisk InLine 2", 16173, L"Halvex Twin (Lorquin-F3)", 0.09, 0.0388, 0.0663, 0.32, 0, 0, 0, 0, 0x0011, L"twin", L""},
};

// Plain substring search, so no trait may be spelled as part of another, or a row with the longer
// one would claim both. Empty traits match none of the words asked for.
bool Has(const std::wstring& traits, const wchar_t* trait)
{
  return traits.find(trait) != std::wstring::npos;
}

// The factory hands out raw pointers that the caller must delete; wrapping them at the call frees
// them even when an assertion leaves the test early.
std::unique_ptr<CGNSSAntenna> Owned(CGNSSAntenna* antenna)
{
  return std::unique_ptr<CGNSSAntenna>(antenna);
}

} // namespace

// Runs every row through the same checks. Nearly all are EXPECT, so one wrong value doesn't hide
// the others of that row or the rows after it.
TEST(AntennaCatalogue, EveryModelAnswersWithItsRow)
{
  // Guards against a row being dropped or added unnoticed; a new model means a new row and a new
  // count here.
  ASSERT_EQ(std::size(kRows), 62u);
  for (const Row& row : kRows) {
    // Adds the identifier to each failure message in this pass; without it a failure in the loop
    // wouldn't tell which model it belongs to.
    SCOPED_TRACE(platform::PathToUtf8(row.identifier));
    Made made = row.make();
    CGNSSAntenna& a = *made.antenna;
    EXPECT_EQ(a.Identifier(), row.identifier);
    EXPECT_EQ(made.staticIdentifier, row.identifier);
    EXPECT_EQ(a.StringID(), row.stringId);
    // The Fenmarl helper has string id 0 and therefore no text to load.
    if (row.stringId != 0) {
      CString text;
      EXPECT_TRUE(text.LoadString(row.stringId));
      EXPECT_EQ(std::wstring(text.GetString()), row.text);
    }
    EXPECT_EQ(a.Radius(), row.radius);
    EXPECT_EQ(a.VOffset(), row.vOffset);
    EXPECT_EQ(a.VOffsetBase(), row.vOffsetBase);
    EXPECT_EQ(a.Baseline(), row.baseline);
    EXPECT_EQ(a.SlantHeightBitmapID(false), row.slant);
    EXPECT_EQ(a.SlantHeightBitmapID(true), row.slantPz);
    EXPECT_EQ(a.VertHeightBitmapID(false), row.vert);
    EXPECT_EQ(a.VertHeightBitmapID(true), row.vertPz);
    EXPECT_EQ(a.Suitability(), row.suitability);
    EXPECT_EQ(a.IsDualAntenna(), Has(row.traits, L"twin"));
    EXPECT_EQ(a.IsSorvikCombo(), Has(row.traits, L"control point"));
    // The "no ..." traits are inverted: most models can measure slant and have a rim, so the table
    // marks the exceptions.
    EXPECT_EQ(a.CanMeasureSlant(), !Has(row.traits, L"no slant"));
    EXPECT_EQ(a.HasRimToMeasureTo(), !Has(row.traits, L"no rim"));
    EXPECT_EQ(a.HasOnlyOneInternalBattery(), Has(row.traits, L"one battery"));
    EXPECT_EQ(a.IsIntegratedAntennaAndGPS(), Has(row.traits, L"integrated"));
    EXPECT_EQ(a.HasIntegratedTiltFunction(), Has(row.traits, L"tilt"));
    EXPECT_FALSE(a.IsIntegratedAntennaAndGPSAndPZ());
    // 99 is neither a restricted port nor the -1 expected without a restriction, so a model that
    // leaves the argument unwritten fails below.
    int port = 99;
    const bool restricted = a.HasComPortRestriction(port);
    // The trailing space matters little to the match but keeps it to the two "COM n only" traits.
    // The COM port in the radio column is a separate string and is not looked at here.
    EXPECT_EQ(restricted, Has(row.traits, L"COM "));
    // The port must be written in both cases: 6 or 2 with a restriction, -1 without. Ivrosk
    // expects 6 here although its radio preference names COM 3, so the two ports are independent.
    EXPECT_EQ(port, Has(row.traits, L"COM 6") ? 6 : Has(row.traits, L"COM 2") ? 2 : -1);

    XMLGNSSRadio radio;
    // A marker no model prefers, so that setting the type, even to an empty text, shows up as a
    // change.
    radio.RadioType = L"(untouched)";
    const XMLGNSSRadio before = radio;
    a.RadioPreferences(radio);
    std::wstring written;
    // A record equal to its earlier copy means the model has no preference and leaves written
    // empty, as the rows with an empty radio column expect.
    if (!(radio == before)) {
      written = L"\"" + std::wstring(radio.RadioType.GetString()) + L"\"";
      // Port and baud rate are appended together when either differs from the record's defaults.
      // Ivrosk changes them and gives the type followed by ", COM 3, 115200 baud"; Dremo gives its
      // quoted type alone.
      if (radio.ComPortNum != before.ComPortNum || radio.BaudRate != before.BaudRate)
        written += L", COM " + std::to_wstring(radio.ComPortNum) + L", " + std::to_wstring(radio.BaudRate) + L" baud";
    }
    EXPECT_EQ(written, row.radio);

    // From here on the values are the same for every model: the state of a new antenna, with a
    // slant distance of 2.0 as its entered height.
    EXPECT_EQ(a.Name(), L"Antenna");
    EXPECT_EQ(a.SlopeDist(), 2.0);
    EXPECT_EQ(a.IsSlopeDist(), 1);
    EXPECT_EQ(a.EbriskOrientationOffset(), 0.0);
  }
}

// Walks one antenna through slant entry, vertical entry and unset heights. The steps build on each
// other, as both the antenna and the point keep their state, so their order matters.
TEST(AntennaCatalogue, HeightsFollowTheModelsGeometry)
{
  CAntennaHalvexLembrisk lembrisk; // radius 0.07, offsets 0.0268 and 0.0543
  // The slant distance is the hypotenuse and the radius the horizontal leg, so the vertical leg
  // for the default 2.0 is sqrt(4 - 0.0049), about 1.99877.
  const double slant = std::sqrt(2.0 * 2.0 - 0.07 * 0.07);
  // About 1.99877 + 0.0268 = 2.02557 up to the phase centre; the vertical height then takes off
  // the base offset, 2.02557 - 0.0543 = 1.97127.
  EXPECT_DOUBLE_EQ(lembrisk.APCDist(), slant + 0.0268);
  EXPECT_DOUBLE_EQ(lembrisk.VertDist(), slant + 0.0268 - 0.0543);

  // Here 0.0025 - 0.0049 would put a negative number under the root. The height is 0.05 itself,
  // which gives 0.0768 with the offset.
  lembrisk.SetSlopeDist(0.05); // not longer than the radius: taken as the height itself
  EXPECT_DOUBLE_EQ(lembrisk.APCDist(), 0.05 + 0.0268);
  // The boundary: a distance equal to the radius also counts as the height, giving 0.0968. The
  // root would give 0 and so just 0.0268.
  lembrisk.SetSlopeDist(0.07);
  EXPECT_DOUBLE_EQ(lembrisk.APCDist(), 0.07 + 0.0268);

  lembrisk.SetSlopeDist(1.5);
  // sqrt(2.25 - 0.0049) is about 1.49837, and adding 0.0268 and taking off 0.0543 leaves about
  // 1.47087.
  const double vertical = lembrisk.VertDist();
  // Entering that vertical height switches the entry kind to vertical; the slant distance is then
  // derived by the reverse steps, and the small tolerance below allows for rounding in the root
  // and the squares.
  lembrisk.SetVertDist(vertical);
  EXPECT_EQ(lembrisk.IsSlopeDist(), 0);
  EXPECT_NEAR(lembrisk.SlopeDist(), 1.5, 1e-12) << "a slant height survives the round trip";

  // The unset mark still counts as a slant entry, so the kind goes back to 1, and the mark passes
  // through to both derived heights without any offset added.
  lembrisk.SetSlopeDist(GEO_UNSET);
  EXPECT_EQ(lembrisk.IsSlopeDist(), 1);
  EXPECT_EQ(lembrisk.VertDist(), GEO_UNSET);
  EXPECT_EQ(lembrisk.APCDist(), GEO_UNSET);
  geo_llh point{0.5, 0.1, 100.0};
  lembrisk.APCToGround(point);
  EXPECT_EQ(point.height, 100.0) << "no height to reduce by";

  // The same from the other side: an unset vertical height switches the kind to 0 and leaves the
  // slant distance unset as well.
  lembrisk.SetVertDist(GEO_UNSET);
  EXPECT_EQ(lembrisk.IsSlopeDist(), 0);
  EXPECT_EQ(lembrisk.SlopeDist(), GEO_UNSET);
  EXPECT_EQ(lembrisk.APCDist(), GEO_UNSET);

  lembrisk.SetVertDist(1.0);
  // The point is still at 100.0 because the earlier reduction left it alone. A vertical entry uses
  // the base offset, so the result is 100 + 1 + 0.0543 = 101.0543, and APCToGround takes the same
  // amount off again.
  lembrisk.GroundToAPC(point);
  EXPECT_DOUBLE_EQ(point.height, 100.0 + 1.0 + 0.0543);
  lembrisk.APCToGround(point);
  EXPECT_DOUBLE_EQ(point.height, 100.0);
  // The reverse of the earlier case: the antenna now has a height but the point has none, and the
  // point must stay unset.
  geo_llh unset{0.5, 0.1, GEO_UNSET};
  lembrisk.GroundToAPC(unset);
  EXPECT_EQ(unset.height, GEO_UNSET);
}

// Copy construction and assignment differ on purpose of the test: a copy takes over name and entry
// kind, while an assigned antenna takes the measurements and offsets but keeps those two.
TEST(AntennaCatalogue, CopyKeepsEverythingAssignmentKeepsNameAndEntryKind)
{
  CAntennaHalvexEbriskInLine source;
  source.SetName(L"Front");
  // Makes the source's entry kind vertical, unlike the slant kind of a new target, so the
  // assignment below can show which of the two survives.
  source.SetVertDist(1.25);
  source.SetEbriskOffsets(0.1, -0.02);
  // Replaces the model's own 0.32, so a baseline of 0.5 in the copies must have come from the
  // source.
  source.SetDualAntennaBaseline(0.5);

  CAntennaHalvexEbriskInLine copy(source);
  EXPECT_EQ(copy.Name(), L"Front");
  EXPECT_EQ(copy.IsSlopeDist(), 0);
  EXPECT_EQ(copy.VertDist(), 1.25);
  EXPECT_EQ(copy.Baseline(), 0.5);

  CAntennaHalvexEbriskInLine target;
  target.SetName(L"Rear");
  target = source;
  EXPECT_EQ(target.Name(), L"Rear");
  EXPECT_EQ(target.IsSlopeDist(), 1) << "the target's entry kind stays";
  // The target still reports slant entry, yet its vertical height must equal 1.25 exactly, with no
  // rounding from a conversion.
  EXPECT_EQ(target.VertDist(), 1.25);
  EXPECT_EQ(target.SlopeDist(), source.SlopeDist());
  EXPECT_EQ(target.APCDist(), source.APCDist());
  EXPECT_EQ(target.EbriskOrientationOffset(), 0.1);
  EXPECT_EQ(target.EbriskPitchOffset(), -0.02);
  EXPECT_EQ(target.Baseline(), 0.5);
}

// RadioSuitable gives its verdict as the return value and may also rewrite the radio record, so
// both are checked for three models.
TEST(AntennaCatalogue, RadioChecksOfTheReceiversWithBuiltInRadios)
{
  struct Case {
    // The models are of different classes, so each check is wrapped in a function object with one
    // common signature.
    std::function<bool(const std::wstring&, XMLGNSSRadio&, WORD&)> check;
    const wchar_t* radio;
    bool suitable;
    const wchar_t* type; // null: left as it was
    // Compared in the rows whose type is null.
    int port;
  };
  CAntennaHalvexUlvesk ulvesk;
  CAntennaHalvexTulmiraSorvik tulmira;
  CAntennaHelperFenmarl fenmarl;
  // Wraps a model's RadioSuitable. The model is captured by reference, so it must outlive the
  // cases, which is why the three antennas are declared before them.
  const auto of = [](auto& model) {
    return [&model](const std::wstring& n, XMLGNSSRadio& r, WORD& w) { return model.RadioSuitable(n, r, w); };
  };
  // A refusal may still change the record: Ulvesk turns down "<No Radio>" but sets the type to
  // "Internal UHF". Fenmarl tells upper from lower case: "Satel 3AS" passes and "satel 3as"
  // doesn't.
  const Case cases[] = {
      {of(ulvesk), L"Halvex Digital UHF", true, L"Internal UHF", 1},
      {of(ulvesk), L"<No Radio>", false, L"Internal UHF", 1},
      {of(tulmira), L"anything", true, L"Arwest UHF", 1},
      {of(fenmarl), L"Satel 3AS", true, nullptr, 1},
      {of(fenmarl), L"satel 3as", false, nullptr, 1},
      {of(fenmarl), L"Unknown External", true, nullptr, 1},
  };
  for (const Case& c : cases) {
    XMLGNSSRadio radio;
    // Differs from the expected port 1, so the Fenmarl rows show that the check rewrote it, for a
    // refused radio too.
    radio.ComPortNum = 5;
    // All bits set beforehand, so the 0 expected below proves that the check wrote the result,
    // whatever its verdict.
    WORD result = 0xFFFF;
    EXPECT_EQ(c.check(c.radio, radio, result), c.suitable) << platform::PathToUtf8(c.radio);
    EXPECT_EQ(result, 0);
    if (c.type)
      EXPECT_EQ(std::wstring(radio.RadioType.GetString()), c.type);
    else
      EXPECT_EQ(radio.ComPortNum, c.port);
  }
}

// Covers both lookup keys. An unknown key still creates an antenna, the default Lembrisk, whereas
// asking for the identifier of an unknown id gives "Unknown".
TEST(AntennaFactory, CreatesByIdentifierAndStringIdWithTheDefaultAsFallback)
{
  CAntennaFactory* factory = CAntennaFactory::Instance();
  EXPECT_EQ(factory, CAntennaFactory::Instance());
  struct Case {
    std::wstring identifier;
    std::wstring created;
  };
  const Case cases[] = {
      {L"Halvex Subrel", L"Halvex Subrel"},
      {L"Mirelo Norbisk", L"Mirelo Norbisk"},
      {L"Halvex Ebrisk InLine 2", L"Halvex Ebrisk InLine 2"},
      {L"halvex lembrisk", L"Halvex Lembrisk"},
      {L"Halvex Yeltrask", L"Halvex Lembrisk"}, // a model the factory does not offer
      {L"Unknown", L"Halvex Lembrisk"},
      {L"", L"Halvex Lembrisk"},
  };
  // Every antenna, the fallback included, must come out in the new state that the catalogue test
  // expects: slant entry of 2.0 and the name "Antenna".
  for (const Case& c : cases) {
    const auto antenna = Owned(factory->CreateAntenna(c.identifier));
    ASSERT_TRUE(antenna);
    EXPECT_EQ(antenna->Identifier(), c.created);
    EXPECT_EQ(antenna->SlopeDist(), 2.0);
    EXPECT_EQ(antenna->IsSlopeDist(), 1);
    EXPECT_EQ(antenna->Name(), L"Antenna");
  }
  EXPECT_EQ(factory->Identifier(15971), L"Halvex Lembrisk");
  EXPECT_EQ(factory->Identifier(16087), L"Mirelo Ostwin");
  EXPECT_EQ(factory->Identifier(16070), L"Unknown") << "Yeltrask is not registered";
  EXPECT_EQ(factory->Identifier(0), L"Unknown");
  // The same id 0 that gave "Unknown" above creates the default model here, so a caller can't tell
  // from a non-null result that the id was known.
  EXPECT_EQ(Owned(factory->CreateAntenna(0u))->Identifier(), L"Halvex Lembrisk");
  EXPECT_EQ(Owned(factory->CreateAntenna(15937u))->Identifier(), L"Halvex Stremvo");

  int registered = 0;
  // A model the factory doesn't offer comes back as Lembrisk, whose identifier differs from the
  // row's, so it isn't counted.
  for (const Row& row : kRows)
    if (Owned(factory->CreateAntenna(std::wstring(row.identifier)))->Identifier() == row.identifier)
      ++registered;
  // 40 of the 62 rows; registering another catalogue model with the factory changes this number.
  EXPECT_EQ(registered, 40);
  CAntennaFactory::DestroyInstance();
}

// The same antenna record gives different results by route: passed directly, its name and offsets
// are applied to any model; read through a receiver in the machine file, a single antenna keeps
// the default name and zero offsets.
TEST(AntennaFactory, RecordsGiveTheirOffsetsAsTheirKindAllows)
{
  CAntennaFactory* factory = CAntennaFactory::Instance();
  XMLGNSSAntenna record;
  // Subrel is a single antenna, chosen so that the offsets below show the difference between the
  // two routes.
  record.Type = L"Halvex Subrel";
  record.Name = L"Mast";
  record.EbriskOrientationOffset = 0.1;
  record.EbriskPitchOffset = 0.2;
  const auto single = Owned(factory->CreateAntenna(record));
  EXPECT_EQ(single->Identifier(), L"Halvex Subrel");
  EXPECT_EQ(single->Name(), L"Mast");
  EXPECT_EQ(single->EbriskOrientationOffset(), 0.1) << "an antenna record sets them on every model";
  EXPECT_EQ(single->EbriskPitchOffset(), 0.2);

  CXMLMachineFile file;
  ASSERT_TRUE(file.NewDocument());
  XMLGPS receiver;
  receiver.Name = L"Body";
  receiver.Type = L"GPS";
  // Carries the name "Mast" and the offsets 0.1 and 0.2 along, so the default name and 0.0 found
  // on the primary antenna below show that they were not applied.
  receiver.Antenna = record;
  receiver.SecondAntenna.Type = L"Halvex Ebrisk InLine";
  receiver.SecondAntenna.Name = L"Twin";
  receiver.SecondAntenna.EbriskOrientationOffset = 0.3;
  ASSERT_TRUE(file.CreateRecord(receiver));
  // The receiver is found by its name and type; the last argument picks its antenna, 0 for Antenna
  // and 1 for SecondAntenna.
  const auto primary = Owned(factory->CreateAntenna(&file, L"Body", L"GPS", 0));
  EXPECT_EQ(primary->Identifier(), L"Halvex Subrel");
  EXPECT_EQ(primary->EbriskOrientationOffset(), 0.0) << "a single antenna takes no twin offsets";
  EXPECT_EQ(primary->Name(), L"Antenna");
  const auto secondary = Owned(factory->CreateAntenna(&file, L"Body", L"GPS", 1));
  EXPECT_EQ(secondary->Identifier(), L"Halvex Ebrisk InLine");
  // The second antenna is a twin model, so here the orientation offset from the file is applied.
  EXPECT_EQ(secondary->EbriskOrientationOffset(), 0.3);
  // No receiver called "Blade" was written, so the lookup falls back to the default model, and a
  // null file below does the same.
  const auto missing = Owned(factory->CreateAntenna(&file, L"Blade", L"GPS", 1));
  EXPECT_EQ(missing->Identifier(), L"Halvex Lembrisk");
  const auto none = Owned(factory->CreateAntenna(nullptr, L"Body", L"GPS", 0));
  EXPECT_EQ(none->Identifier(), L"Halvex Lembrisk");
  EXPECT_EQ(none->EbriskOrientationOffset(), 0.0);
  // The antennas above are freed after this, at the end of the test, so deleting an antenna must
  // not need the factory.
  CAntennaFactory::DestroyInstance();
}

// Checks which models are listed, their order and the selection. The selection depends on whether
// the asked-for model is listed, whether the default is, and whether one was asked for at all.
TEST(AntennaFactory, PopulateComboListsSuitableModelsInIdentifierOrder)
{
  CWnd parent;
  // A child control needs a parent window. This one is created without WS_VISIBLE, so nothing
  // appears on screen.
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP, CRect(0, 0, 300, 300), nullptr, 0));
  VU21ComboBox combo;
  // CBS_SORT is not passed, so the order read back is the order in which the factory adds the
  // items.
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(0, 0, 200, 200), &parent, 100));
  CAntennaFactory* factory = CAntennaFactory::Instance();
  // Holds the combo by reference and reads it anew at each call, so it shows the result of the
  // latest PopulateCombo.
  const auto items = [&combo] {
    std::vector<std::wstring> texts;
    for (int i = 0; i < combo.GetCount(); ++i) {
      CString text;
      combo.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  };

  // Wants bit 0x0001 and rejects 0x0090. Subrel, 0x0005, stays; Ebrisk InLine, 0x0011, has the
  // wanted bit but is dropped for 0x0010.
  factory->PopulateCombo(combo, L"", 0x0001, 0x0090);
  // Display texts in the order of the identifiers: "Halvex Machine Ant. (Rev 1)" stands where its
  // identifier "Halvex MC Type 1" sorts.
  EXPECT_EQ(items(), (std::vector<std::wstring>{L"Halvex Isvandro", L"Halvex Lembrisk", L"Halvex Machine Ant. (Rev 1)",
                                                L"Halvex Obvenko", L"Halvex Pomvera", L"Halvex Pomvera(F)",
                                                L"Halvex Subrel", L"Halvex Velgrast"}));
  EXPECT_EQ(combo.GetCurSel(), 1) << "the default model";
  // Each item carries the model's string id, here Lembrisk's, the key that CreateAntenna and
  // Identifier accept.
  EXPECT_EQ(combo.GetItemData(1), 15971u);

  factory->PopulateCombo(combo, L"Halvex Velgrast", 0x0001, 0x0090);
  EXPECT_EQ(combo.GetCurSel(), 7) << "a listed selection wins over the default";
  factory->PopulateCombo(combo, L"Halvex Ebrisk InLine", 0x0001, 0x0090);
  EXPECT_EQ(combo.GetCurSel(), 1) << "a filtered-out selection falls back to the default";

  // Lembrisk's mask 0x0401 lacks 0x0002, so this list has no default to select. Ivrosk, 0x006A,
  // does have the bit and must be left out for another reason than the masks.
  factory->PopulateCombo(combo, L"", 0x0002, 0);
  EXPECT_GT(combo.GetCount(), 0);
  for (const std::wstring& text : items())
    EXPECT_NE(text, L"Havrett Internal (Single Freq.)") << "only on the handheld with that receiver";
  EXPECT_EQ(combo.GetCurSel(), 0) << "no default listed, no selection asked: the first";
  // Unlike the empty selection, which takes the first item, a name that isn't found leaves the
  // combo without a selection, so callers must be ready for CB_ERR.
  factory->PopulateCombo(combo, L"Halvex Nowhere", 0x0002, 0);
  EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "an unknown selection with no default listed selects nothing";
  // Destroying the parent window destroys the combo's window with it, as its child.
  parent.DestroyWindow();
  CAntennaFactory::DestroyInstance();
}
