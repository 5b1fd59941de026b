/*
 * Parses the convert command's arguments and sends them one of two ways. A batch goes to RunBatch,
 * and exactly one input with one output goes to ConvertOne. ConvertOne checks the output's format
 * first, then converts through ConvertFile with a one-slot progress bar. Argument errors give
 * status 2, and a failed conversion returns the outcome's own status.
 */
#include "cli/convert_command.h"

#include "cli/batch/progress_bar.h"
#include "cli/batch_convert.h"
#include "cli/convert_options.h"
#include "imageio/image_io.h"

namespace pictavo {

namespace {

int Complain(std::ostream& err, const std::string& reason) {
  err << "pictavo-cli: " << reason << "\n";
  return 2;
}

// The output's format: by its extension, or by --to for standard output.
std::string CheckOneOutput(const TConvertOptions& o) {
  const std::string& output = o.Files[1];
  const std::string& to = o.Settings.To;
  // For a file output, --to is refused rather than silently ignored.
  if (output != "-") return to.empty() ? "" : "--to names the format of standard output or of a batch; " + output +
                                                      " is written in the format its extension names";
  if (to.empty()) return "an output of - needs --to EXT";
  // The borrowed name "stdout.EXT" lets CanSaveTo pick the writer by extension.
  return TImageIO::CanSaveTo("stdout." + to) ? "" : "no writer for \"." + to + "\" files";
}

int ConvertOne(const TConvertOptions& o, std::ostream& out, std::ostream& err, TTerminal terminal) {
  if (auto e = CheckOneOutput(o); !e.empty()) return Complain(err, e);
  const std::string& in = o.Files[0];
  const std::string& output = o.Files[1];
  TProgressBar bar(err, terminal.Progress && !o.Quiet, 1, 1, terminal.Width);
  bar.Begin(0, in);
  // When the image goes to standard output, the operations' reports go to err so they are not
  // mixed into the image bytes.
  const TConvertOutcome r =
      ConvertFile(o.Settings, in, output, {out, output == "-" ? err : out},
                  [&](const std::string& stage, int percent, double fraction) { bar.Report(0, stage, percent, fraction); });
  bar.Close();
  // Unlike a batch failure line, this one names only the subject, as the single input needs no
  // naming.
  if (r.Failed()) err << "pictavo-cli: " << (r.Subject.empty() ? "" : r.Subject + ": ") << r.Reason << "\n";
  return r.Status;
}

}  // namespace

int ConvertCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3) return Complain(err, "convert needs an input and an output file");
  TConvertOptions options;
  if (auto e = ParseConvertOptions(args, options); !e.empty()) return Complain(err, e);
  const TTerminal terminal = ErrorTerminal();
  // A batch is decided from the options before the file count is checked, so a batch may have any
  // number of inputs.
  if (options.Batch()) return RunBatch(options, out, err, terminal);
  if (options.Files.size() != 2)
    return Complain(err, options.Files.size() < 2 ? "convert needs an input and an output file"
                                                  : "several inputs need --out-dir DIR --to EXT or --out PATTERN");
  return ConvertOne(options, out, err, terminal);
}

}  // namespace pictavo
