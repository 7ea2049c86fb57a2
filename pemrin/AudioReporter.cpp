/*
 * Turns a report type and a value into a list of sound resource names, then hands the list to the
 * player's queue or plays it directly through the platform. The single instance is made on first
 * use and owns both the player and the guidance. Making and deleting it share one lock, but
 * callers use the returned pointer outside that lock, so the instance must not be destroyed while
 * one of them still holds it. Grade values and silence requests produce no names and act on the
 * guidance or the player instead.
 */
#include "pemrin/AudioReporter.h"

#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioPlayer.h"
#include "pemrin/QuantityUnits.h"

#include "platform/audio/MmSystem.h"
#include "platform/base/Module.h"

#include <cmath>
#include <list>
#include <mutex>
#include <string>

namespace {

std::mutex g_instanceLock;
CAudioReporter* g_instance = nullptr;

const wchar_t* const kDigits[] = {L"ZERO", L"ONE", L"TWO", L"THREE", L"FOUR",
                                  L"FIVE", L"SIX", L"SEVEN", L"EIGHT", L"NINE"};

// The one sound of the alert reports (types 2 to 11).
const wchar_t* AlertName(int type)
{
  // The order follows the enum from audio_Beep on, so type 6 picks index 4, WARP_UP. A new alert
  // type needs its name at the matching place.
  static const wchar_t* const names[] = {L"BEEP",    L"SUCCESS", L"GEIGER", L"CHIME",   L"WARP_UP",
                                         L"WARP_DOWN", L"SIREN", L"BAAAA",  L"LOADING", L"DUMPING"};
  return type >= audio_Beep && type <= audio_Dumping ? names[type - audio_Beep] : nullptr;
}

struct Fraction {
  wchar_t character;
  int numerator, denominator;
};

// The fraction characters that feet-and-inches texts use for halves, quarters and eighths.
const Fraction* FractionOf(wchar_t c)
{
  static const Fraction fractions[] = {{L'\u00bd', 1, 2}, {L'\u00bc', 1, 4}, {L'\u00be', 3, 4}, {L'\u215b', 1, 8},
                                       {L'\u215c', 3, 8}, {L'\u215d', 5, 8}, {L'\u215e', 7, 8}};
  for (const Fraction& f : fractions)
    if (f.character == c)
      return &f;
  return nullptr;
}

// A distance of up to 9.9 in the user's vertical unit, spelt out as its formatted text reads.
void SpellDistance(double metres, std::list<std::wstring>& names)
{
  const CQuantityUnits* units = CQuantityUnits::Instance();
  // Beyond the limit no name is added, so a cut of 12 units is reported as CUT alone.
  if (units->MetresToVDistance(metres) > 9.9)
    return;
  const int decimals = units->VerticalDistance() == vdist_Meters ? 2 : 1;
  wchar_t text[64] = {};
  units->FormatVDistance(metres, decimals, text, 64);
  // Characters without a branch, such as blanks, are skipped. The text 1.25 becomes ONE, POINT,
  // TWO, FIVE.
  for (const wchar_t* c = text; *c; ++c) {
    if (*c == L'"')
      names.push_back(L"INCH");
    else if (*c == L'\'')
      names.push_back(L"FOOT");
    else if (*c == L'.')
      names.push_back(L"POINT");
    else if (*c == L'/' || *c == L'\u2044')
      names.push_back(L"OVER");
    else if (*c >= L'0' && *c <= L'9')
      names.push_back(kDigits[*c - L'0']);
    else if (const Fraction* f = FractionOf(*c)) {
      // A fraction written as one character is read as its numerator over its denominator.
      names.push_back(kDigits[f->numerator]);
      names.push_back(L"OVER");
      names.push_back(kDigits[f->denominator]);
    }
  }
}

} // namespace

CAudioReporter* CAudioReporter::Instance()
{
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (!g_instance)
    g_instance = new CAudioReporter;
  return g_instance;
}

void CAudioReporter::DestroyInstance()
{
  std::lock_guard<std::mutex> guard(g_instanceLock);
  delete g_instance;
  g_instance = nullptr;
}

CAudioReporter::CAudioReporter()
{
  m_player = new AudioPlayer;
  m_player->open();
  m_guidance = new CAudibleGuidance;
  // The guidance borrows this player; the destructor has to detach it again before deleting it.
  m_guidance->SetAudioPlayer(m_player);
}

CAudioReporter::~CAudioReporter()
{
  // The guidance forgets the player before it goes, so no data thread reaches a closed one.
  m_guidance->SetAudioPlayer(nullptr);
  m_player->close();
  delete m_player;
  delete m_guidance;
}

void CAudioReporter::SetResourceModule(const wchar_t* name)
{
  m_player->setResourceModule(name);
}

void CAudioReporter::Announce(int type, double value, bool direct, bool loop)
{
  std::list<std::wstring> names;
  switch (type) {
  case audio_CutFill:
    if (value == CAudibleGuidance::NoValue)
      break;
    // Zero counts as a cut. The sign is spoken by this word, so the distance is spelt from the
    // absolute value.
    names.push_back(value >= 0.0 ? L"CUT" : L"FILL");
    SpellDistance(std::fabs(value), names);
    break;
  case audio_SetPoint:
    if (value == CAudibleGuidance::NoValue)
      break;
    names.push_back(L"SETPT");
    // The fraction is dropped: 3.7 says THREE. From 10 upwards, or at -1 and below, SETPT is said
    // without a digit.
    if (const double digit = std::trunc(value); digit >= 0.0 && digit <= 9.0)
      names.push_back(kDigits[static_cast<int>(digit)]);
    break;
  case audio_GradeValue:
    m_guidance->SetTriggerValue(value);
    break;
  case audio_Silence:
    // The queue is emptied before the current sound is stopped; the other way round, the worker
    // could start another queued name in between.
    m_player->Silence();
    ::PlaySoundW(nullptr, nullptr, 0);
    return;
  default:
    if (const wchar_t* name = AlertName(type))
      names.push_back(name);
    break;
  }
  if (names.empty())
    return;
  if (!direct) {
    m_player->playWavs(names);
    return;
  }
  HMODULE library = ::GetModuleHandleW(L"PEMRIN");
  if (!library)
    library = platform::ModuleOfAddress(reinterpret_cast<const void*>(&CAudioReporter::Instance));
  // A loop repeats a single resource, hence the front name alone.
  if (loop) {
    ::PlaySoundW(names.front().c_str(), library, SND_RESOURCE | SND_ASYNC | SND_LOOP);
    return;
  }
  // SND_NOSTOP makes a call give up rather than cut off a sound in progress.
  for (const std::wstring& name : names)
    ::PlaySoundW(name.c_str(), library, SND_RESOURCE | SND_ASYNC | SND_NOSTOP);
}
