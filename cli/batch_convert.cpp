/*
 * Converts many files with one set of settings, several at a time. Pages and PlanOutputs first
 * work out every output name, and Check refuses the run, with status 2, before any file is opened.
 * RunFilePool then hands each file to a worker slot. While the batch runs, TThreadShare splits the
 * image engine's threads among the workers. Each worker reports progress to the shared bar and
 * sends its operations' text to out, or past the bar on err when an output is standard output. A
 * summary line and the exit status come last.
 */
#include "cli/batch_convert.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/batch/file_pool.h"
#include "cli/batch/progress_bar.h"
#include "cli/load_any.h"
#include "imageio/image_io.h"
#include "imageio/parallel.h"

namespace pictavo {

namespace {

// The read parameter that picks the page of each multi-page format.
struct TPageField {
  std::int32_t FileType;
  // A member pointer into TImageParams, so one table row says which index field holds that
  // format's page.
  std::int32_t TImageParams::*Index;
};
constexpr TPageField kPageFields[] = {
    {ftTiff, &TImageParams::TiffImageIndex},
    {ftGif, &TImageParams::GifImageIndex},
    {ftIco, &TImageParams::IcoImageIndex},
    {ftCur, &TImageParams::CurImageIndex},
};

// {page} of each input: the page the read parameters pick (from 1) for a multi-page
// format named by the input's extension, else 1.
std::vector<std::int32_t> Pages(const TConvertOptions& o) {
  // A throwaway record takes the read parameters only to learn the page numbers; SetParam's errors
  // are ignored here and reported later by Check through CheckParams.
  TImageIO scratch;
  for (const std::string& p : o.Settings.ReadParams) SetParam(scratch.Params, p);
  std::vector<std::int32_t> pages;
  for (const std::string& file : o.Files) {
    // Standard input has no extension to go by, so it always gets page 1.
    const TFormatEntry* entry = file == "-" ? nullptr : EntryOfFileName(file);
    const auto field = std::find_if(std::begin(kPageFields), std::end(kPageFields),
                                    [&](const TPageField& f) { return entry && f.FileType == entry->FileType; });
    // The index fields count from 0 and {page} counts from 1: TiffImageIndex=2 gives 3.
    pages.push_back(field == std::end(kPageFields) ? 1 : scratch.Params.*(field->Index) + 1);
  }
  return pages;
}

std::string Unwritable(const std::string& output, const std::string& to) {
  // An output of "-" borrows the name "stdout.EXT" so CanSaveTo can judge the writer by extension,
  // as for a real file.
  const std::string name = output == "-" ? "stdout." + to : output;
  if (output == "-" && to.empty()) return "an output of - needs --to EXT";
  if (TImageIO::CanSaveTo(name)) return {};
  const std::string ext = LowerExtension(name);
  return ext.empty() ? output + ": the file name has no extension" : "no writer for \"" + ext + "\" files";
}

// The engines' own loops share the cores with the files running beside each other; the
// whole count comes back when the batch is over.
class TThreadShare {
 public:
  // Each worker's engine loops get an equal share of the threads, at least one: 8 threads and 3
  // workers give 2 each, and 8 threads and 16 workers give 1.
  explicit TThreadShare(std::size_t workers) : whole_(ThreadCount()) {
    SetThreadCount(std::max(1, whole_ / int(workers)));
  }
  // Restored when RunBatch's scope ends, after the pool has finished.
  ~TThreadShare() { SetThreadCount(whole_); }
  TThreadShare(const TThreadShare&) = delete;
  TThreadShare& operator=(const TThreadShare&) = delete;

