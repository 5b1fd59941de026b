/*
 * Runs the command-line acquire command. It installs the data source manager entry and parses
 * --source, --twain and one output path. It then selects the named source, applies each
 * FIELD=VALUE to the TWAIN parameters, acquires into an image object attached to a headless view
 * and saves it. Usage errors return 2; source, acquisition and write failures return 1; success
 * returns 0.
 */
#include "cli/acquire_command.h"

#include "platform/twain/sane_library.h"
#include "platform/twain/source_manager.h"
#include "scanner/image_acquire.h"
#include "scanner/twain_fields.h"

namespace pictavo {

namespace {

int Usage(std::ostream& err, const std::string& what) {
  err << "pictavo-cli: acquire: " << what << "\n";
  return 2;
}

// Reports the most specific cause it has: no selected source, a source with no recorded error, or
// the recorded TWAIN state and codes.
std::string FailureText(TTwainParams& twain) {
  const std::string name = twain.SourceName(twain.SelectedSource());
  if (name.empty()) return "no scanner source is available";
  const TTwainError& e = twain.LastError;
  if (!e.Recorded) return name + " delivered no image";
  return name + " failed in state " + std::to_string(e.State) + " (return code " + std::to_string(e.ReturnCode) +
         ", condition code " + std::to_string(e.ConditionCode) + ")";
}

}  // namespace

int AcquireCommand(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  InstallDataSourceManager(twain::DSM_Entry);
  TTwainParams twain;
  std::string outPath, source;
  std::vector<std::string> fields;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--source" || a == "--twain") {
      if (i + 1 >= args.size()) return Usage(err, a + " needs a value");
      (a == "--source" ? source : (fields.emplace_back(), fields.back())) = args[++i];
    } else if (a.starts_with("--") || !outPath.empty()) {
      return Usage(err, "unexpected \"" + a + "\" (see --help)");
    } else {
      outPath = a;
    }
  }
  if (outPath.empty()) return Usage(err, "needs an output file");
  if (!source.empty() && !twain.SelectSourceByName(source)) {
    err << "pictavo-cli: acquire: no source named \"" << source << "\"";
    if (const std::string& why = twain::Sane().Error; !why.empty()) err << "; " << why;
    err << "\n";
    return 1;
  }
  for (const std::string& f : fields) {
    const std::size_t eq = f.find('=');
    // An '=' at position 0 counts as a missing field name; an empty string from SetTwainField is
    // taken as success.
    const std::string e = eq == std::string::npos || eq == 0 ? "expected FIELD=VALUE, got \"" + f + "\""
                                                            : SetTwainField(twain, f.substr(0, eq), f.substr(eq + 1));
    if (!e.empty()) return Usage(err, e);
  }
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  if (!Acquire(io, twain)) {
    err << "pictavo-cli: acquire: " << FailureText(twain) << "\n";
    return 1;
  }
  // The save reports failure through io.Aborted rather than a return value, so that flag is
  // checked next.
  io.SaveToFile(outPath);
  if (io.Aborted) {
    err << "pictavo-cli: " << outPath << ": " << (io.AbortReason.empty() ? "the image could not be written" : io.AbortReason)
        << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pictavo
