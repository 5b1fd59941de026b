#pragma once
// Code between PICTAVO_TARGET_BEGIN("isa") and PICTAVO_TARGET_END is compiled for an
// instruction set the build does not assume (GCC's target names, e.g. "avx2"); call it
// only after a runtime check of the processor. Clang gives the target to named
// functions only, so code inside uses no lambdas.
#define PICTAVO_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define PICTAVO_TARGET_BEGIN(isa) \
  PICTAVO_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define PICTAVO_TARGET_END _Pragma("clang attribute pop")
#else
#define PICTAVO_TARGET_BEGIN(isa) _Pragma("GCC push_options") PICTAVO_PRAGMA(GCC target(isa))
#define PICTAVO_TARGET_END _Pragma("GCC pop_options")
#endif
