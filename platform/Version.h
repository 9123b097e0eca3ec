#pragma once
// The program's version text in the Windows "a, b, c, d" form, fixed by the build.
const char* ProgramVersionText();
