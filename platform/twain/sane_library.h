#pragma once
// libsane, opened the first time scanners are looked for rather than linked: it brings
// libusb, libudev, libxml2 and ICU along, and every short command would pay for loading
// them. Without the library only the virtual source is offered, and the reason is kept
// so a request for a scanner can say why there is none.
#include <string>
#include <sane/sane.h>

namespace pictavo::twain {

struct TSaneLibrary {
  decltype(&::sane_get_devices) GetDevices = nullptr;
  decltype(&::sane_open) Open = nullptr;
  decltype(&::sane_close) Close = nullptr;
  decltype(&::sane_get_option_descriptor) GetOptionDescriptor = nullptr;
  decltype(&::sane_control_option) ControlOption = nullptr;
  decltype(&::sane_get_parameters) GetParameters = nullptr;
  decltype(&::sane_start) Start = nullptr;
  decltype(&::sane_read) Read = nullptr;
  decltype(&::sane_cancel) Cancel = nullptr;
  // Empty once the library is loaded and initialised; otherwise why it is not.
  std::string Error;
};

// Loads and initialises the library once per process (thread-safe). The file name is
// libsane.so.1 unless PICTAVO_SANE_LIBRARY names another, which lets tests take the
// path where no library can be loaded.
const TSaneLibrary& Sane();

}  // namespace pictavo::twain
