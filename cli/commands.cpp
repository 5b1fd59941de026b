/*
 * Dispatches one command line to its command. The --threads option is taken out first, then the
 * first remaining word picks help, version, the manual page or a command, each of which returns
 * the exit status. The help text is the fixed usage text, followed by one line for each operation
 * in the operation table and then the parameter pages. As a result, new operations show up in the
 * help without editing it.
 */
#include "cli/commands.h"

#include <cstdio>

#include "cli/acquire_command.h"
#include "cli/convert_command.h"
#include "cli/info_command.h"
#include "cli/man_page.h"
#include "cli/params_help.h"
#include "cli/threads_option.h"
#include "cli/thumbnail_command.h"
#include "cli/version.h"
#include "processing/operation_table.h"

namespace pictavo {

namespace {

void PrintHelp(std::ostream& out) {
  out << "Usage:\n"
         "  pictavo-cli [--threads N] COMMAND ...\n"
         "      --threads N runs the image operations on N threads (default: the\n"
         "      PICTAVO_THREADS variable, else one a core); convert takes it among its\n"
         "      options too. Results are the same at any count.\n"
         "  pictavo-cli --version\n"
         "      Print the program's version and those of the image libraries it runs with.\n"
         "  pictavo-cli info [--check] [--format json|text] FILE...\n"
         "      Print each file's parameters as JSON, with Aborted, AbortReason and\n"
         "      FormatDescription: one object for one file, an array for several. --check\n"
         "      decodes the image too and reports that decode's outcome. --format text\n"
         "      prints one line a file: name, format, width x height, bits a pixel,\n"
         "      resolution, or the reason it failed.\n"
         "  pictavo-cli convert IN OUT [OPTIONS]\n"
         "      Load IN (by extension, else by content), run the operations in the order\n"
         "      given, set parameters and save OUT by its extension. IN - reads standard\n"
         "      input (format by content); OUT - writes standard output (format by --to).\n"
         "  pictavo-cli convert IN... --out-dir DIR --to EXT [OPTIONS]\n"
         "  pictavo-cli convert IN... --out PATTERN [OPTIONS]\n"
         "      Convert many files with the same operations and parameters, several at a\n"
         "      time. Each failure is named on stderr and the rest go on; a summary line\n"
         "      counts them; exit status 1 when any failed. Two inputs that would write\n"
         "      one output, or an output that is another input, stop the run before it\n"
         "      starts (status 2). PATTERN (inside DIR when --out-dir is given too) may use\n"
         "      {name} (the input's name without folder and extension; \"stdin\" for -),\n"
         "      {ext} (EXT of --to), {index} (the input's position, from 1; {index:3}\n"
         "      pads it to 3 digits) and {page} (the page the read parameters pick,\n"
         "      e.g. TiffImageIndex=2 gives 3, for multi-page formats; else 1).\n"
         "\n"
         "Options of convert:\n"
         "  --read-param FIELD=VALUE  set a parameter before loading (TiffImageIndex,\n"
         "                            JpegScale, IcoBackground ...)\n"
         "  --param FIELD=VALUE       set a parameter before saving (JpegQuality=90 ...)\n"
         "      Values: numbers, true/false, texts, colours as #RRGGBB, arrays as 1,2,3.\n"
         "  --to EXT                  the output format of a batch or of OUT -\n"
         "  -j N, --jobs N            convert N files at a time (default: one a core);\n"
         "                            each file's own loops share the threads among them\n"
         "  -q, --quiet               no progress bar and no summary line (a progress bar\n"
         "                            is drawn only when stderr is a terminal)\n"
         "  pictavo-cli acquire [--source NAME] [--twain FIELD=VALUE]... OUT\n"
         "      Scan one image from a scanner source (the default one, or the first whose\n"
         "      name is NAME or begins with it) and save it as OUT. --twain sets a value\n"
         "      to request: XResolution=150, PixelType=0|1|2, VisibleDialog=false ...\n"
         "  pictavo-cli thumbnail IN OUT SIZE\n"
         "      Write a PNG of IN whose longest side is SIZE pixels (never enlarged), turned\n"
         "      upright and with its transparency, as file managers ask for thumbnails.\n";
  // The table drives the listing, so an operation added there is documented here too.
  for (const TOperation& op : Operations()) {
    std::string left = std::string("  ") + op.Option + (op.ArgName ? std::string(" ") + op.ArgName : "");
    // The option column is padded to 28 characters so help texts line up: "  --rotate DEG" (14
    // characters) gets 14 spaces. An option of 28 characters or more puts its help on the next
    // line, indented by 28.
    if (left.size() < 28) left.resize(28, ' ');
    else left += "\n" + std::string(28, ' ');
    out << left << op.Help << "\n";
  }
  PrintParamsPagesHelp(out);
  out << "\nExit status 0 on success; otherwise 1, with one line on stderr naming the\n"
         "file and the reason. A failed save leaves any existing OUT untouched.\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = commandLine;
  // The thread option is taken out before the command word is read, so it is handled before any
  // command runs; an error in it stops everything with status 2.
  if (const std::string e = TakeThreadsOption(args); !e.empty()) {
    err << "pictavo-cli: " << e << "\n";
    return 2;
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    // No arguments is a usage error: the help goes to err with status 2, while help asked for goes
    // to out with status 0.
    PrintHelp(args.empty() ? err : out);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") return PrintVersion(out);
  if (args[0] == "info") return InfoCommand(args, out, err);
  if (args[0] == "convert") return ConvertCommand(args, out, err);
  if (args[0] == "acquire") return AcquireCommand(args, out, err);
  if (args[0] == "thumbnail") return ThumbnailCommand(args, out, err);
  // Not listed in the help text; prints the manual page.
  if (args[0] == "--help-man") return PrintManPage(out);
  // Any other first word, including an unknown option, is refused with status 2.
  err << "pictavo-cli: unknown command \"" << args[0] << "\" (see --help)\n";
  return 2;
}

}  // namespace pictavo
