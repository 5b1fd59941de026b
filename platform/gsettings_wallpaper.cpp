/*
 * Stores the wallpaper in a desktop's GSettings schema. The schema is looked up first, the
 * settings back-end is checked for whether writes would persist, then the style and picture keys
 * are written in one delayed batch that is applied or reverted as a whole.
 */
#include "platform/gsettings_wallpaper.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <memory>

namespace pictavo {

// GNOME sets both the light and dark picture keys; Cinnamon sets one URI key; MATE stores a plain
// file name.
const TGSettingsWallpaper kGnomeBackground{"org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, true,
                                           "picture-options"};
const TGSettingsWallpaper kCinnamonBackground{"org.cinnamon.desktop.background", {"picture-uri", nullptr}, true,
                                              "picture-options"};
const TGSettingsWallpaper kMateBackground{"org.mate.background", {"picture-filename", nullptr}, false,
                                          "picture-options"};

namespace {

// Indexed by TWallpaperStyle: centered, tiled, stretched.
constexpr const char* kOptions[] = {"centered", "wallpaper", "stretched"};

template <typename T>
struct TUnref {
  void operator()(T* p) const { g_object_unref(p); }
};
template <typename T>
using TGObject = std::unique_ptr<T, TUnref<T>>;

struct TFreeError {
  void operator()(GError* e) const { g_error_free(e); }
};

// Some back-ends accept writes and then lose them; better to say so than to claim success.
std::string BackendProblem() {
  // The default back-end comes back with a reference, which TGObject releases on return.
  TGObject<GSettingsBackend> backend(g_settings_backend_get_default());
  const std::string type = G_OBJECT_TYPE_NAME(backend.get());
  if (type == "GMemorySettingsBackend" || type == "GNullSettingsBackend")
    return "this session keeps desktop settings in memory only";
  if (type == "DConfSettingsBackend") {
    GError* raw = nullptr;
    // A dconf back-end writes through the session bus, so without one the write would not reach
    // the store; the error, if any, is only freed.
    TGObject<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    std::unique_ptr<GError, TFreeError> error(raw);
    if (!bus) return "there is no session bus to reach the desktop settings";
  }
  return {};
}

}  // namespace

std::string ApplyGSettingsWallpaper(const TGSettingsWallpaper& row, const std::string& picture, TWallpaperStyle style) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  // The recursive lookup also searches parent schema sources.
  GSettingsSchema* found = source ? g_settings_schema_source_lookup(source, row.Schema, TRUE) : nullptr;
  if (!found) return std::string("the desktop settings schema ") + row.Schema + " is not installed";
  std::unique_ptr<GSettingsSchema, decltype(&g_settings_schema_unref)> schema(found, &g_settings_schema_unref);
  if (std::string problem = BackendProblem(); !problem.empty()) return problem;

  std::string value = picture;
  if (row.PictureIsUri) {
    // GLib refuses to build a file URI from a relative path, among other cases, and returns null.
    gchar* uri = g_filename_to_uri(picture.c_str(), nullptr, nullptr);
    if (!uri) return "the picture's path cannot be written as a URI";
    value = uri;
    g_free(uri);
  }
  TGObject<GSettings> settings(g_settings_new_full(schema.get(), nullptr, nullptr));
  // Delay mode holds the writes back until apply, so a failure part-way can be reverted with
  // nothing stored.
  g_settings_delay(settings.get());
  bool written = g_settings_set_string(settings.get(), row.OptionsKey, kOptions[style]);
  for (const char* key : row.PictureKeys)
    if (key && g_settings_schema_has_key(schema.get(), key)) written = g_settings_set_string(settings.get(), key, value.c_str()) && written;
  // g_settings_set_string returns false for a key that is not writable, so any such key reverts
  // every write.
  if (!written) {
    g_settings_revert(settings.get());
    return std::string("the desktop settings of ") + row.Schema + " are locked";
  }
  g_settings_apply(settings.get());
  // Sync waits until the back-end has written the applied changes.
  g_settings_sync();
  return {};
}

}  // namespace pictavo
