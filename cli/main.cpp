// pictavo-cli: the image engine for scripts. Prints parameters as JSON, converts between
// formats and runs processing operations; failures give one line on stderr and status 1.
#include <cstring>
#include <exception>
#include <iostream>

#include "cli/commands.h"
#include "cli/metafile_canvas.h"
#include "formats/install.h"
#include "imageio/stream.h"

int main(int argc, char** argv) {
  using namespace pictavo;
  ReportFileSizeLimitAsWriteError();
  InstallFormatCodecs();
  InstallLzwHooks();
  InstallCliMetafilePlayer();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return RunCli(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "pictavo-cli: " << e.what() << "\n";
    return 1;
  }
}
