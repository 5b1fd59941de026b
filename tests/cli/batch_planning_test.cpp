// The pure parts of batch conversion: output names, the clash check, the progress line
// and the file pool.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

#include "cli/batch/file_pool.h"
#include "cli/batch/output_names.h"
#include "cli/batch/progress_line.h"
#include "support/test_support.h"

namespace pictavo {
namespace {

TEST(OutputNames, PlaceholdersExpand) {
  // Name "scan", extension "png", index 7, page 3, as the expected outputs below show.
  const TNameFields fields{"scan", "png", 7, 3};
  const struct {
    const char* Pattern;
    const char* Expected;  // nullptr: refused
  } cases[] = {
      {"{name}.{ext}", "scan.png"},
      {"out/{name}-{index}.jpg", "out/scan-7.jpg"},
      {"{index:3}_{page}", "007_3"},
      {"{index:1}", "7"},
      {"plain.bmp", "plain.bmp"},
      {"{index:0}", nullptr},
      {"{index:x}", nullptr},
      {"{index:12}", nullptr},
      {"{size}.png", nullptr},
      {"{name", nullptr},
      {"name}.png", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    std::string result, error;
    const bool ok = ExpandOutputName(c.Pattern, fields, result, error);
    // A pattern is refused exactly when Expected is null, and every refusal must carry a message.
    EXPECT_EQ(ok, c.Expected != nullptr) << c.Pattern << ": " << error;
    if (c.Expected) EXPECT_EQ(result, c.Expected) << c.Pattern;
    else EXPECT_FALSE(error.empty()) << c.Pattern;
  }
  std::string result, error;
  // {ext} with no extension to fill fails, and the message points at --to.
  EXPECT_FALSE(ExpandOutputName("{name}.{ext}", TNameFields{"scan", "", 1, 1}, result, error));
  EXPECT_NE(error.find("--to"), std::string::npos) << error;
}

TEST(OutputNames, ClashesAreFoundWhateverTheSpelling) {
  test::TempDir dir;
  const std::string d = dir.Path();
  std::filesystem::create_directory(d + "/link-target");
  std::filesystem::create_directory_symlink(d + "/link-target", d + "/link");
  // Three inputs, each at page 1.
  const std::vector<std::int32_t> pages(3, 1);
  const struct {
    std::vector<std::string> Inputs;
    TOutputNaming Naming;
    std::size_t Errors;
  } cases[] = {
      {{"a.bmp", "b.bmp", "c.bmp"}, {d, "", "png"}, 0},
      {{"x/a.bmp", "y/a.tif", "c.bmp"}, {d, "", "png"}, 1},
      {{"a.bmp", "b.bmp", "c.bmp"}, {"", d + "/same.png", ""}, 2},
      {{"a.bmp", "b.bmp", "-"}, {"", "-", "png"}, 2},
      {{"a.bmp", "b.bmp", "c.bmp"}, {d, "{name}-{index}.png", ""}, 0},
      // One folder by two names: through a link, and with "." in the path.
      {{"a.bmp", "b.bmp", "c.bmp"}, {"", d + "/link/{index}.png", ""}, 0},
      {{"p/1.bmp", "q/1.bmp", "c.bmp"}, {"", d + "/link/./{name}.png", ""}, 1},
  };
  for (const auto& c : cases) {
    // Each case plans three inputs; when it expects no errors it must also name three outputs.
    const TOutputPlan plan = PlanOutputs(c.Inputs, pages, c.Naming);
    EXPECT_EQ(plan.Errors.size(), c.Errors) << c.Naming.Pattern << " " << (plan.Errors.empty() ? "" : plan.Errors[0]);
    // With errors the output count is left unchecked.
    EXPECT_EQ(plan.Outputs.size(), c.Errors ? plan.Outputs.size() : 3u);
  }
  // An output that is another input reached through a link.
  const TOutputPlan viaLink = PlanOutputs({d + "/x.bmp", d + "/link/1.png"}, {1, 1}, {"", d + "/link-target/{index}.png", ""});
  ASSERT_EQ(viaLink.Errors.size(), 1u);
  EXPECT_NE(viaLink.Errors[0].find("is also the input"), std::string::npos) << viaLink.Errors[0];
  // Converting a file over itself is one reader and one writer; over another input it is a race.
  EXPECT_TRUE(PlanOutputs({d + "/a.png", d + "/b.png"}, {1, 1}, {d, "", "png"}).Errors.empty());
  // Both inputs would write d/a.png, and that path is also the second input.
  const TOutputPlan overAnother = PlanOutputs({d + "/a.bmp", d + "/a.png"}, {1, 1}, {"", d + "/a.png", ""});
  ASSERT_FALSE(overAnother.Errors.empty());
  EXPECT_NE(overAnother.Errors.front().find("is also the input"), std::string::npos) << overAnother.Errors.front();
  // Standard input gets the stem "stdin" in an output folder.
  EXPECT_EQ(PlanOutputs({"-"}, {1}, {d, "", "png"}).Outputs, std::vector<std::string>{d + "/stdin.png"});
}

TEST(ProgressLine, FitsTheWidthAndEstimatesTheRest) {
  TProgressSnapshot s;
  s.Finished = 10;
  s.Total = 40;
  s.Current = "/home/user/scans/a-very-long-folder-name/page-0017.tif";
  s.Stage = "writing";
  s.Percent = 45;
  s.Fraction = 0.25;
  s.Elapsed = 30;
  // 30 seconds for a quarter of the work gives 120 in all, so 90 seconds, "1:30", remain.
  const std::string line = FormatProgressLine(s, 100);
  EXPECT_LE(line.size(), 100u);
  // The full bar below holds 25 marks; a fraction of 0.25 fills six of them before the next
  // character.
  for (const char* part : {"[######.", "10/40 page-0017.tif writing 45% 0:30, ~1:30 left"})
    EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
  // Narrow terminals shorten the name from its front and keep the counts and times.
  const std::string narrow = FormatProgressLine(s, 60);
  EXPECT_LE(narrow.size(), 60u);
  EXPECT_NE(narrow.find("10/40 ..."), std::string::npos) << narrow;
  EXPECT_NE(narrow.find(".tif writing 45% 0:30, ~1:30 left"), std::string::npos) << narrow;

  // No estimate before there is anything to go by, none once done; no stage percent yet.
  s.Fraction = 0;
  // Fraction 0 gives no remaining time, and Percent -1 drops the stage percentage.
  s.Percent = -1;
  EXPECT_EQ(FormatProgressLine(s, 100).find("left"), std::string::npos);
  EXPECT_EQ(FormatProgressLine(s, 100).find('%'), std::string::npos);
  // All files finished and a full bar: all 25 marks, and no estimate.
  s.Fraction = 1;
  s.Finished = 40;
  EXPECT_NE(FormatProgressLine(s, 100).find("[#########################]"), std::string::npos);
  EXPECT_EQ(FormatProgressLine(s, 100).find("left"), std::string::npos);
  EXPECT_LE(FormatProgressLine(s, 8).size(), 8u);
}

TEST(ProgressLine, Durations) {
  EXPECT_EQ(FormatDuration(0), "0:00");
  // Fractions of a second are dropped: 65.9 is 1 minute 5.
  EXPECT_EQ(FormatDuration(65.9), "1:05");
  // 3723 seconds is 1 hour, 2 minutes, 3 seconds; hours appear only when there are some.
  EXPECT_EQ(FormatDuration(3723), "1:02:03");
  // Negative durations show as zero.
  EXPECT_EQ(FormatDuration(-4), "0:00");
}

TEST(FilePool, EveryIndexOnceWithSlotsInRange) {
  // One worker, a few, and more workers than the 50 items.
  for (const std::size_t workers : {1u, 3u, 64u}) {
    std::mutex m;
    std::multiset<std::size_t> seen;
    std::atomic<bool> slotInRange{true};
    RunFilePool(50, workers, [&](std::size_t i, std::size_t slot) {
      // The slot must be below the worker count; the flag is atomic because workers set it
      // concurrently.
      if (slot >= workers) slotInRange = false;
      std::lock_guard lock(m);
      seen.insert(i);
    });
    EXPECT_TRUE(slotInRange);
    ASSERT_EQ(seen.size(), 50u) << workers;
    // Each of 0..49 exactly once: no item skipped or repeated.
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(seen.count(i), 1u) << i;
  }
  // With nothing to do the callback is never called.
  RunFilePool(0, 4, [](std::size_t, std::size_t) { FAIL(); });
}

}  // namespace
}  // namespace pictavo
