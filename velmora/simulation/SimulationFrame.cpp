/*
 * Registers the child frame's runtime class, so MFC can create it.
 */
#include "velmora/simulation/SimulationFrame.h"

IMPLEMENT_DYNCREATE(CSimulationFrame, CMDIChildWndEx)

CSimulationFrame::~CSimulationFrame() = default;