 private:
  const int whole_;
};

std::string Shown(const std::string& file) { return file == "-" ? "standard input" : file; }

std::string FailureLine(const std::string& in, const TConvertOutcome& r) {
  const std::string name = Shown(in);
  // The subject is shown only when it adds to the file name, such as an operation's option or a
  // different output path.
  const bool subjectSaysMore = !r.Subject.empty() && r.Subject != name;
  return "pictavo-cli: " + name + ": " + (subjectSaysMore ? r.Subject + ": " : "") + r.Reason + "\n";
}

int Refuse(std::ostream& err, const std::vector<std::string>& reasons) {
  for (const std::string& r : reasons) err << "pictavo-cli: " << r << "\n";
  return 2;
}

// Everything that can be known wrong before the first file is touched.
std::vector<std::string> Check(const TConvertOptions& o, const TOutputPlan& plan) {
  std::vector<std::string> problems = plan.Errors;
  // Planning errors such as clashing outputs are returned alone, without the parameter and writer
  // checks.
  if (!problems.empty()) return problems;
  if (auto e = CheckParams(o.Settings); !e.empty()) problems.push_back(e);
  for (const std::string& output : plan.Outputs)
    if (auto e = Unwritable(output, o.Settings.To); !e.empty()) {
      problems.push_back(e);
      // Only the first unwritable output is reported, so a long batch yields one line, not one per
      // file.
      break;
    }
  return problems;
}

}  // namespace

TTerminal ErrorTerminal() {
  TTerminal t;
  const char* term = std::getenv("TERM");
  // A bar is drawn only when stderr is a terminal and TERM is not "dumb".
  t.Progress = isatty(STDERR_FILENO) && !(term && std::string(term) == "dumb");
  winsize size{};
  // Width stays at its default of 80 when the size query fails or reports 0 columns.
  if (t.Progress && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) t.Width = size.ws_col;
  return t;
}

int RunBatch(const TConvertOptions& o, std::ostream& out, std::ostream& err, TTerminal terminal) {
  if (o.Files.empty()) return Refuse(err, {"convert needs at least one input"});
  const TOutputPlan plan = PlanOutputs(o.Files, Pages(o), o.Naming);
  if (auto problems = Check(o, plan); !problems.empty()) return Refuse(err, problems);
  std::error_code ec;
  // The comma operator runs create_directories and then tests ec; a folder that already exists
  // leaves ec clear.
  if (!o.Naming.Dir.empty() && (std::filesystem::create_directories(o.Naming.Dir, ec), ec))
    return Refuse(err, {o.Naming.Dir + ": " + ec.message()});

  const std::size_t n = o.Files.size();
  // hardware_concurrency may return 0, hence the floor of one core.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // Jobs of 0 means unset, so one worker per core, never more workers than files.
  const std::size_t workers = std::min(o.Jobs ? o.Jobs : cores, n);
  // When any output is standard output, the operations' reports must keep off it, so they go past
  // the bar on err instead.
  const bool dataOnStdout = std::count(plan.Outputs.begin(), plan.Outputs.end(), "-") > 0;
  TThreadShare share(workers);
  TProgressBar bar(err, terminal.Progress && !o.Quiet, n, workers, terminal.Width);
  std::mutex reportsMutex;
  std::atomic<std::size_t> failed{0};

  RunFilePool(n, workers, [&](std::size_t i, std::size_t slot) {
    bar.Begin(slot, Shown(o.Files[i]));
    // Reports are buffered per file, so the lines of files running side by side are never
    // interleaved.
    std::ostringstream reports;
    const TConvertOutcome r =
        ConvertFile(o.Settings, o.Files[i], plan.Outputs[i], {out, reports},
                    [&](const std::string& stage, int percent, double fraction) { bar.Report(slot, stage, percent, fraction); });
    bar.End(slot);
    if (!reports.str().empty()) {
      if (dataOnStdout) {
        bar.Print(reports.str());
      } else {
        // Different workers write to out; the lock keeps each file's block whole.
        std::lock_guard lock(reportsMutex);
        out << reports.str() << std::flush;
      }
    }
    if (r.Failed()) {
      // Atomic, as workers on several threads count failures at once.
      ++failed;
      bar.Print(FailureLine(o.Files[i], r));
    }
  });
  // The bar is removed before the summary so the summary is not drawn over.
  bar.Close();
  if (!o.Quiet) err << "pictavo-cli: " << n - failed << " converted, " << failed << " failed\n";
  return failed ? 1 : 0;
}

}  // namespace pictavo
