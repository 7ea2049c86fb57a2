// CSensorButtonList: the catalogue of a machine's sensor-button combinations.
//
// A machine under control works with one combination of sensors at a time (elevation on the left
// and cross slope on the right, say); the operator picks it with the on-screen sensor buttons.
// The list holds, for one machine, which buttons make up each combination, which window control
// each button occupies (from the button templates of the guidance screen), which combinations are
// usable now, which is the default and which are purely two-dimensional. It draws nothing: it
// hands out the parent window and the buttons of a combination, and the machine finds or makes
// the button windows.
//
// A combination's id is also the string id of its display name (13005 "Elevation : Cross Slope
// (3D)", 13013 "Elevation : Elevation (2D)", ...).
#pragma once

#include "pemrin/SensorMountPoint.h"
#include "platform/base/String.h"

#include <map>
#include <vector>

class CWnd;

// One button of a combination.
struct SensorButtonID {
  // The sensor the button stands for: "2DSensor", "ImplementCrossSlope", "ImplementMainSlope",
  // "BodyCrossSlope", "BodyMainSlope", or the mount-point name a position sensor was made for.
  CString identifier;
  // Where the button's sensor sits; a 2D elevation sensor is matched on it.
  SensorMountPoint mountPoint = SMP_BODY_MIDDLE;
  // The window control id of the button, filled in from a template when the combination is added.
  unsigned controlId = 0;
  bool enabled = true;
  // The button drives a design-referenced control; a combination with no such button is 2D.
  bool is3D = false;
  // A slope sensor keeps two buttons; this one asks for the second.
  bool secondButton = false;
};

class CSensorButtonList {
public:
  // One template of one button count (key 1) holding `controlId`.
  CSensorButtonList(CWnd* parent, unsigned controlId);
  // One template under key 1 holding the whole list, whatever its length.
  CSensorButtonList(CWnd* parent, std::vector<unsigned>& controlIds);
  virtual ~CSensorButtonList();
  CSensorButtonList(const CSensorButtonList&) = default;
  CSensorButtonList& operator=(const CSensorButtonList&) = default;

  CWnd* Parent() const { return m_parent; }
  void SetParent(CWnd* parent) { m_parent = parent; }

  // Stores the ids under their count as key (replacing a template of that count); an empty list
  // is ignored.
  void AddIDTemplate(const std::vector<unsigned>& controlIds);
  // Takes the template of the buttons' count (else the largest), drops the caller's last buttons
  // while the template has fewer ids, gives each button its control id, stores a copy as
  // combination `id` (replacing one of that id) and makes it the default when none is set.
  void AddButtonCombination(unsigned id, std::vector<SensorButtonID>& buttons);
  // Removes the combination; the default is left as it is, even when it names this one.
  void RemoveButtonCombination(unsigned id);
  // False when there is no such combination.
  bool SetDefaultCombination(unsigned id);
  unsigned DefaultCombination() const { return m_defaultCombination; }

  bool IsCombinationValid(unsigned id) const;
  // Sets `flag` false; true when the combination exists, has a button and none is 3D.
  bool IsCombination2D(unsigned id, bool& flag) const;
  // Some combination with a button has a first button that is not 3D.
  bool Any2DCombinations() const;
  // Every button of every combination with the button's identifier (case matters) and mount
  // point takes its enabled value.
  void EnableButton(SensorButtonID button);
  // The ids, in increasing order, of the combinations whose buttons are all enabled.
  void Combinations(std::vector<unsigned>& ids) const;
  // The buttons of combination `id` when it exists and is wholly enabled; else those of the
  // default, with `id` set to the default, when that is wholly enabled; else null and nothing.
  CWnd* GetButtonList(unsigned& id, std::vector<SensorButtonID>& buttons) const;

private:
  CWnd* m_parent = nullptr; // not owned
  std::map<int, std::vector<unsigned>> m_idTemplates;
  std::map<unsigned, std::vector<SensorButtonID>> m_combinations;
  unsigned m_defaultCombination = 0;
  int m_maxTemplateSize = 1;
};
