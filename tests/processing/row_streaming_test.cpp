// Conversions that stream rows from reader to writer must write exactly the bytes of the
// whole-raster way, take the streamed way only where they can, and fail like a load or a
// save does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>

#include "formats/install.h"
#include "imageio/image_io.h"
#include "imageio/parallel.h"
#include "imageio/param_fields.h"
#include "processing/operation_table.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

namespace fs = std::filesystem;

struct TRun {
  bool Failed = false;
  std::string Reason;
  bool Streamed = false;
  std::vector<int> Percents;
  bool OnOtherThread = false;
};

struct TStep {
  const TOperation* Op;
  std::string Arg;
};

std::vector<TStep> ParseSteps(const std::string& ops) {
  std::vector<TStep> steps;
  std::istringstream words(ops);
  for (std::string op; words >> op;) {
    const TOperation* o = FindOperation(op);
    EXPECT_NE(o, nullptr) << op;
    std::string arg;
    if (o->ArgName) words >> arg;
    steps.push_back({o, arg});
  }
  return steps;
}

void SetParams(TImageParams& params, const std::vector<std::string>& assignments) {
  for (const std::string& a : assignments) {
    const std::size_t eq = a.find('=');
    const TParamField* field = FindParamField(a.substr(0, eq));
    ASSERT_NE(field, nullptr) << a;
    EXPECT_EQ(field->FromText(params, a.substr(eq + 1)), "");
  }
}

// Load, the operations on the whole raster, save.
TRun Whole(const std::string& in, const std::string& out, const std::string& ops,
           const std::vector<std::string>& params = {}) {
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  TRun run;
  io.LoadFromFile(in);
  TOperationContext ctx{view, std::cout};
  for (const TStep& s : ParseSteps(ops)) {
    if (!io.Aborted) {
      EXPECT_EQ(s.Op->Apply(ctx, s.Arg), "");
    }
  }
  SetParams(io.Params, params);
  if (!io.Aborted) io.SaveToFile(out);
  run.Failed = io.Aborted;
  run.Reason = io.AbortReason;
  return run;
}

// The operations' stages between the reader and the writer.
TRun Streamed(const std::string& in, const std::string& out, const std::string& ops,
              const std::vector<std::string>& params = {}) {
  THeadlessView view;
  TImageIO io;
  io.SetAttachedView(&view);
  TRun run;
  const std::thread::id caller = std::this_thread::get_id();
  io.OnProgress = [&](void*, int percent) {
    run.OnOtherThread = run.OnOtherThread || std::this_thread::get_id() != caller;
    run.Percents.push_back(percent);
  };
  TOperationContext ctx{view, std::cout};
  const std::vector<TStep> steps = ParseSteps(ops);
  const auto stages = [&](std::unique_ptr<TRowSource> rows) {
    for (const TStep& s : steps) rows = rows && s.Op->Stream ? s.Op->Stream(std::move(rows), s.Arg, ctx) : nullptr;
    return rows;
  };
  const auto result = io.ConvertFileStreamed(in, out, stages, [&](TImageParams& p) { SetParams(p, params); });
  run.Streamed = result != TImageIO::csNotStreamed;
  run.Failed = io.Aborted;
  run.Reason = io.AbortReason;
  return run;
}

void Save(const TBitmap& bitmap, const std::string& path, int bitsPerSample, int samples) {
  TImageIO io;
  TBitmap copy = bitmap;
  io.SetTargetBitmap(&copy);
  io.Params.BitsPerSample = bitsPerSample;
  io.Params.SamplesPerPixel = samples;
  io.SaveToFile(path);
  ASSERT_FALSE(io.Aborted) << io.AbortReason;
}

TBitmap MonoPattern(std::int32_t width, std::int32_t height) {
  TBitmap mono(width, height, pxMono1);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int64_t i = 0; i < (width + 7) / 8; ++i) mono.RowStart(y)[i] = std::uint8_t(y * 37 + i * 101 + 5);
  return mono;
}

// A 16-bit binary P6, which the whole-raster reader scales sample by sample.
void WriteDeepPpm(const std::string& path, std::int32_t width, std::int32_t height) {
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  for (std::int64_t i = 0; i < std::int64_t(width) * height * 6; ++i) bytes.push_back(std::uint8_t(i * 7919 >> 3));
  test::WriteFileBytes(path, bytes);
}

