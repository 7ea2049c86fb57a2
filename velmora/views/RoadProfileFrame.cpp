/*
 * Lets MFC create this frame through its runtime class; it adds no behaviour.
 */
#include "velmora/views/RoadProfileFrame.h"

IMPLEMENT_DYNCREATE(CRoadProfileFrame, CMDIChildWndEx)

CRoadProfileFrame::~CRoadProfileFrame() = default;
