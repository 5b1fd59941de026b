#pragma once
// Mouse zoom of the dialog's views: Ctrl + wheel zooms in or out by a quarter a notch.
class QWheelEvent;

namespace pictavo {

class TImageView;

// True when the event was a zoom (and has been applied).
bool WheelZoom(TImageView& view, const QWheelEvent& event);

}  // namespace pictavo
