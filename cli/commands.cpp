#include "cli/commands.h"

#include <cstdio>

#include "cli/acquire_command.h"
#include "cli/info_command.h"
#include "cli/load_any.h"
#include "cli/params_help.h"
#include "cli/threads_option.h"
#include "cli/version.h"
#include "imageio/image_io.h"
#include "imageio/param_fields.h"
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
         "      given, set parameters and save OUT by its extension.\n"
         "\n"
         "Options of convert:\n"
         "  --read-param FIELD=VALUE  set a parameter before loading (TiffImageIndex,\n"
         "                            JpegScale, IcoBackground ...)\n"
         "  --param FIELD=VALUE       set a parameter before saving (JpegQuality=90 ...)\n"
         "      Values: numbers, true/false, texts, colours as #RRGGBB, arrays as 1,2,3.\n"
         "  pictavo-cli acquire [--source NAME] [--twain FIELD=VALUE]... OUT\n"
         "      Scan one image from a scanner source (the default one, or the first whose\n"
         "      name is NAME or begins with it) and save it as OUT. --twain sets a value\n"
         "      to request: XResolution=150, PixelType=0|1|2, VisibleDialog=false ...\n";
  for (const TOperation& op : Operations()) {
    std::string left = std::string("  ") + op.Option + (op.ArgName ? std::string(" ") + op.ArgName : "");
    if (left.size() < 28) left.resize(28, ' ');
    else left += "\n" + std::string(28, ' ');
    out << left << op.Help << "\n";
  }
  PrintParamsPagesHelp(out);
  out << "\nExit status 0 on success; otherwise 1, with one line on stderr naming the\n"
         "file and the reason. A failed save leaves any existing OUT untouched.\n";
}

bool SplitAssignment(const std::string& text, std::string& field, std::string& value) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  field = text.substr(0, eq);
  value = text.substr(eq + 1);
  return true;
}

std::string SetParam(TImageParams& params, const std::string& assignment) {
  std::string field, value;
  if (!SplitAssignment(assignment, field, value)) return "expected FIELD=VALUE, got \"" + assignment + "\"";
  const TParamField* f = FindParamField(field);
  if (!f) return "unknown parameter \"" + field + "\"";
  const std::string err = f->FromText(params, value);
  return err.empty() ? err : "parameter " + field + " " + err;
}

int Convert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3) {
    err << "pictavo-cli: convert needs an input and an output file\n";
    return 2;
  }
  const std::string& in = args[1];
  const std::string& outPath = args[2];
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);

  struct Step {
    const TOperation* Op;
    std::string Arg;
  };
  std::vector<Step> steps;
  std::vector<std::string> readParams, params;
  for (std::size_t i = 3; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool takesValue = a == "--read-param" || a == "--param";
    const TOperation* op = takesValue ? nullptr : FindOperation(a);
    if (!takesValue && !op) {
      err << "pictavo-cli: unknown option \"" << a << "\" (see --help)\n";
      return 2;
    }
    const bool needsArg = takesValue || op->ArgName;
    if (needsArg && i + 1 >= args.size()) {
      err << "pictavo-cli: " << a << " needs a value\n";
      return 2;
    }
    const std::string value = needsArg ? args[++i] : std::string();
    if (a == "--read-param") readParams.push_back(value);
    else if (a == "--param") params.push_back(value);
    else steps.push_back({op, value});
  }

  for (const std::string& p : readParams)
    if (auto e = SetParam(io.Params, p); !e.empty()) {
      err << "pictavo-cli: " << e << "\n";
      return 2;
    }
  LoadAny(io, in);
  if (io.Aborted) {
    err << "pictavo-cli: " << in << ": " << Reason(io) << "\n";
    return 1;
  }
  TOperationContext ctx{view, out};
  for (const Step& s : steps)
    if (auto e = s.Op->Apply(ctx, s.Arg); !e.empty()) {
      err << "pictavo-cli: " << s.Op->Option << ": " << e << "\n";
      return 1;
    }
  for (const std::string& p : params)
    if (auto e = SetParam(io.Params, p); !e.empty()) {
      err << "pictavo-cli: " << e << "\n";
      return 2;
    }
  io.SaveToFile(outPath);
  if (io.Aborted) {
    err << "pictavo-cli: " << outPath << ": " << Reason(io) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int RunCli(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = commandLine;
  if (const std::string e = TakeThreadsOption(args); !e.empty()) {
    err << "pictavo-cli: " << e << "\n";
    return 2;
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(args.empty() ? err : out);
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") return PrintVersion(out);
  if (args[0] == "info") return InfoCommand(args, out, err);
  if (args[0] == "convert") return Convert(args, out, err);
  if (args[0] == "acquire") return AcquireCommand(args, out, err);
  err << "pictavo-cli: unknown command \"" << args[0] << "\" (see --help)\n";
  return 2;
}

}  // namespace pictavo
