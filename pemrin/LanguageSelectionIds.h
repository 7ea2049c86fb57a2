// Template and control ids of the language selection (Pemrin's resource script includes this).
#pragma once

#define IDD_LANGUAGE_SELECTION 10014
#define IDC_LANGUAGE_OK 10050
#define IDC_LANGUAGE_CANCEL 10040
