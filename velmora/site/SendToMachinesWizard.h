// The send-to-machines wizard of File > "Export to Tarvello3D clients..." and of the Tarvello3D
// menu's item of the same text: a modal wizard without Apply, the machine selection page then
// the file transfer page, sharing one list of recipients, both given the project.
#pragma once

#include "platform/mfc/Afx.h"

class CQJ3File;

// The project of the main frame's active project document; null without one.
CQJ3File* ActiveProjectFile();

// Runs the wizard over the project; the sheet's result.
INT_PTR RunSendToMachinesWizard(CQJ3File* project, CWnd* parent);
