/*
 * Returns the build-defined version text as a static C string.
 */
#include "Version.h"

const char* ProgramVersionText() { return DORVANE_VERSION_TEXT; }
