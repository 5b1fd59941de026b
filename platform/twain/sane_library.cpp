/*
 * Opens libsane at run time with dlopen, looks up the SANE entry points into a TSaneLibrary and
 * then calls sane_init. Sane() runs this once and gives every caller the same table. A failure at
 * any step is kept as Error text, and the pointers looked up before it stay set.
 */
#include "platform/twain/sane_library.h"

#include <dlfcn.h>

#include <cstdlib>

namespace pictavo::twain {

namespace {

constexpr const char* kDefaultFile = "libsane.so.1";

template <class F>
void Resolve(void* library, const char* name, F& entry, std::string& error) {
  // Once one symbol is missing, the rest are skipped, so Error names the first missing one and
  // init is not called.
  if (!error.empty()) return;
  entry = reinterpret_cast<F>(dlsym(library, name));
  if (!entry) error = std::string("scanning needs libsane: the library has no ") + name;
}

TSaneLibrary Load() {
  TSaneLibrary s;
  const char* file = std::getenv("PICTAVO_SANE_LIBRARY");
  // An empty PICTAVO_SANE_LIBRARY counts as unset. RTLD_NOW resolves every symbol at load, so a
  // broken library fails here rather than at a later call.
  void* library = dlopen(file && *file ? file : kDefaultFile, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    s.Error = std::string("scanning needs libsane (") + (why ? why : kDefaultFile) + ")";
    return s;
  }
  decltype(&::sane_init) init = nullptr;
  Resolve(library, "sane_init", init, s.Error);
  Resolve(library, "sane_get_devices", s.GetDevices, s.Error);
  Resolve(library, "sane_open", s.Open, s.Error);
  Resolve(library, "sane_close", s.Close, s.Error);
  Resolve(library, "sane_get_option_descriptor", s.GetOptionDescriptor, s.Error);
  Resolve(library, "sane_control_option", s.ControlOption, s.Error);
  Resolve(library, "sane_get_parameters", s.GetParameters, s.Error);
  Resolve(library, "sane_start", s.Start, s.Error);
  Resolve(library, "sane_read", s.Read, s.Error);
  Resolve(library, "sane_cancel", s.Cancel, s.Error);
  SANE_Int version = 0;
  if (s.Error.empty() && init(&version, nullptr) != SANE_STATUS_GOOD)
    s.Error = "scanning needs libsane: the library did not start";
  // Backends keep pointers into the library until the process ends, so it stays loaded.
  return s;
}

}  // namespace

const TSaneLibrary& Sane() {
  // A function-local static is initialised once even when threads race, and a failed load is kept,
  // so it is never retried.
  static const TSaneLibrary library = Load();
  return library;
}

}  // namespace pictavo::twain
