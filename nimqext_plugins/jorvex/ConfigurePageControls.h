// The controls of the machine status report's configure-and-execute page (dialog 5001) and the
// moving of values between them and the query object, on any window made from that template: the
// target file's box, the idle trigger's edit (seconds) and the two option boxes. The window's
// data exchange calls Exchange; the page and its tests share the rest.
#pragma once

#include "pemrin/NumberEdits.h"
#include "platform/base/String.h"
#include "platform/mfc/DataExchange.h"

#include <cstdint>

class CWnd;

namespace mst_rpt {

class JorvexQueryObject;

// The idle trigger as the page shows it (seconds) and as the query object keeps it
// (milliseconds: seconds x 1000 truncated; below 0 or no number is 0, past the 32-bit range its
// largest value).
double IdleTriggerSeconds(std::uint32_t milliseconds);
std::uint32_t IdleTriggerMilliseconds(double seconds);

// Whether a format of this extension list takes a heading row: every format but one writing XML
// (an "xml" entry, in any letter case).
bool FormatTakesHeadings(const CString& extensions);

class ConfigurePageControls {
public:
  // Binds and exchanges the idle edit (the window's DoDataExchange).
  void Exchange(CDataExchange* pDX);
  // Once the window's controls are bound: the idle edit takes a sign, so that a negative trigger
  // shows and keeps Execute off.
  void Initialise();
  // Format none, no file, the idle edit showing the object's trigger in seconds, both boxes clear.
  void Reset(CWnd& page, const JorvexQueryObject& object);
  // As Reset, then the object's chosen file (when it has a format) and its options; the headings
  // box is enabled unless the chosen format writes XML.
  void Load(CWnd& page, const JorvexQueryObject& object);
  // The controls' values into the object (the page's data exchange read first).
  void Save(CWnd& page, JorvexQueryObject& object);
  // A target file and an idle trigger not below 0 (the page's data exchange read first).
  bool ExecuteEnabled(CWnd& page);
  // Shows the target in its box.
  void ShowFile(CWnd& page);

  int m_formatIndex = -1;
  CString m_fileName;
  CRealEdit m_idleSeconds;
};

} // namespace mst_rpt