// The same picture stored top-down (negative height), rows reversed.
void WriteTopDownBmp(const std::string& from, const std::string& to, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> b = test::ReadFileBytes(from);
  const std::size_t offset = b[10] | b[11] << 8, row = std::size_t(PaddedRowBytes(width, 24));
  std::vector<std::uint8_t> flipped(b.begin(), b.begin() + std::ptrdiff_t(offset));
  for (std::int32_t y = height - 1; y >= 0; --y)
    flipped.insert(flipped.end(), b.begin() + std::ptrdiff_t(offset + row * y),
                   b.begin() + std::ptrdiff_t(offset + row * (y + 1)));
  const std::uint32_t negative = std::uint32_t(-height);
  for (int i = 0; i < 4; ++i) flipped[22 + i] = std::uint8_t(negative >> (8 * i));
  test::WriteFileBytes(to, flipped);
}

// Row padding that another program left non-zero: the whole-raster way keeps it.
void WriteDirtyPaddingBmp(const std::string& from, const std::string& to, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> b = test::ReadFileBytes(from);
  const std::size_t offset = b[10] | b[11] << 8;
  const std::size_t row = std::size_t(PaddedRowBytes(width, 24)), used = 3 * std::size_t(width);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::size_t i = used; i < row; ++i) b[offset + row * y + i] = std::uint8_t(0xA0 + i + y);
  test::WriteFileBytes(to, b);
}

struct TInput {
  const char* Name;
  bool StreamsToBmp;  // an 8-bit gray picture becomes an indexed bitmap, which needs the whole picture
};

constexpr TInput kInputs[] = {
    {"colour.ppm", true}, {"colour.bmp", true}, {"gray.pgm", false},   {"deep.ppm", true},
    {"mono.pbm", true},   {"mono.bmp", true},   {"topdown.bmp", true}, {"dirty.bmp", true},
};

struct TOps {
  const char* Steps;
  bool Streams;
};

constexpr TOps kOps[] = {
    {"", true},
    {"--negative", true},
    {"--grayscale", true},
    {"--negative --grayscale", true},
    {"--contrast 40:10,200,30", true},
    {"--rgb 10,-20,300", true},
    {"--hsv 30,5,-5", true},
    {"--hsl 20,-10,10", true},
    {"--threshold 40,50,60:200,210,220", true},
    {"--levels 10,20,30:200,210,220", true},
    {"--antialias --negative", true},
    // The whole picture decides these.
    {"--contrast 40", false},
    {"--equalize", false},
    {"--negative --equalize", false},
};

class ConvertStreamed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallFormatCodecs(); }

  void MakeInputs(std::int32_t w, std::int32_t h) {
    const TBitmap colour = test::PatternBitmap(w, h, std::uint32_t(w * 31 + h));
    Save(colour, In("colour.ppm"), 8, 3);
    Save(colour, In("colour.bmp"), 8, 3);
    Save(colour, In("gray.pgm"), 8, 1);
    WriteDeepPpm(In("deep.ppm"), w, h);
    Save(MonoPattern(w, h), In("mono.pbm"), 1, 1);
    Save(MonoPattern(w, h), In("mono.bmp"), 1, 1);
    WriteTopDownBmp(In("colour.bmp"), In("topdown.bmp"), w, h);
    WriteDirtyPaddingBmp(In("colour.bmp"), In("dirty.bmp"), w, h);
  }
  std::string In(const std::string& name) const { return dir_.File("in-" + name); }
  std::string Out(const std::string& name) const { return dir_.File(name); }

  test::TempDir dir_;
};

