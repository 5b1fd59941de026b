#pragma once
// A cursor shown over the whole program while the object lives.
#include <QCursor>
#include <QGuiApplication>

namespace pictavo {

class TOverrideCursor {
 public:
  explicit TOverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(QCursor(shape)); }
  ~TOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
  TOverrideCursor(const TOverrideCursor&) = delete;
  TOverrideCursor& operator=(const TOverrideCursor&) = delete;
};

}  // namespace pictavo
