// CReverseSwitch: the common base of a machine's reverse switches, which tell the machine whether
// a travel-direction input is installed, whether the machine is in reverse, and whether the
// position sensor should treat it as reversing. The base answers as a machine without such a
// switch; each kind gives its identifier, which its machine-file record "ReverseSwitch" carries
// as "Type".
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <vector>

class CWnd;
class CXMLMachineFile;
struct MenuTree;

class CReverseSwitch {
public:
  explicit CReverseSwitch(CXMLMachineFile& file);
  CReverseSwitch(const CReverseSwitch& other);
  CReverseSwitch& operator=(const CReverseSwitch& other);

  virtual ~CReverseSwitch();
  virtual bool ReverseSwitchInstalled();
  virtual bool ReverseSwitchEnabled();
  // The "ReverseSwitch" record with this kind's identifier and no port; an existing record is
  // rewritten, else every one is removed and one created.
  virtual void BuildXML(CXMLMachineFile& file);
  // Reads nothing.
  virtual void UpdateParametersFromXML(CXMLMachineFile& file);
  virtual CString Identifier() const = 0;
  // Adds no entry; returns firstId.
  virtual int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus);
  virtual bool MenuRequest(UINT command, CWnd** dialog, CWnd* parent, UINT style, UINT& extra);
  virtual bool EndMenuRequest(UINT command, int result, bool& changed);
  virtual bool PositionSensorReversing();

protected:
  // Writes the record with the given port (0: none).
  void WriteRecord(CXMLMachineFile& file, int comPort);
  virtual void Reset();
};
