#pragma once
// A source's capabilities as the manager keeps them: for each one its item type, how it
// is offered (one value, enumeration or range), the allowed values and the current one.
// MSG_GET builds the container the standard describes; MSG_SET checks the value offered
// against what is allowed and logs what was set.
#include <functional>
#include <string>
#include <vector>

#include "platform/twain/twain_container.h"

namespace pictavo::twain {

struct TCapability {
  TW_UINT16 Cap = 0;
  TW_UINT16 ItemType = TWTY_UINT16;
  TW_UINT16 ConType = TWON_ONEVALUE;  // TWON_ONEVALUE, TWON_ENUMERATION or TWON_RANGE
  std::vector<TW_UINT32> Items;       // an enumeration's items, as 32-bit item bits
  TW_UINT32 Min = 0, Max = 0, Step = 0;
  TW_UINT32 Current = 0;              // the current item (all kinds)
  TW_UINT32 Default = 0;
  bool ReadOnly = false;
};

// "ICAP_XRESOLUTION" and the like; hexadecimal for capabilities without a name here.
std::string CapabilityName(TW_UINT16 cap);

TCapability OneValue(TW_UINT16 cap, TW_UINT16 itemType, double value, bool readOnly = false);
TCapability Enumeration(TW_UINT16 cap, TW_UINT16 itemType, const std::vector<double>& values,
                        double current);
TCapability Range(TW_UINT16 cap, double min, double max, double step, double current);

class TCapabilityTable {
 public:
  // Called with one line for every value a MSG_SET changed.
  std::function<void(const std::string&)> OnSet;

  void Put(TCapability capability);
  void Remove(TW_UINT16 cap);
  const TCapability* Find(TW_UINT16 cap) const;
  double Number(TW_UINT16 cap, double fallback) const;
  // Sets the current value from the source's own side (its dialog); false when the
  // value is not allowed.
  bool SetNumber(TW_UINT16 cap, double value);

  // DG_CONTROL / DAT_CAPABILITY: MSG_GET fills cap.hContainer with a new container;
  // MSG_SET reads the one offered. Both return a TWAIN return code and set `cc`.
  TW_UINT16 Get(TW_CAPABILITY& cap, TW_UINT16& cc) const;
  TW_UINT16 Set(const TW_CAPABILITY& cap, TW_UINT16& cc);

 private:
  bool Allowed(const TCapability& c, double value) const;
  std::vector<TCapability> caps_;
};

}  // namespace pictavo::twain