// Every input, operation list and output at sizes from one pixel to a mapped file (past
// 64 KiB) with odd widths and padded rows: the streamed way taken exactly where it can
// be, and then the same bytes as the whole-raster way, with the rows of a band spread
// over threads.
TEST_F(ConvertStreamed, WritesTheWholeRasterBytes) {
  SetThreadCount(3);
  SetParallelGrain(1);
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1}, {3, 5}, {97, 61}, {301, 97}};
  for (const auto& [w, h] : sizes) {
    MakeInputs(w, h);
    for (const TInput& input : kInputs) {
      for (const TOps& ops : kOps) {
        for (const std::string ext : {".ppm", ".bmp"}) {
          SCOPED_TRACE(std::string(input.Name) + " " + ops.Steps + " -> " + ext + " at " + std::to_string(w) + "x" +
                       std::to_string(h));
          fs::remove(Out("s" + ext));
          const TRun streamed = Streamed(In(input.Name), Out("s" + ext), ops.Steps);
          ASSERT_FALSE(streamed.Failed) << streamed.Reason;
          ASSERT_EQ(streamed.Streamed, ops.Streams && (ext != ".bmp" || input.StreamsToBmp));
          if (!streamed.Streamed) {
            EXPECT_FALSE(fs::exists(Out("s" + ext)));
            continue;
          }
          const TRun whole = Whole(In(input.Name), Out("w" + ext), ops.Steps);
          ASSERT_FALSE(whole.Failed) << whole.Reason;
          EXPECT_EQ(test::ReadFileBytes(Out("s" + ext)), test::ReadFileBytes(Out("w" + ext)));
        }
      }
    }
  }
  SetParallelGrain(0);
  SetThreadCount(0);
}

// A fax-sized 1-bit page with a width that is no multiple of 8 or 32.
TEST_F(ConvertStreamed, OneBitPage) {
  Save(MonoPattern(2483, 301), In("page.pbm"), 1, 1);
  for (const std::string ext : {".pbm", ".bmp"}) {
    EXPECT_TRUE(Streamed(In("page.pbm"), Out("s" + ext), "--negative").Streamed);
    Whole(In("page.pbm"), Out("w" + ext), "--negative");
    EXPECT_EQ(test::ReadFileBytes(Out("s" + ext)), test::ReadFileBytes(Out("w" + ext)));
  }
}

// Save parameters that make the writer look at the whole picture keep the whole-raster
// way; those that fix the output stream.
TEST_F(ConvertStreamed, WritersThatChooseFromThePictureDoNotStream) {
  MakeInputs(40, 30);
  struct TCase {
    std::vector<std::string> Params;
    const char* Ext;
    bool Streams;
  };
  const TCase cases[] = {
      {{"BitsPerSample=1", "SamplesPerPixel=1"}, ".ppm", false},  // colour to bits: dithered
      {{"BitsPerSample=1", "SamplesPerPixel=1"}, ".bmp", false},  // two colours chosen
      {{"BitsPerSample=4", "SamplesPerPixel=1"}, ".bmp", false},  // quantized
      {{"BitsPerSample=4", "SamplesPerPixel=1"}, ".ppm", true},   // P6 whatever the picture
      {{"BitsPerSample=8", "SamplesPerPixel=1"}, ".ppm", true},   // P5 from gray levels
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Params[0] + c.Ext);
    const std::string out = Out(std::string("s") + c.Ext);
    ASSERT_EQ(Streamed(In("colour.ppm"), out, "", c.Params).Streamed, c.Streams);
    if (!c.Streams) continue;
    Whole(In("colour.ppm"), Out(std::string("w") + c.Ext), "", c.Params);
    EXPECT_EQ(test::ReadFileBytes(out), test::ReadFileBytes(Out(std::string("w") + c.Ext)));
  }
}

// Damaged inputs: the reader's reason, no output, and an older output left as it was;
// small files are read, larger ones mapped. Short BMP rows are found mid-stream.
TEST_F(ConvertStreamed, DamagedInputKeepsThePreviousOutput) {
  for (const auto& [w, h] : {std::pair{20, 10}, std::pair{301, 97}}) {
    MakeInputs(w, h);
    for (const char* name : {"colour.ppm", "colour.bmp", "mono.pbm", "topdown.bmp"}) {
      std::vector<std::uint8_t> bytes = test::ReadFileBytes(In(name));
      bytes.resize(bytes.size() - 5);
      const std::string damaged = In(std::string("short-") + name);
      test::WriteFileBytes(damaged, bytes);
      for (const char* out : {"kept.ppm", "kept.bmp"}) {
        SCOPED_TRACE(std::string(name) + " -> " + out + " at " + std::to_string(w));
        const std::vector<std::uint8_t> older = {'o', 'l', 'd'};
        test::WriteFileBytes(Out(out), older);
        const TRun whole = Whole(damaged, Out(out), "--negative");
        const TRun streamed = Streamed(damaged, Out(out), "--negative");
        ASSERT_TRUE(whole.Failed);
        EXPECT_TRUE(streamed.Streamed);
        EXPECT_TRUE(streamed.Failed);
        EXPECT_EQ(streamed.Reason, whole.Reason);
        EXPECT_EQ(test::ReadFileBytes(Out(out)), older);
        fs::remove(Out(out));
        EXPECT_TRUE(Streamed(damaged, Out(out), "").Failed);
        EXPECT_FALSE(fs::exists(Out(out)));
      }
    }
  }
  for (const auto& entry : fs::directory_iterator(dir_.Path()))
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file was left";
}

