#pragma once
// Runs pictavo-cli as a script would, capturing its status, standard output and error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace pictavo::test {

struct CliResult {
  int Status = -1;
  std::string Out, Err;
};

class CliTest : public ::testing::Test {
 protected:
  // `prefix` runs before the program in the same shell (for example a ulimit).
  CliResult Cli(const std::string& args, const std::string& prefix = "") {
    CliResult r;
    const std::string err = dir_.File("stderr.txt");
    r.Status = test::Run(prefix + std::string(PICTAVO_CLI) + " " + args + " 2>" + ShellQuote(err), &r.Out);
    const auto bytes = test::ReadFileBytes(err);
    r.Err.assign(bytes.begin(), bytes.end());
    std::filesystem::remove(err);
    return r;
  }
  std::string Q(const std::string& name) const { return ShellQuote(dir_.File(name)); }
  TempDir dir_;
};

}  // namespace pictavo::test
