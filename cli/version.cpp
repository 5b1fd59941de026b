#include "cli/version.h"

#include <dlfcn.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

// jpeglib.h leans on the declarations of <cstdio> being in place first.
#include <jpeglib.h>

namespace pictavo {

namespace {

#define PICTAVO_STRINGIFY2(x) #x
#define PICTAVO_STRINGIFY(x) PICTAVO_STRINGIFY2(x)

// The JPEG library's interface has no version call, so the file the loader bound gives
// the run-time version beside the one we were built against.
std::string JpegVersion() {
  std::string version = "libjpeg-turbo " PICTAVO_STRINGIFY(LIBJPEG_TURBO_VERSION) " (built with)";
  Dl_info where{};
  if (dladdr(reinterpret_cast<void*>(&jpeg_std_error), &where) && where.dli_fname) {
    std::error_code ec;
    const auto file = std::filesystem::canonical(where.dli_fname, ec);
    if (!ec) version += ", running " + file.filename().string();
  }
  return version;
}

#undef PICTAVO_STRINGIFY
#undef PICTAVO_STRINGIFY2

}  // namespace

int PrintVersion(std::ostream& out) {
  out << "pictavo-cli " PICTAVO_VERSION "\n"
      << JpegVersion() << "\n"
      << "libpng " << png_get_libpng_ver(nullptr) << "\n"
      << "zlib " << zlibVersion() << "\n";
  return 0;
}

}  // namespace pictavo
