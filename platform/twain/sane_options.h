#pragma once
// A SANE device's options by name: reading and writing numbers and texts whatever the
// option's type (resolution may be FIXED or INT), and what each one allows.
#include <string>
#include <vector>
#include <sane/sane.h>

namespace pictavo::twain {

class TSaneOptions {
 public:
  explicit TSaneOptions(SANE_Handle handle) : handle_(handle) {}

  // The option's number, -1 when the device has no active option of that name.
  int Find(const char* name) const;
  const SANE_Option_Descriptor* Describe(int option) const;

  bool GetNumber(int option, double& value) const;
  bool SetNumber(int option, double value);
  std::string GetText(int option) const;
  bool SetText(int option, const std::string& value);

  // A numeric option's range (step 0 when any value goes) or its list of values.
  bool NumberRange(int option, double& min, double& max, double& step) const;
  std::vector<double> NumberList(int option) const;
  std::vector<std::string> TextList(int option) const;

 private:
  SANE_Handle handle_;
};

}  // namespace pictavo::twain
