// Named ids of the cut/fill plot: its document template (menu and document string; the tool bar
// of the same number is a resource of another type) and its commands.
#pragma once

#define IDR_DOC_CUTFILL 6

#define ID_CUTFILL_PLOT_PROPERTIES 32849
#define ID_CUTFILL_PLOT_OPTIONS 32908

// The project's comparisons of the current TIN or plane with a surface file.
#define ID_TIN_COMPARE_FILE 32900
#define ID_PLANE_COMPARE_FILE 32934

// The comparisons' file filter, progress label and messages.
#define IDS_COMPARE_SURFACE_FILTER 336
#define IDS_COMPARING_SURFACES 770
#define IDS_SURFACES_NO_OVERLAP 831
#define IDS_PLANES_NEED_BOUNDARY 872
