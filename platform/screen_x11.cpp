/*
 * Captures the desktop, one window or an area of an X11 screen through xcb requests on the
 * connection Qt already holds. Open finds that connection and the root window of the default
 * screen, and every later query goes against that root. A window capture first resolves a window
 * to the root's child that holds it (TopLevelOf or TopLevelAt). It then checks that child is
 * viewable (Shown), measures it with FrameRect and hands the rectangle to Area. Area clips the
 * rectangle to the root and grabs those pixels from the root window through QScreen. Each xcb
 * reply is wrapped by Reply, so it is freed with std::free when it leaves scope.
 */
#include "platform/screen_x11.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <ranges>
#include <span>

namespace pictavo {

namespace {

// An xcb reply, freed with the object.
template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply that xcb allocated; a failed request gives a null reply and so an
// empty pointer, which every caller tests before reading fields.
template <typename T>
TReply<T> Reply(T* reply) {
  return TReply<T>(reply, &std::free);
}

xcb_window_t RootOfDefaultScreen(xcb_connection_t* connection) {
  char* host = nullptr;
  int display = 0, screenNumber = 0;
  // A null display name makes the parser read DISPLAY, so ":0.1" yields screen 1; when parsing
  // fails the first screen is used.
  if (!xcb_parse_display(nullptr, &host, &display, &screenNumber)) screenNumber = 0;
  // The parser allocates the host name; only the screen number is needed here.
  std::free(host);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Steps the roots iterator forward screenNumber times; if the setup lists fewer screens, rem
  // reaches 0 and Open then gets XCB_WINDOW_NONE and fails.
  for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
  return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

}  // namespace

std::unique_ptr<TX11Screen> TX11Screen::Open() {
  // qGuiApp is null before a QGuiApplication exists, and the X11 native interface is null when Qt
  // runs on another platform; either way Open returns null.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return nullptr;
  const xcb_window_t root = RootOfDefaultScreen(connection);
  if (root == XCB_WINDOW_NONE) return nullptr;
  return std::unique_ptr<TX11Screen>(new TX11Screen(connection, root));
}

QRect TX11Screen::RootRect() const {
  const auto geometry = Reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
  return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

xcb_window_t TX11Screen::TopLevelOf(xcb_window_t window) const {
  // Climbs one parent per query until the parent is the root, so a client window reparented into a
  // frame yields the frame; the root or NONE come back unchanged, and a failed query (window gone)
  // yields NONE.
  while (window != XCB_WINDOW_NONE && window != root_) {
    const auto tree = Reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) return XCB_WINDOW_NONE;
    if (tree->parent == root_) return window;
    window = tree->parent;
  }
  return window;
}

QRect TX11Screen::FrameRect(xcb_window_t topLevel) const {
  if (topLevel == root_) return RootRect();
  const auto geometry = Reply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, topLevel), nullptr));
  if (!geometry) return {};
  // A top-level's position is its parent's, the root's, coordinates; the border lies outside.
  const int border = geometry->border_width;
  // With a 1-pixel border, a 640x480 window becomes a 642x482 rectangle.
  return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

xcb_window_t TX11Screen::ActiveWindow() const {
  static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
  const auto atom = Reply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 1, std::strlen(kName), kName), nullptr));
  // The atom is interned with only_if_exists set, so when no client has created it the reply holds
  // XCB_ATOM_NONE and the property is never read.
  if (atom && atom->atom != XCB_ATOM_NONE) {
    const auto property = Reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // Asks for one 32-bit WINDOW item; the format and a length of at least 4 bytes are checked
    // before the value is read.
    if (property && property->format == 32 && xcb_get_property_value_length(property.get()) >= 4) {
      const auto window = *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
      if (window != XCB_WINDOW_NONE) return window;
    }
  }
  // Without a window manager that names the active window, the window with the input focus.
  const auto focus = Reply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  // PointerRoot focus names no particular window, so it is treated like no focus at all.
  if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return XCB_WINDOW_NONE;
  return focus->focus;
}

xcb_window_t TX11Screen::TopLevelAt(QPoint point) const {
  const auto tree = Reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return XCB_WINDOW_NONE;
  const std::span children(xcb_query_tree_children(tree.get()), std::size_t(xcb_query_tree_children_length(tree.get())));
  // Children come bottom to top; the first visible one from the top that holds the point wins.
  for (xcb_window_t child : children | std::views::reverse)
    if (Shown(child) && FrameRect(child).contains(point)) return child;
  return root_;  // the desktop itself
}

bool TX11Screen::Shown(xcb_window_t window) const {
  if (window == root_) return true;
  const auto attributes = Reply(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, window), nullptr));
  // Unmapped, unviewable (an ancestor unmapped) and input-only windows all count as not shown; a
  // failed query counts as not shown too.
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
         attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
}

TScreenGrab TX11Screen::WindowPicture(xcb_window_t topLevel) {
  // A window manager may leave the focus on a hidden window of its own.
  if (topLevel == XCB_WINDOW_NONE || !Shown(topLevel)) return TScreenGrab::Failed("No window is active on the screen.");
  const QRect frame = FrameRect(topLevel);
  if (frame.isEmpty()) return TScreenGrab::Failed("The window closed before it could be captured.");
  return Area(frame);
}

TScreenGrab TX11Screen::Desktop() { return Area(RootRect()); }

TScreenGrab TX11Screen::ForegroundWindow() { return WindowPicture(TopLevelOf(ActiveWindow())); }

TScreenGrab TX11Screen::WindowAt(QPoint point) { return WindowPicture(TopLevelAt(point)); }

TScreenGrab TX11Screen::Area(QRect area) {
  // An area of (-10, 0, 100x100) on a 1920x1080 root is clipped to (0, 0, 90x100) before grabbing.
  const QRect visible = area & RootRect();
  if (visible.isEmpty()) return TScreenGrab::Failed("The area to capture lies outside the screen.");
  QScreen* screen = QGuiApplication::primaryScreen();
  // Grabs from the root window in root coordinates, so frames and overlapping windows appear as on
  // screen.
  const QImage picture = screen ? screen->grabWindow(root_, visible.x(), visible.y(), visible.width(), visible.height()).toImage()
                                : QImage();
  if (picture.isNull()) return TScreenGrab::Failed("The X server did not hand over the screen's pixels.");
  return {picture, {}};
}

}  // namespace pictavo
