// Preloaded into pictavo-cli by tests that need its input cut short in the middle of a
// conversion, with no timing involved: when the program creates its first temporary
// file, which it does once the input is open and its header read and before the rows
// are, the file named by PICTAVO_TEST_CUT_FILE is truncated to PICTAVO_TEST_CUT_SIZE
// bytes.
#include <dlfcn.h>

#include <cstdlib>
#include <unistd.h>

namespace {

void CutOnce() {
  static bool done = false;
  const char* file = std::getenv("PICTAVO_TEST_CUT_FILE");
  const char* size = std::getenv("PICTAVO_TEST_CUT_SIZE");
  if (done || !file || !size) return;
  done = true;
  if (::truncate(file, std::atoll(size)) != 0) ::_exit(97);
}

using TMakeTemp = int (*)(char*);

int CutThenForward(const char* name, char* pattern) {
  const auto real = reinterpret_cast<TMakeTemp>(::dlsym(RTLD_NEXT, name));
  CutOnce();
  return real(pattern);
}

}  // namespace

extern "C" int mkstemp(char* pattern) { return CutThenForward("mkstemp", pattern); }
extern "C" int mkstemp64(char* pattern) { return CutThenForward("mkstemp64", pattern); }
