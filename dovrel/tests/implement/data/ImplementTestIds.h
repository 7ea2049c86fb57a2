// Ids of the implement tests' own dialog templates.
#pragma once

#define IDD_POINT_CHOICE 3950
#define IDC_POINT_LIST 3951