// Progress comes from the calling thread only and in order, even with the rows spread
// over several threads.
TEST_F(ConvertStreamed, ProgressInOrderOnTheCallingThread) {
  SetThreadCount(7);
  SetParallelGrain(1);
  MakeInputs(301, 97);
  for (const char* out : {"p.ppm", "p.bmp"}) {
    const TRun run = Streamed(In("colour.ppm"), Out(out), "--negative --grayscale");
    ASSERT_TRUE(run.Streamed);
    EXPECT_FALSE(run.OnOtherThread);
    ASSERT_FALSE(run.Percents.empty());
    EXPECT_TRUE(std::is_sorted(run.Percents.begin(), run.Percents.end()));
    EXPECT_GE(run.Percents.back(), 98);
  }
  SetParallelGrain(0);
  SetThreadCount(0);
}

// A source that is read top-down only: a bottom-up writer must not be fed from it.
class TSequential final : public TRowSource {
 public:
  explicit TSequential(std::unique_ptr<TRowSource> up) : TRowSource(up->Layout()), up_(std::move(up)) {}
  TRowBand Rows(std::int32_t y, std::int32_t count) override { return up_->Rows(y, count); }
 private:
  std::unique_ptr<TRowSource> up_;
};

TEST_F(ConvertStreamed, SequentialRowsDoNotFeedABottomUpWriter) {
  MakeInputs(30, 20);
  const auto sequential = [](std::unique_ptr<TRowSource> rows) -> std::unique_ptr<TRowSource> {
    return std::make_unique<TSequential>(std::move(rows));
  };
  TImageIO io;
  io.Params.FileName = "untouched";
  EXPECT_EQ(io.ConvertFileStreamed(In("colour.ppm"), Out("seq.bmp"), sequential), TImageIO::csNotStreamed);
  EXPECT_EQ(io.Params.FileName, "untouched");
  EXPECT_FALSE(fs::exists(Out("seq.bmp")));
  EXPECT_EQ(io.ConvertFileStreamed(In("colour.ppm"), Out("seq.ppm"), sequential), TImageIO::csDone);
  EXPECT_EQ(test::ReadFileBytes(Out("seq.ppm")), test::ReadFileBytes(In("colour.ppm")));
}

// The parameters end as a load and a save leave them.
TEST_F(ConvertStreamed, ParametersAsALoadAndASave) {
  MakeInputs(30, 20);
  for (const char* name : {"colour.bmp", "gray.pgm", "mono.pbm"}) {
    TImageIO streamed;
    ASSERT_EQ(streamed.ConvertFileStreamed(In(name), Out("p.ppm"), {}), TImageIO::csDone) << name;
    TImageIO whole;
    TBitmap bitmap;
    whole.SetTargetBitmap(&bitmap);
    whole.LoadFromFile(In(name));
    whole.SaveToFile(Out("w.ppm"));
    const TImageParams &a = streamed.Params, &b = whole.Params;
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.FileType, b.FileType);
    EXPECT_EQ(std::tie(a.Width, a.Height, a.BitsPerSample, a.SamplesPerPixel, a.DpiX, a.DpiY),
              std::tie(b.Width, b.Height, b.BitsPerSample, b.SamplesPerPixel, b.DpiX, b.DpiY));
    EXPECT_EQ(a.ColorMap, b.ColorMap);
    EXPECT_EQ(a.PxmComments, b.PxmComments);
  }
}

}  // namespace
}  // namespace pictavo
