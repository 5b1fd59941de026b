/*
 * Converts one file and turns every failure into a TConvertOutcome. ConvertFile tries the streamed
 * path first. It applies only between files, when every step has a row stage and the parameters
 * are valid. Otherwise the code loads the whole raster, runs each step in order, applies the save
 * parameters and saves. Standard input is sniffed by content. Standard output is filled by copying
 * a file saved in a temporary folder. Progress is reported as stage, percent and the fraction of
 * the whole file, counting reading, each step and writing as equal phases.
 */
#include "cli/convert_job.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "cli/load_any.h"
#include "imageio/detect.h"
#include "imageio/image_io.h"
#include "imageio/param_fields.h"

namespace pictavo {

namespace fs = std::filesystem;

namespace {

bool SplitAssignment(const std::string& text, std::string& field, std::string& value) {
  const std::size_t eq = text.find('=');
  // An empty field ("=5") is refused; an empty value ("Field=") is passed on to the field's
  // parser.
  if (eq == std::string::npos || eq == 0) return false;
  field = text.substr(0, eq);
  value = text.substr(eq + 1);
  return true;
}

std::string ApplyParams(TImageParams& params, const std::vector<std::string>& assignments) {
  for (const std::string& a : assignments)
    if (auto e = SetParam(params, a); !e.empty()) return e;
  return {};
}

std::vector<std::uint8_t> ReadAllStdin() {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[1 << 16];
  // Reads until fread returns 0; ferror then tells a read error from the end of input.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  if (std::ferror(stdin)) throw EStreamError("standard input could not be read");
  return bytes;
}

// Standard input holds one image; its format goes by its content, as it has no name.
void LoadStdin(TImageIO& io) {
  TMemoryStream data(ReadAllStdin());
  const std::int32_t type = DetectStreamFormat(data);
  // A format of 0 means none was recognised; this is marked as an aborted load, so the caller
  // reports it like any failed read.
  if (type == 0) {
    io.Aborted = true;
    io.AbortReason = kUnknownFormat;
    return;
  }
  io.LoadFromStreamOfType(data, type);
}

// Saves through a file in a private folder, so standard output gets exactly the bytes a
// file of that extension would hold, and nothing at all when the save fails.
void SaveStdout(TImageIO& io, const std::string& ext, std::ostream& data) {
  std::string dirName = (fs::temp_directory_path() / "pictavo-cli-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why it gets the string's own writable buffer.
  if (!mkdtemp(dirName.data())) throw EStreamError("cannot create a temporary folder for standard output");
  const fs::path file = fs::path(dirName) / ("stdout." + ext);
  io.SaveToFile(file.string());
  if (!io.Aborted) {
    std::ifstream saved(file, std::ios::binary);
    data << saved.rdbuf();
    data.flush();
  }
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing or changing the outcome.
  fs::remove_all(dirName, ec);
  // A save that worked can still fail here when standard output refuses the bytes.
  if (!io.Aborted && !data) {
    io.Aborted = true;
    io.AbortReason = "standard output could not be written";
  }
}

// Every step's stage around the reader's rows; null when one has none for them.
std::unique_ptr<TRowSource> StreamSteps(std::unique_ptr<TRowSource> rows, const std::vector<TConvertStep>& steps,
                                        TOperationContext& ctx) {
  for (const TConvertStep& s : steps) {
    // Null as soon as a step has no stream stage or a stage returns null, and null stays null
    // through the remaining steps.
    if (!rows || !s.Op->Stream) return nullptr;
    rows = s.Op->Stream(std::move(rows), s.Arg, ctx);
  }
  return rows;
}

// A file to a file whose every step streams goes through rows, without the whole
// raster; false, with nothing touched, where that cannot give exactly the bytes of the
// whole-raster way.
bool ConvertStreamed(const TConvertSettings& settings, const std::string& in, const std::string& out,
                     TConvertStreams streams, const TConvertProgress& progress, TConvertOutcome& outcome) {
  // Standard input, standard output and files that LoadAny would not read like LoadFromFile take
  // the whole-raster way.
  if (!settings.Stream || in == "-" || out == "-" || !LoadsLikeLoadFromFile(in)) return false;
  for (const TConvertStep& s : settings.Steps)
    if (!s.Op->Stream) return false;
  // Bad parameters fall back to the whole-raster path, where they are reported with status 2.
  if (!CheckParams(settings).empty()) return false;
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  io.OnProgress = [&](void*, int percent) {
    // This path has one stage, so the file's fraction is the percent itself.
    if (progress) progress("converting", percent, percent / 100.0);
  };
  // The result is not checked, as CheckParams above has already passed.
  ApplyParams(io.Params, settings.ReadParams);
  TOperationContext ctx{view, streams.Reports};
  const auto stages = [&](std::unique_ptr<TRowSource> rows) {
    return StreamSteps(std::move(rows), settings.Steps, ctx);
  };
  const auto beforeSave = [&](TImageParams& params) { ApplyParams(params, settings.Params); };
  switch (io.ConvertFileStreamed(in, out, stages, beforeSave)) {
    // The engine declined, so Run goes on with the whole-raster way.
    case TImageIO::csNotStreamed: return false;
    case TImageIO::csDone: outcome = {}; break;
    case TImageIO::csReadFailed: outcome = {1, in, Reason(io)}; break;
    case TImageIO::csWriteFailed: outcome = {1, out, Reason(io)}; break;
  }
  return true;
}

TConvertOutcome Run(const TConvertSettings& settings, const std::string& in, const std::string& out,
                    TConvertStreams streams, const TConvertProgress& progress) {
  if (TConvertOutcome streamed; ConvertStreamed(settings, in, out, streams, progress, streamed)) return streamed;
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  // Reading, each step and writing are equal phases: with 2 steps there are 4, and step 1 at 50%
  // reports (1 + 0.5) / 4 = 0.375.
  const double phases = double(settings.Steps.size() + 2);
  std::string stage = "reading";
  std::size_t phase = 0;
  // Captures stage and phase by reference, so the loop below changes what later events report.
  const TProgressEvent report = [&](void*, int percent) {
    if (progress) progress(stage, percent, (double(phase) + percent / 100.0) / phases);
  };
  io.OnProgress = report;

  // A bad parameter is an argument error (status 2), not a failed file.
  if (auto e = ApplyParams(io.Params, settings.ReadParams); !e.empty()) return {2, "", e};
  if (in == "-") LoadStdin(io);
  else LoadAny(io, in);
  if (io.Aborted) return {1, in == "-" ? "standard input" : in, Reason(io)};

  TOperationContext ctx{view, streams.Reports};
  ctx.Progress = report;
  for (const TConvertStep& s : settings.Steps) {
    ++phase;
    stage = s.Op->Option;
    if (auto e = s.Op->Apply(ctx, s.Arg); !e.empty()) return {1, s.Op->Option, e};
  }
  if (auto e = ApplyParams(io.Params, settings.Params); !e.empty()) return {2, "", e};
  ++phase;
  stage = "writing";
  if (out == "-") SaveStdout(io, settings.To, streams.Data);
  else io.SaveToFile(out);
  if (io.Aborted) return {1, out == "-" ? "standard output" : out, Reason(io)};
  return {};
}

}  // namespace

std::string SetParam(TImageParams& params, const std::string& assignment) {
  std::string field, value;
  if (!SplitAssignment(assignment, field, value)) return "expected FIELD=VALUE, got \"" + assignment + "\"";
  const TParamField* f = FindParamField(field);
  if (!f) return "unknown parameter \"" + field + "\"";
  const std::string err = f->FromText(params, value);
  return err.empty() ? err : "parameter " + field + " " + err;
}

std::string CheckParams(const TConvertSettings& settings) {
  TImageIO scratch;
  if (auto e = ApplyParams(scratch.Params, settings.ReadParams); !e.empty()) return e;
  return ApplyParams(scratch.Params, settings.Params);
}

TConvertOutcome ConvertFile(const TConvertSettings& settings, const std::string& in, const std::string& out,
                            TConvertStreams streams, const TConvertProgress& progress) {
  try {
    return Run(settings, in, out, streams, progress);
  } catch (const std::exception& e) {
    // Status 1 with an empty subject, so the exception's text stands alone as the reason.
    return {1, "", e.what()};
  }
}

}  // namespace pictavo
