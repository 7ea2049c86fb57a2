/*
 * Turns a position sensor and its mount point into the entries of a dozer's options page, together
 * with the combinations that rule each other out. Fill adds the entries that depend on the sensor,
 * lets AddRemainingChoices supply identifiers still absent, and hands over the triples last. The
 * identifier is what ties an entry to the triples, while the text beside it is for display. The
 * triples are one fixed table shared by all pages.
 */
#include "rigvane/dozers/DozerOptionsTable.h"

#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <vector>

namespace dozer_options {

namespace {

// The entry's text: string `id`, or `builtIn` where the library's string table gives that id
// another text (14304 holds "Port :").
CString Text(UINT id, const wchar_t* builtIn = nullptr)
{
  if (builtIn)
    return builtIn;
  return gnss_page::Text(id);
}

// A template because the page's three lists may hold different entry types; an `identifier` member
// is all it needs.
template <class Entry> bool Listed(const std::vector<Entry>& entries, const wchar_t* identifier)
{
  for (const Entry& e : entries)
    if (e.identifier == identifier)
      return true;
  return false;
}

// The choices the rules name beyond the table, which the options page base does not enter by
// itself: each under its identifier, unless an entry of that identifier is listed already.
void AddRemainingChoices(CMachineOptionsDlg& page)
{
  // The tests look at the lists as filled so far, so this has to run after Fill's own entries. For
  // a total station "Orvan Squared" is already a third choice and is skipped; otherwise it is
  // added here.
  if (!Listed(page.PositionInputs(), L"Vendrak"))
    page.AddPositionInput(L"Vendrak", L"Vendrak");
  for (const wchar_t* control : {L"Kordel", L"Orvan Squared", L"Cat CAN", L"Farnook CAT"})
    if (!Listed(page.ControlInterfaces(), control))
      page.AddControlInterface(control, control, false, false, false);
  for (const wchar_t* third : {L"Kordel", L"Orvan Squared", L"DO1", L"Vendrak", L"Farnook CAT"})
    if (!Listed(page.AuxiliarySystems(), third))
      page.AddAuxiliarySystem(third, third);
}

} // namespace

const std::array<ExcludedTriple, kExcludedTriples>& ExcludedTriples()
{
  // Built on the first call and shared afterwards, so the returned reference stays valid. The
  // groups of 18, 18 and 10 make up kExcludedTriples: a row too many does not compile, while a
  // missing one would leave null pointers at the end. The first row bars "Kordel" with "Cat CAN"
  // whatever the third choice is.
  static const std::array<ExcludedTriple, kExcludedTriples> triples{{
      // Control interfaces a position input leaves out (18).
      {L"Kordel", L"Cat CAN", L""},
      {L"Kordel", L"Farnook CAT", L""},
      {L"Hublen-SLR4", L"Cat CAN", L""},
      {L"Hublen-SLR4", L"Farnook CAT", L""},
      {L"Dostrel-SLR4", L"Kordel", L""},
      {L"Dostrel-SLR4", L"Orvan Squared", L""},
      {L"Dostrel-SLR4", L"Cat CAN", L""},
      {L"Dostrel", L"Kordel", L""},
      {L"Dostrel", L"Orvan Squared", L""},
      {L"Dostrel", L"Cat CAN", L""},
      {L"Dostrel-UHF/SS", L"Kordel", L""},
      {L"Dostrel-UHF/SS", L"Orvan Squared", L""},
      {L"Dostrel-UHF/SS", L"Cat CAN", L""},
      {L"Dostrel-UHF/SS", L"Farnook CAT", L""},
      {L"Vendrak", L"Kordel", L""},
      {L"Vendrak", L"Orvan Squared", L""},
      {L"Vendrak", L"Cat CAN", L""},
      {L"Vendrak", L"Farnook CAT", L""},
      // Third choices a position input leaves out (18).
      {L"Kordel", L"", L"Vendrak"},
      {L"Kordel", L"", L"Dostrel-SLR4"},
      {L"Kordel", L"", L"Farnook CAT"},
      {L"Hublen-SLR4", L"", L"Vendrak"},
      {L"Hublen-SLR4", L"", L"Dostrel-SLR4"},
      {L"Hublen-SLR4", L"", L"Farnook CAT"},
      {L"Dostrel-SLR4", L"", L"Vendrak"},
      {L"Dostrel-SLR4", L"", L"Kordel"},
      {L"Dostrel-SLR4", L"", L"Orvan Squared"},
      {L"Dostrel", L"", L"Kordel"},
      {L"Dostrel", L"", L"Orvan Squared"},
      {L"Dostrel-UHF/SS", L"", L"Vendrak"},
      {L"Dostrel-UHF/SS", L"", L"Kordel"},
      {L"Dostrel-UHF/SS", L"", L"Orvan Squared"},
      {L"Dostrel-UHF/SS", L"", L"Farnook CAT"},
      {L"Vendrak", L"", L"Kordel"},
      {L"Vendrak", L"", L"Orvan Squared"},
      {L"Vendrak", L"", L"Farnook CAT"},
      // Third choices a control interface leaves out (10).
      {L"", L"None", L"Orvan Squared"},
      {L"", L"None", L"Farnook CAT"},
      {L"", L"Farnook CAT", L"Kordel"},
      {L"", L"Farnook CAT", L"Orvan Squared"},
      {L"", L"Farnook CAT", L"DO1"},
      {L"", L"Farnook CAT", L"Vendrak"},
      {L"", L"Farnook CAT", L"Dostrel-SLR4"},
      {L"", L"Kordel", L"Farnook CAT"},
      {L"", L"Orvan Squared", L"Farnook CAT"},
      {L"", L"Cat CAN", L"Farnook CAT"},
  }};
  return triples;
}

bool IsTotalStation(const CString& sensorId)
{
  const CString station = CTotalStation::StaticIdentifier();
  // The "+" keeps out longer identifiers that merely begin alike: with S as the station's
  // identifier, "S" and "S+X" pass, but "SX" and "X+S" do not.
  return sensorId == station || sensorId.Find(station + L"+") == 0;
}

void Fill(CMachineOptionsDlg& page, const CString& sensorId, SensorMountPoint mountPoint)
{
  // Entered before the other third choices, and only for a mount point that is not on the body.
  if (!SensorMountPointOnBody(mountPoint))
    page.AddAuxiliarySystem(Text(13707), L"None");
  if (IsTotalStation(sensorId)) {
    page.AddPositionInput(Text(13645), L"Kordel");
    page.AddPositionInput(Text(14382), L"Hublen-SLR4");
    page.AddPositionInput(Text(14304, L"Farnook (Tervasc)"), L"Dostrel-SLR4");
    page.AddAuxiliarySystem(Text(14305), L"Dostrel-SLR4");
    page.AddAuxiliarySystem(Text(14039), L"Orvan Squared");
  } else {
    page.AddPositionInput(Text(13643), L"Dostrel");
    page.AddPositionInput(Text(13644), L"Dostrel-UHF/SS");
  }
  page.AddPositionInput(Text(13319), L"Generic");
  page.AddControlInterface(Text(13707), L"None", false, false, false);
  AddRemainingChoices(page);
  // Every row goes in whatever the sensor is, including rows for position inputs not added above,
  // such as "Dostrel" with a total station.
  for (const ExcludedTriple& t : ExcludedTriples())
    page.AddValidCombination(t.positionInput, t.controlInterface, t.thirdChoice);
}

} // namespace dozer_options
