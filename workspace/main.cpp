/*
 * Entry point: passes argc and argv to RunDesktopProgram and returns its result.
 */
#include "workspace/startup.h"

int main(int argc, char** argv) { return pictavo::RunDesktopProgram(argc, argv); }
