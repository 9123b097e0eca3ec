#pragma once
// Marks the classes the module library offers to its callers. Everything else
// in the library stays hidden (the library is built with hidden visibility and
// a version script that lets only these classes through).
#if defined(__GNUC__)
#define LINTARO_API __attribute__((visibility("default")))
#else
#define LINTARO_API
#endif
