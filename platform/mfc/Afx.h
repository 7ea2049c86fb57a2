// The application framework as a whole, for code written against the framework's headers:
// run-time classes, command targets and message maps, windows, GDI objects and DCs,
// dialogs with data exchange, the control classes, threads and the application object.
#pragma once

#include "platform/base/Base.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/ControlDefs.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/Rect.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#if __has_include("platform/mfc/FrameClasses.h")
#include "platform/mfc/FrameClasses.h"
#endif
#if __has_include("platform/mfc/PropertySheet.h")
#include "platform/mfc/PropertySheet.h"
#endif
#if __has_include("platform/mfc/CommonDialogs.h")
#include "platform/mfc/CommonDialogs.h"
#endif
