/*
 * Holds a source's TWAIN capabilities as records whose values are kept as 32-bit item bits, built
 * by OneValue, Enumeration and Range. Put keeps at most one record per capability id. Numbers pass
 * in and out through ItemBits and ItemNumber, so every comparison is made on doubles of the
 * record's item type. Get copies a record into a new container for MSG_GET. Set reads the offered
 * container and takes its current item, then routes the value through SetNumber, the same check
 * the source's dialog uses, and reports the change through OnSet.
 */
#include "platform/twain/capability_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pictavo::twain {

namespace {

struct TCapName {
  TW_UINT16 Cap;
  const char* Name;
};
constexpr TCapName kCapNames[] = {
    {CAP_FEEDERENABLED, "CAP_FEEDERENABLED"}, {CAP_FEEDERLOADED, "CAP_FEEDERLOADED"},
    {CAP_INDICATORS, "CAP_INDICATORS"},       {CAP_PAPERDETECTABLE, "CAP_PAPERDETECTABLE"},
    {CAP_DUPLEX, "CAP_DUPLEX"},               {CAP_DUPLEXENABLED, "CAP_DUPLEXENABLED"},
    {ICAP_PIXELTYPE, "ICAP_PIXELTYPE"},       {ICAP_UNITS, "ICAP_UNITS"},
    {ICAP_XFERMECH, "ICAP_XFERMECH"},         {ICAP_GAMMA, "ICAP_GAMMA"},
    {ICAP_ORIENTATION, "ICAP_ORIENTATION"},   {ICAP_PHYSICALWIDTH, "ICAP_PHYSICALWIDTH"},
    {ICAP_PHYSICALHEIGHT, "ICAP_PHYSICALHEIGHT"}, {ICAP_XRESOLUTION, "ICAP_XRESOLUTION"},
    {ICAP_YRESOLUTION, "ICAP_YRESOLUTION"},   {ICAP_PIXELFLAVOR, "ICAP_PIXELFLAVOR"},
    {ICAP_PLANARCHUNKY, "ICAP_PLANARCHUNKY"}, {ICAP_XSCALING, "ICAP_XSCALING"},
    {ICAP_YSCALING, "ICAP_YSCALING"},
};

const char* ConTypeName(TW_UINT16 conType) {
  switch (conType) {
    case TWON_ONEVALUE: return "ONEVALUE";
    case TWON_ENUMERATION: return "ENUMERATION";
    case TWON_RANGE: return "RANGE";
    // Any container type not named above is logged as ARRAY.
    default: return "ARRAY";
  }
}

std::string FormatNumber(double v) {
  char text[32];
  // %g prints 300 as "300" and 0.5 as "0.5".
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

std::string CapabilityName(TW_UINT16 cap) {
  for (const TCapName& n : kCapNames)
    if (n.Cap == cap) return n.Name;
  char text[16];
  // Capabilities not in the table print as hexadecimal, 4660 giving "0x1234".
  std::snprintf(text, sizeof text, "0x%04X", cap);
  return text;
}

TCapability OneValue(TW_UINT16 cap, TW_UINT16 itemType, double value, bool readOnly) {
  TCapability c;
  c.Cap = cap;
  c.ItemType = itemType;
  // ConType keeps its default, TWON_ONEVALUE, and current and default start equal.
  c.Current = c.Default = ItemBits(itemType, value);
  c.ReadOnly = readOnly;
  return c;
}

TCapability Enumeration(TW_UINT16 cap, TW_UINT16 itemType, const std::vector<double>& values, double current) {
  TCapability c;
  c.Cap = cap;
  c.ItemType = itemType;
  c.ConType = TWON_ENUMERATION;
  for (double v : values) c.Items.push_back(ItemBits(itemType, v));
  c.Current = c.Default = ItemBits(itemType, current);
  return c;
}

TCapability Range(TW_UINT16 cap, double min, double max, double step, double current) {
  TCapability c;
  c.Cap = cap;
  // Ranges are always stored as FIX32 items, whatever the capability.
  c.ItemType = TWTY_FIX32;
  c.ConType = TWON_RANGE;
  c.Min = ItemBits(TWTY_FIX32, min);
  c.Max = ItemBits(TWTY_FIX32, max);
  c.Step = ItemBits(TWTY_FIX32, step);
  c.Current = c.Default = ItemBits(TWTY_FIX32, current);
  return c;
}

void TCapabilityTable::Put(TCapability capability) {
  // Removing first keeps one record per capability; the replacement goes to the end.
  Remove(capability.Cap);
  caps_.push_back(std::move(capability));
}

void TCapabilityTable::Remove(TW_UINT16 cap) {
  std::erase_if(caps_, [cap](const TCapability& c) { return c.Cap == cap; });
}

const TCapability* TCapabilityTable::Find(TW_UINT16 cap) const {
  auto it = std::find_if(caps_.begin(), caps_.end(), [cap](const TCapability& c) { return c.Cap == cap; });
  // Points into the vector, so a later Put or Remove can invalidate it.
  return it == caps_.end() ? nullptr : &*it;
}

double TCapabilityTable::Number(TW_UINT16 cap, double fallback) const {
  const TCapability* c = Find(cap);
  return c ? ItemNumber(c->ItemType, c->Current) : fallback;
}

bool TCapabilityTable::Allowed(const TCapability& c, double value) const {
  // Read-only capabilities reject every value, even their current one.
  if (c.ReadOnly) return false;
  if (c.ConType == TWON_ENUMERATION)
    return std::any_of(c.Items.begin(), c.Items.end(),
                       [&](TW_UINT32 item) { return ItemNumber(c.ItemType, item) == value; });
  // A one-value capability accepts any number.
  if (c.ConType != TWON_RANGE) return true;
  const double min = ItemNumber(c.ItemType, c.Min), max = ItemNumber(c.ItemType, c.Max);
  const double step = ItemNumber(c.ItemType, c.Step);
  if (value < min || value > max) return false;
  if (step <= 0) return true;
  const double steps = (value - min) / step;
  // With min 50 and step 50, 300 is 5 steps and passes, while 325 is 5.5 steps and is refused; a
  // step of 0 or less allows anything within the bounds.
  return std::fabs(steps - std::round(steps)) < 1e-6;
}

bool TCapabilityTable::SetNumber(TW_UINT16 cap, double value) {
  auto it = std::find_if(caps_.begin(), caps_.end(), [cap](const TCapability& c) { return c.Cap == cap; });
  if (it == caps_.end() || !Allowed(*it, value)) return false;
  // The value is re-encoded in the table's own item type, whatever type the caller used.
  it->Current = ItemBits(it->ItemType, value);
  return true;
}

TW_UINT16 TCapabilityTable::Get(TW_CAPABILITY& cap, TW_UINT16& cc) const {
  const TCapability* c = Find(cap.Cap);
  if (!c) {
    cc = TWCC_CAPUNSUPPORTED;
    return TWRC_FAILURE;
  }
  TContainer out;
  out.ConType = c->ConType;
  out.ItemType = c->ItemType;
  if (c->ConType == TWON_ENUMERATION) {
    out.Items = c->Items;
    const auto at = [&](TW_UINT32 bits) {
      // An item not in the list gives an index equal to the item count.
      return TW_UINT32(std::find(c->Items.begin(), c->Items.end(), bits) - c->Items.begin());
    };
    out.CurrentIndex = at(c->Current);
    out.DefaultIndex = at(c->Default);
  } else {
    // One values and ranges carry the current item as their single item.
    out.Items = {c->Current};
    out.Min = c->Min, out.Max = c->Max, out.Step = c->Step;
    out.Current = c->Current, out.Default = c->Default;
  }
  cap.ConType = c->ConType;
  cap.hContainer = WriteContainer(out);
  if (!cap.hContainer) {
    cc = TWCC_LOWMEMORY;
    return TWRC_FAILURE;
  }
  cc = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 TCapabilityTable::Set(const TW_CAPABILITY& cap, TW_UINT16& cc) {
  const TCapability* c = Find(cap.Cap);
  TContainer in;
  TW_UINT32 item = 0;
  if (!c) {
    cc = TWCC_CAPUNSUPPORTED;
    return TWRC_FAILURE;
  }
  if (!ReadContainer(cap.ConType, cap.hContainer, in) || !CurrentItem(in, item)) {
    cc = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // The number comes from the offered container's item type, so an offer of 300 as TWTY_UINT16 is
  // stored as FIX32 300 when the table keeps FIX32.
  const double value = ItemNumber(in.ItemType, item);
  if (!SetNumber(cap.Cap, value)) {
    // A read-only capability reports a bad operation rather than a bad value.
    cc = c->ReadOnly ? TWCC_CAPBADOPERATION : TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // Logs a line such as "ICAP_XRESOLUTION ONEVALUE 300".
  if (OnSet) OnSet(CapabilityName(cap.Cap) + " " + ConTypeName(cap.ConType) + " " + FormatNumber(value));
  cc = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

}  // namespace pictavo::twain
