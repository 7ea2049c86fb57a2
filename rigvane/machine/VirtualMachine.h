// CVirtualMachine: a machine that works somewhere else, shown in the office (a site client's
// machine reported through the site service, a machine replayed from a position log, a machine
// simulated in the 3D view). It owns a real machine of the right class, switched into
// simulation, and stands in front of it: drawing, identity, design and cut/fill questions go to
// the wrapped machine; everything that would touch hardware, menus, sensor buttons or control
// loops gets a fixed answer that reports nothing there.
#pragma once

#include "rigvane/machine/Machine.h"

class CVirtualMachine : public CMachine {
public:
  // Takes ownership of `machine`.
  explicit CVirtualMachine(CMachine* machine);
  ~CVirtualMachine() override;
  CVirtualMachine(const CVirtualMachine&) = delete;
  CVirtualMachine& operator=(const CVirtualMachine&) = delete;

  CMachine* Machine() const { return m_machine; }

private:
  CMachine* m_machine = nullptr;
};
