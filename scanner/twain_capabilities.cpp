/*
 * Moves capability values between an open source and the parameters. Get and Set each wrap one
 * MSG_GET or MSG_SET of DAT_CAPABILITY; ReadList and SendList convert between containers and value
 * lists. ReadCapabilities fills the raw capabilities and then clears their change flags, so the
 * later Negotiate sends lists only for parts changed since. Both first switch the source's units
 * to inches, so resolutions and the frame are in inches.
 */
#include "scanner/twain_capabilities.h"

#include <cmath>

#include "platform/twain/twain_container.h"
#include "scanner/twain_connection.h"
#include "scanner/twain_params.h"

namespace pictavo {

using namespace twain;

namespace {

bool Get(TTwainConnection& c, TW_UINT16 cap, TContainer& out) {
  TW_CAPABILITY request{cap, TWON_DONTCARE16, nullptr};
  const bool ok = c.Call(true, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &request) &&
                  ReadContainer(request.ConType, request.hContainer, out);
  // The container handle is freed after reading, whether the call or the read succeeded.
  MemFree(request.hContainer);
  return ok;
}

bool Set(TTwainConnection& c, TW_UINT16 cap, const TContainer& value) {
  TW_CAPABILITY request{cap, value.ConType, WriteContainer(value)};
  // When WriteContainer yields no handle the call is skipped and false is returned.
  const bool ok = request.hContainer && c.Call(true, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request);
  MemFree(request.hContainer);
  return ok;
}

// Wraps a single value as a TWON_ONEVALUE container of the given item type.
bool SetOne(TTwainConnection& c, TW_UINT16 cap, TW_UINT16 itemType, double value) {
  TContainer one;
  one.ConType = TWON_ONEVALUE;
  one.ItemType = itemType;
  one.Items = {ItemBits(itemType, value)};
  return Set(c, cap, one);
}

bool GetNumber(TTwainConnection& c, TW_UINT16 cap, double& value) {
  TContainer in;
  TW_UINT32 item;
  // Fails when the get fails or the container has no current item; the item's bits are converted
  // by the container's item type.
  if (!Get(c, cap, in) || !CurrentItem(in, item)) return false;
  value = ItemNumber(in.ItemType, item);
  return true;
}

template <class T>
bool ReadList(TTwainConnection& c, TW_UINT16 cap, TValueList<T>& list) {
  TContainer in;
  // Cleared first, so a refused get leaves the list empty.
  list.Clear();
  if (!Get(c, cap, in)) return false;
  std::vector<T> items;
  const auto number = [&](TW_UINT32 bits) { return static_cast<T>(ItemNumber(in.ItemType, bits)); };
  // A range container becomes min, max and step; any other container's items become the item list.
  if (in.ConType == TWON_RANGE) {
    list.SetRange(number(in.Min), number(in.Max), number(in.Step));
  } else {
    for (TW_UINT32 bits : in.Items) items.push_back(number(bits));
    list.SetItems(std::move(items));
  }
  TW_UINT32 current;
  if (CurrentItem(in, current)) list.SetCurrent(number(current));
  return true;
}

// Sends what the caller changed: the items as an enumeration, the current value as a
// one-value, the range as a range. False when something sent was refused.
template <class T>
bool SendList(TTwainConnection& c, TW_UINT16 cap, TW_UINT16 itemType, const TValueList<T>& list) {
  bool ok = true;
  if (list.ItemsChanged) {
    TContainer e;
    e.ConType = TWON_ENUMERATION;
    e.ItemType = itemType;
    for (T item : list.Items()) e.Items.push_back(ItemBits(itemType, double(item)));
    // The enumeration's current and default index both follow the list's current index.
    e.CurrentIndex = e.DefaultIndex = list.CurrentIndex();
    // Set is evaluated before ok, so a refused part does not stop the later parts from being sent.
    ok = Set(c, cap, e) && ok;
  }
  if (list.CurrentChanged) ok = SetOne(c, cap, itemType, double(list.Current())) && ok;
  if (list.RangeChanged) {
    TContainer r;
    r.ConType = TWON_RANGE;
    r.ItemType = itemType;
    r.Min = ItemBits(itemType, double(list.Range().Min));
    r.Max = ItemBits(itemType, double(list.Range().Max));
    r.Step = ItemBits(itemType, double(list.Range().Step));
    r.Current = r.Default = ItemBits(itemType, double(list.Current()));
    ok = Set(c, cap, r) && ok;
  }
  return ok;
}

void UnitsToInches(TTwainConnection& c) {
  double units;
  // The unit is set only when the source reports another one; a failed read sends nothing.
  if (GetNumber(c, ICAP_UNITS, units) && units != TWUN_INCHES) SetOne(c, ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
}

// The booleans read back, false when the source does not support them.
struct TFlag {
  TW_UINT16 Cap;
  bool TTwainCapabilities::*Field;
};
constexpr TFlag kReadFlags[] = {
    {CAP_FEEDERENABLED, &TTwainCapabilities::FeederEnabled},
    {CAP_FEEDERLOADED, &TTwainCapabilities::FeederLoaded},
    {CAP_PAPERDETECTABLE, &TTwainCapabilities::PaperDetectable},
    {CAP_DUPLEXENABLED, &TTwainCapabilities::DuplexEnabled},
    {CAP_DUPLEX, &TTwainCapabilities::DuplexSupported},
};

double NumberOr(TTwainConnection& c, TW_UINT16 cap, double fallback) {
  double v;
  return GetNumber(c, cap, v) ? v : fallback;
}

template <class T>
void ReadListOr(TTwainConnection& c, TW_UINT16 cap, TValueList<T>& list, T single) {
  // A source that refuses the capability gets a one-item list holding the fallback, also made
  // current; scaling falls back to 1.0.
  if (ReadList(c, cap, list)) return;
  list.Clear();
  list.Add(single);
  list.SetCurrent(single);
}

}  // namespace

void ReadCapabilities(TTwainConnection& c) {
  TTwainCapabilities& caps = c.Params.RawCaps();
  UnitsToInches(c);
  ReadList(c, ICAP_XRESOLUTION, caps.XResolution);
  ReadList(c, ICAP_YRESOLUTION, caps.YResolution);
  ReadListOr(c, ICAP_XSCALING, caps.XScaling, 1.0);
  ReadListOr(c, ICAP_YSCALING, caps.YScaling, 1.0);
  ReadList(c, ICAP_PIXELTYPE, caps.PixelType);
  caps.Gamma = NumberOr(c, ICAP_GAMMA, 2.2);
  caps.PhysicalHeight = NumberOr(c, ICAP_PHYSICALHEIGHT, 0);
  caps.PhysicalWidth = NumberOr(c, ICAP_PHYSICALWIDTH, 0);
  // Each flag is read as a number and any nonzero value is true; a failed read uses 0, so false.
  for (const TFlag& f : kReadFlags) caps.*f.Field = NumberOr(c, f.Cap, 0) != 0;
  ReadListOr(c, ICAP_ORIENTATION, caps.Orientation, std::int32_t(TWOR_ROT0));
  caps.Indicators = NumberOr(c, CAP_INDICATORS, 1) != 0;
  // The frame is read only when AcquireFrameEnabled is already set in the parameters; otherwise
  // AcquireFrame keeps its value.
  if (caps.AcquireFrameEnabled) {
    TW_IMAGELAYOUT layout{};
    if (c.Call(true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout))
      caps.AcquireFrame = {Fix32ToDouble(layout.Frame.Left), Fix32ToDouble(layout.Frame.Top),
                           Fix32ToDouble(layout.Frame.Right), Fix32ToDouble(layout.Frame.Bottom)};
  }
  // Clearing the change flags makes the values just read the baseline, so Negotiate sends only
  // what is changed after this.
  for (auto* list : {&caps.XResolution, &caps.YResolution, &caps.XScaling, &caps.YScaling}) list->ClearFlags();
  caps.PixelType.ClearFlags();
  caps.Orientation.ClearFlags();
}

void Negotiate(TTwainConnection& c) {
  TTwainCapabilities& caps = c.Params.Caps();
  UnitsToInches(c);
  // TWPF_CHOCOLATE asks that a pixel value of 0 be the darkest.
  SetOne(c, ICAP_PIXELFLAVOR, TWTY_UINT16, TWPF_CHOCOLATE);
  SendList(c, ICAP_XRESOLUTION, TWTY_FIX32, caps.XResolution);
  SendList(c, ICAP_YRESOLUTION, TWTY_FIX32, caps.YResolution);
  SendList(c, ICAP_XSCALING, TWTY_FIX32, caps.XScaling);
  SendList(c, ICAP_YSCALING, TWTY_FIX32, caps.YScaling);
  // Only black and white, gray and RGB are copied; anything richer is asked as RGB.
  if (caps.PixelType.Current() > TWPT_RGB) caps.PixelType.SetCurrent(TWPT_RGB);
  bool accepted = SendList(c, ICAP_PIXELTYPE, TWTY_UINT16, caps.PixelType);
  double planar;
  // Planar or chunky is checked only for RGB and only once the pixel type was accepted; a refused
  // switch to chunky makes accepted false, which rules out the memory transfer below.
  if (accepted && caps.PixelType.Current() == TWPT_RGB && GetNumber(c, ICAP_PLANARCHUNKY, planar) &&
      planar != TWPC_CHUNKY)
    accepted = SetOne(c, ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY);
  // Native transfer is the default; memory is chosen only when buffered transfer is asked,
  // everything so far was accepted, the source lists TWSX_MEMORY, the set succeeds and reading it
  // back confirms it.
  c.MemoryTransfer = false;
  TContainer mechanisms;
  if (c.Params.BufferedTransfer && accepted && Get(c, ICAP_XFERMECH, mechanisms)) {
    bool memory = false;
    for (TW_UINT32 m : mechanisms.Items) memory = memory || m == TWSX_MEMORY;
    double now;
    c.MemoryTransfer = memory && SetOne(c, ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY) &&
                       GetNumber(c, ICAP_XFERMECH, now) && now == TWSX_MEMORY;
  }
  // Unlike the lists, these booleans are sent every time, changed or not.
  SetOne(c, CAP_FEEDERENABLED, TWTY_BOOL, caps.FeederEnabled);
  SendList(c, ICAP_ORIENTATION, TWTY_UINT16, caps.Orientation);
  SetOne(c, CAP_INDICATORS, TWTY_BOOL, caps.Indicators);
  SetOne(c, CAP_DUPLEXENABLED, TWTY_BOOL, caps.DuplexEnabled);
  if (caps.AcquireFrameEnabled) {
    // AcquireFrame holds left, top, right and bottom in inches, converted to TWAIN fixed point.
    TW_IMAGELAYOUT layout{{DoubleToFix32(caps.AcquireFrame[0]), DoubleToFix32(caps.AcquireFrame[1]),
                           DoubleToFix32(caps.AcquireFrame[2]), DoubleToFix32(caps.AcquireFrame[3])}, 0, 0, 0};
    c.Call(true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
  }
}

}  // namespace pictavo
