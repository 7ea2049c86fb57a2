/*
 * Holds the key and packet scrambling of the laser-augmented receiver, and the constructors and
 * status buttons of the code-correction modes. The key handler stores what the receiver answered,
 * and EncryptPacket works on a copy taken through KeyText. The key lock is thus held only for
 * copying, not while a packet is scrambled.
 */
#include "dovrel/gnss/ReceiverVariants.h"

#include "morvath/StdTransform.h"
#include "pemvis/GPSButtonFamily.h"
#include "project/SiteParameters.h"

#include <cstring>

void CpzGPS::JGPS_GetEncryptionKeyHandler(const char* text)
{
  std::lock_guard lock(m_keyLock);
  // Clearing first removes the rest of a longer old key and leaves an empty one on null text. At
  // most 63 characters are copied, so a text of 70 loses its last 7.
  std::memset(m_szKeyText, 0, sizeof m_szKeyText);
  if (text)
    std::memcpy(m_szKeyText, text, ::strnlen(text, sizeof m_szKeyText - 1)); // stays terminated
}

void CpzGPS::EncryptPacket(char* text, std::size_t length)
{
  if (!m_bScramblingOn.load() || !text)
    return;
  const std::array<char, kKeyTextSize> key = KeyText();
  gps_encrypt(text, static_cast<int>(length), key.data());
  // The buffer needs room for length + 3 characters. With length 5 the text moves to places 1 to
  // 5, the brackets go to 0 and 6 and the zero to 7. The ranges overlap, hence memmove.
  std::memmove(text + 1, text, length);
  text[0] = '[';
  text[length + 1] = ']';
  text[length + 2] = '\0';
}

std::array<char, CpzGPS::kKeyTextSize> CpzGPS::KeyText() const
{
  std::array<char, kKeyTextSize> key{};
  // Without the lock, a key arriving during the copy could be read half old and half new.
  std::lock_guard lock(m_keyLock);
  std::memcpy(key.data(), m_szKeyText, key.size());
  return key;
}

CCodeCorrectedGPS::CCodeCorrectedGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                                     ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory)
    : CGPS(name, file, changeEvent, std::move(buttonFactory), std::move(adjustmentFactory))
{
}

// As the most-derived class this one builds the virtual base CGPS itself, and the CGPS arguments
// in the middle class's constructor are skipped. Both initialisers need the factories, so they are
// copied rather than moved.
CHalvexSBASGPS::CHalvexSBASGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                               ButtonFactory buttonFactory, AdjustmentDlgFactory adjustmentFactory)
    : CGPS(name, file, changeEvent, buttonFactory, adjustmentFactory),
      CCodeCorrectedGPS(name, file, changeEvent, buttonFactory, adjustmentFactory)
{
}

CGPSElevationControlButton* CHalvexSBASGPS::CreateButton(CRedUruvoformation* localization, CWnd* parent, UINT id)
{
  return new CDGPSElevationControlButton(localization, parent, id);
}

CHalvexCodeDifferentialGPS::CHalvexCodeDifferentialGPS(const CString& name, CXMLMachineFile& file, HANDLE changeEvent,
                                                       ButtonFactory buttonFactory,
                                                       AdjustmentDlgFactory adjustmentFactory)
    : CGPS(name, file, changeEvent, buttonFactory, adjustmentFactory),
      CCodeCorrectedGPS(name, file, changeEvent, buttonFactory, adjustmentFactory)
{
}

CGPSElevationControlButton* CHalvexCodeDifferentialGPS::CreateButton(CRedUruvoformation*, CWnd* parent, UINT id)
{
  // The site's current localization, whatever the caller's.
  CRedUruvoformation* localization = nullptr;
  // Without site parameters the button is made with a null localization.
  if (CSiteParameters* site = CSiteParameters::Instance())
    localization = site->Localization();
  auto* button = new CDGPSElevationControlButton(localization, parent, id);
  button->UpdateDisplayAuto(false);
  return button;
}
