#include "platform/screen_portal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QFile>
#include <QUrl>
#include <QUuid>

#include "platform/quiet_wait.h"

namespace pictavo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A picker waits on the user; the whole screen should come back at once.
constexpr int kPickerTimeoutMs = 5 * 60 * 1000;
constexpr int kScreenTimeoutMs = 30 * 1000;
// The portal may be started by our first call, and some take half a minute to come up.
constexpr int kCallTimeoutMs = 90 * 1000;

bool ConnectAnswer(QDBusConnection& bus, const QString& path, TPortalAnswer& answer) {
  return bus.connect(kService, path, kRequestInterface, "Response", &answer,
                     SLOT(Response(uint, QVariantMap)));
}

// Sends the call and waits for its reply, repainting but taking no input meanwhile.
QDBusMessage CallWithoutInput(QDBusConnection& bus, const QDBusMessage& call) {
  QDBusPendingCallWatcher watcher(bus.asyncCall(call, kCallTimeoutMs));
  if (!watcher.isFinished()) {
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    RunWithoutInput(loop, kCallTimeoutMs + 1000);
  }
  return watcher.reply();
}

}  // namespace

void TPortalAnswer::Response(uint code, const QVariantMap& results) {
  Arrived = true;
  Code = code;
  Results = results;
  emit Done();
}

bool TPortalScreen::Present() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusConnectionInterface* daemon = bus.interface();
  if (daemon->isServiceRegistered(kService)) return true;
  const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames"));
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toStringList().contains(kService);
}

TScreenGrab TPortalScreen::Screenshot(bool interactive) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The request's object path is known in advance, so the answer is awaited before asking.
  const QString token = "pictavo" + QUuid::createUuid().toString(QUuid::Id128);
  const QString sender = bus.baseService().mid(1).replace('.', '_');
  const QString expectedPath = QString("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
  TPortalAnswer answer;
  ConnectAnswer(bus, expectedPath, answer);

  QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/portal/desktop",
                                                     "org.freedesktop.portal.Screenshot", "Screenshot");
  call << QString() << QVariantMap{{"handle_token", token}, {"interactive", interactive}, {"modal", true}};
  const QDBusMessage reply = CallWithoutInput(bus, call);
  if (reply.errorName() == QDBusError::errorString(QDBusError::NoReply) || reply.type() == QDBusMessage::InvalidMessage)
    return TScreenGrab::Failed("The desktop portal did not answer.");
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
    return TScreenGrab::Failed("The desktop portal refused the screenshot: " + reply.errorMessage());
  // Older portals choose the path themselves.
  const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
  if (path != expectedPath) ConnectAnswer(bus, path, answer);

  if (!answer.Arrived) {
    QEventLoop loop;
    QObject::connect(&answer, &TPortalAnswer::Done, &loop, &QEventLoop::quit);
    RunWithoutInput(loop, interactive ? kPickerTimeoutMs : kScreenTimeoutMs);
  }
  if (!answer.Arrived) return TScreenGrab::Failed("The desktop portal did not answer.");
  if (answer.Code == 1) return TScreenGrab::Cancelled();
  if (answer.Code != 0) return TScreenGrab::Failed("The desktop portal could not take the screenshot.");
  const QString file = QUrl(answer.Results.value("uri").toString()).toLocalFile();
  const QImage picture(file);
  // The file was written for this request only: the picture goes into a document.
  if (!file.isEmpty()) QFile::remove(file);
  if (picture.isNull()) return TScreenGrab::Failed("The desktop portal's screenshot could not be read: " + file);
  return {picture, {}};
}

}  // namespace pictavo
