// The frame of common/ is compiled into every report plug-in, each time inside that plug-in's own
// namespace, which the build names with NIMQ_PLUGIN_NS (gra_rpt for the grading report ...). Two
// plug-ins loaded into one host thus never share a class or a function of the frame.
#pragma once

#ifndef NIMQ_PLUGIN_NS
#error "common/ is compiled inside a plug-in: NIMQ_PLUGIN_NS names the plug-in's namespace"
#endif
