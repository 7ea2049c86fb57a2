// The framework's document, view and frame classes with their menus and bars, for code
// written against the framework's headers (included by the framework's umbrella header).
#pragma once

#include "platform/mfc/ControlBar.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/DockPane.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/EditView.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/FrameIds.h"
#include "platform/mfc/ListView.h"
#include "platform/mfc/MdiFrame.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/ScrollView.h"
#include "platform/mfc/Splitter.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/ToolBar.h"
#include "platform/mfc/View.h"
