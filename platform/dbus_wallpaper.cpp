/*
 * Sets the wallpaper through Plasma's script interface, XFCE's Xfconf property store, or the
 * desktop portal, all over the session bus. Each applier sends blocking calls through one helper
 * and turns the reply into an empty string on success or the bus's error text.
 */
#include "platform/dbus_wallpaper.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace pictavo {

namespace {

// A desktop that does not answer must not hang the program.
constexpr int kCallTimeoutMs = 5000;

QDBusMessage Call(const QString& service, const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // A missing bus becomes an error reply, so callers handle it exactly like a failed call.
  if (!bus.isConnected())
    return QDBusMessage::createError(QDBusError::Disconnected, "there is no session bus to reach the desktop");
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  // Blocks until the reply arrives or the timeout passes; a timeout comes back as an error reply.
  return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

QString Failure(const QDBusMessage& reply) {
  // Any reply that is not an error counts as success, whatever it carries.
  return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}

QString PictureUri(const QString& picture) { return QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded); }

// A JSON string is a valid script string, quotes and backslashes escaped.
QString ScriptString(const QString& text) {
  // Compact JSON of a one-element array is ["..."]; dropping the first and last characters leaves
  // the quoted, escaped string, e.g. a"b gives "a\"b".
  const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
  return array.mid(1, array.size() - 2);
}

}  // namespace

QString ApplyPlasmaWallpaper(const QString& picture, TWallpaperStyle style) {
  // Indexed by TWallpaperStyle in the order the trailing comment gives.
  constexpr int kFillMode[] = {6, 3, 0};  // centered, tiled, stretched
  // The script writes the picture and fill mode to every Plasma desktop, not only the one under
  // the pointer.
  const QString script =
      QString("var all = desktops();"
              "for (var i = 0; i < all.length; ++i) {"
              "  all[i].wallpaperPlugin = 'org.kde.image';"
              "  all[i].currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
              "  all[i].writeConfig('Image', %1);"
              "  all[i].writeConfig('FillMode', %2);"
              "}")
          .arg(ScriptString(PictureUri(picture)))
          .arg(kFillMode[style]);
  return Failure(Call("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell", "evaluateScript", {script}));
}

QString ApplyXfceWallpaper(const QString& picture, TWallpaperStyle style) {
  constexpr int kImageStyle[] = {1, 2, 3};  // centered, tiled, stretched
  const QString channel = "xfce4-desktop";
  auto call = [](const QString& method, const QVariantList& arguments) {
    return Call("org.xfce.Xfconf", "/org/xfce/Xfconf", "org.xfce.Xfconf", method, arguments);
  };
  // Lists every property under /backdrop in the xfce4-desktop channel; the first argument of the
  // reply is the property map.
  const QDBusMessage reply = call("GetAllProperties", {channel, QString("/backdrop")});
  if (QString failure = Failure(reply); !failure.isEmpty()) return failure;
  // One backdrop per monitor and workspace; each names its picture in "last-image".
  const QString suffix = "/last-image";
  int set = 0;
  for (const QString& key : qdbus_cast<QVariantMap>(reply.arguments().value(0)).keys()) {
    if (!key.endsWith(suffix)) continue;
    // The style key is the sibling of the picture key, e.g. .../workspace0/last-image gives
    // .../workspace0/image-style.
    const QString styleKey = key.chopped(suffix.size()) + "/image-style";
    // Both SetProperty calls are sent before either reply is checked, since the initializer list
    // builds both messages first. A failure returns at once, leaving backdrops set so far changed.
    for (const QDBusMessage& r : {call("SetProperty", {channel, key, QVariant::fromValue(QDBusVariant(picture))}),
                                  call("SetProperty", {channel, styleKey, QVariant::fromValue(QDBusVariant(kImageStyle[style]))})})
      if (QString failure = Failure(r); !failure.isEmpty()) return failure;
    ++set;
  }
  // A channel without any last-image key counts as failure, because nothing was changed.
  return set > 0 ? QString() : "the XFCE desktop has no backdrop to set";
}

QString ApplyPortalWallpaper(const QString& picture, TWallpaperStyle) {
  // The empty first argument is the parent window handle; no preview is shown and only the
  // background is set.
  const QVariantMap options{{"show-preview", false}, {"set-on", QString("background")}};
  return Failure(Call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                      "org.freedesktop.portal.Wallpaper", "SetWallpaperURI",
                      {QString(), PictureUri(picture), options}));
}

}  // namespace pictavo
