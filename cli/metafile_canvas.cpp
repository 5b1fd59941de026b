#include "cli/metafile_canvas.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "imageio/codec_table.h"
#include "imageio/stream.h"
#include "platform/metafile/metafile.h"

namespace pictavo {

namespace {
constexpr const char* kModuleName = "pictavo-metafile-canvas.so";

struct TModule {
  metafile::TCanvasFactory Factory = nullptr;
  std::string Error;
};

std::filesystem::path ProgramDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

TModule Load() {
  TModule module;
  const std::filesystem::path dir = ProgramDir();
  for (const std::filesystem::path& candidate : {dir / kModuleName, dir / ".." / PICTAVO_LIB_DIR / "pictavo" / kModuleName}) {
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      module.Error = dlerror();
      continue;
    }
    module.Factory = reinterpret_cast<metafile::TCanvasFactory>(dlsym(handle, "PictavoCreateMetafileCanvas"));
    if (module.Factory) return module;
    module.Error = std::string(kModuleName) + " has no canvas entry";
  }
  return module;
}

const TModule& Module() {
  static const TModule module = Load();
  return module;
}

metafile::TCanvas* ModuleCanvas(const metafile::TPixelTarget& target) {
  return Module().Factory ? Module().Factory(target) : nullptr;
}

// Loading the module before sizing turns a missing canvas into an error, not a blank picture.
bool MeasureWithCanvas(const std::string& path, std::int32_t& width, std::int32_t& height, bool& enhanced) {
  if (!Module().Factory) throw EStreamError(path + ": metafiles cannot be drawn: " + Module().Error);
  return metafile::MeasureMetafileFile(path, width, height, enhanced);
}
// The canvas draws with Qt's painter and fonts, which a batch would otherwise enter from
// several threads at once; metafiles are small, so one drawing at a time costs little.
void DrawOneAtATime(const std::string& path, TBitmap& target, std::int32_t width, std::int32_t height) {
  static std::mutex drawing;
  std::lock_guard lock(drawing);
  metafile::DrawMetafileFile(path, target, width, height);
}
}  // namespace

void InstallCliMetafilePlayer() {
  metafile::InstallMetafilePlayer(ModuleCanvas);
  SetMetafileRenderer({MeasureWithCanvas, DrawOneAtATime});
}

}  // namespace pictavo
