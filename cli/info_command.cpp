/*
 * Implements the info command: the options are parsed first, then each file gets a fresh headless
 * view and TImageIO, is inspected, and is reported as a text line or a JSON record. Without
 * --check only the parameters are read; with it the whole picture is decoded through LoadAny. A
 * failing file writes its reason to err but does not stop the loop, so later files are still
 * reported. The exit status is 2 for arguments that do not parse, 1 when any file failed, else 0.
 */
#include "cli/info_command.h"

#include <exception>

#include "cli/load_any.h"
#include "imageio/detect.h"
#include "imageio/param_fields.h"

namespace pictavo {

namespace {

struct TInfoOptions {
  bool Check = false;
  bool Text = false;
  std::vector<std::string> Files;
};

// Returns an error message, empty when the arguments make sense.
std::string ParseOptions(const std::vector<std::string>& args, TInfoOptions& options) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--check") {
      options.Check = true;
    } else if (a == "--format") {
      // --format as the last argument has no value to read, so parsing stops with an error.
      if (i + 1 >= args.size()) return "--format needs json or text";
      const std::string& f = args[++i];
      if (f != "json" && f != "text") return "--format takes json or text, not \"" + f + "\"";
      options.Text = f == "text";
    } else if (a.starts_with("--") && a.size() > 2) {
      return "unknown option of info \"" + a + "\"";
    } else {
      options.Files.push_back(a);
    }
  }
  return options.Files.empty() ? "info needs at least one file name" : "";
}

std::string ReadHeader(TImageIO& io, const std::string& path) {
  // Detection by content comes first; the extension is consulted only when the content names no
  // format.
  std::int32_t type = DetectFileFormat(path, false);
  if (type == ftNone) {
    const TFormatEntry* entry = EntryOfFileName(path);
    type = entry ? entry->FileType : ftNone;
  }
  {
    TFileStream probe(path, TFileStream::fmOpenRead);  // a missing file names itself, not "unknown format"
  }
  // Reached only when neither content nor extension gave a format and the probe above did not
  // throw.
  if (type == ftNone) return kUnknownFormat;
  io.ReadParamsFromFileOfType(path, type);
  return io.Aborted ? Reason(io) : "";
}

// Reads the file's parameters, and with `check` decodes the whole image; returns why it
// failed, empty on success. A file that cannot be opened fails like a damaged one, so
// the other files of the run are still reported.
std::string Inspect(TImageIO& io, const std::string& path, bool check) {
  try {
    // The parameters alone are read here; the full decode happens only with --check.
    if (!check) return ReadHeader(io, path);
    LoadAny(io, path);
    return io.Aborted ? Reason(io) : "";
  } catch (const std::exception& e) {
    // A thrown error becomes the file's reason instead of ending the run.
    return e.what();
  }
}

TJson JsonRecord(const TImageIO& io, const std::string& reason) {
  // The record carries whatever parameters were read, even for a failed file, beside Aborted and
  // its reason.
  TJson record = ParamsToJson(io.Params);
  record["Aborted"] = !reason.empty();
  record["AbortReason"] = reason;
  record["FormatDescription"] = TImageIO::FormatDescription(io.Params);
  return record;
}

std::string ShortFormatName(std::int32_t fileType) {
  const TFormatEntry* entry = EntryByFileType(fileType);
  // The first extension of a ';'-separated list names the format, e.g. "tif;tiff" gives "tif";
  // with no ';' the whole list is used.
  return entry ? entry->Extensions.substr(0, entry->Extensions.find(';')) : "?";
}

std::string TextLine(const std::string& path, const TImageParams& p, const std::string& reason) {
  if (!reason.empty()) return path + " failed: " + reason;
  // The depth is BitsPerSample times SamplesPerPixel, e.g. 8 x 3 prints "24-bit".
  return path + " " + ShortFormatName(p.FileType) + " " + std::to_string(p.Width) + "x" + std::to_string(p.Height) +
         " " + std::to_string(p.BitsPerSample * p.SamplesPerPixel) + "-bit " + std::to_string(p.DpiX) + "x" +
         std::to_string(p.DpiY) + "dpi";
}

}  // namespace

int InfoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TInfoOptions options;
  if (const std::string e = ParseOptions(args, options); !e.empty()) {
    err << "pictavo-cli: " << e << "\n";
    return 2;
  }
  TJson records = TJson::array();
  bool anyFailed = false;
  for (const std::string& path : options.Files) {
    // A new view and TImageIO per file keep one file's parameters and abort state out of the next.
    THeadlessView view;
    TImageIO io;
    io.SetAttachedView(&view);
    const std::string reason = Inspect(io, path, options.Check);
    if (!reason.empty()) {
      anyFailed = true;
      err << "pictavo-cli: " << path << ": " << reason << "\n";
    }
    if (options.Text) out << TextLine(path, io.Params, reason) << "\n";
    else records.push_back(JsonRecord(io, reason));
  }
  // A single file prints one JSON object rather than an array of one.
  if (!options.Text) out << JsonText(records.size() == 1 ? records[0] : records) << "\n";
  return anyFailed ? 1 : 0;
}

}  // namespace pictavo
