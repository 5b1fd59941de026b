#pragma once

namespace pictavo {

// The whole life of the desktop program: splash, main window, message loop.
int RunDesktopProgram(int argc, char** argv);

}  // namespace pictavo
