#pragma once
// The run-length code tables of the fax recommendations T.4 and T.6: terminating codes
// for runs 0 to 63, make-up codes for 64 to 1728 per colour, the make-up codes from 1792
// to 2560 shared by both colours, and the two-dimensional mode codes.
#include <cstdint>
#include <span>

namespace pictavo {

struct TFaxCode {
  std::uint16_t Run;
  std::uint8_t Length;  // bits
  std::uint16_t Bits;   // the code, most significant bit first, in the low Length bits
};

extern const TFaxCode kFaxWhiteTerminating[64];
extern const TFaxCode kFaxBlackTerminating[64];
extern const TFaxCode kFaxWhiteMakeup[27];
extern const TFaxCode kFaxBlackMakeup[27];
extern const TFaxCode kFaxExtendedMakeup[13];

constexpr TFaxCode kFaxEol{0, 12, 0b000000000001};

enum TFaxMode : std::uint8_t { fmPass, fmHorizontal, fmV0, fmVR1, fmVR2, fmVR3, fmVL1, fmVL2, fmVL3, fmExtension };
// Mode codes indexed by TFaxMode (Run unused); the extension prefix is followed by 3 bits.
extern const TFaxCode kFaxModeCodes[10];

}  // namespace pictavo
