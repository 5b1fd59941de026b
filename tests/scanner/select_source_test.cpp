// Choosing a source, and the container reading both sides share.
#include <gtest/gtest.h>

#include "platform/twain/twain_container.h"
#include "scanner/scanner_fixture.h"

namespace pictavo::test {
namespace {

using namespace twain;

TEST_F(ScannerTest, TheChooserDecidesTheSelection) {
  SetSourceChooser([](const std::vector<TW_IDENTITY>& sources, int) { return int(sources.size()) - 1; });
  EXPECT_TRUE(twain.SelectSourceByName("test:0"));
  EXPECT_TRUE(SelectSource(io, twain));
  EXPECT_EQ(twain.SourceName(twain.SelectedSource()), kVirtualSourceName);

  // A cancelled chooser leaves the identity empty: the first source is selected.
  SetSourceChooser([](const std::vector<TW_IDENTITY>&, int) { return -1; });
  EXPECT_FALSE(SelectSource(io, twain));
  EXPECT_EQ(twain.SelectedSource(), 0);
  SetSourceChooser(nullptr);
  EXPECT_TRUE(view.Image() == before);
}

// A manager offering two sources whose second name begins the first, to see that a
// name is matched exactly before it is matched as a beginning.
TW_UINT16 TwoNamesManager(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  static std::size_t next = 0;
  static const char* const kNames[] = {"Scanner Pro", "Scanner"};
  if (dat != DAT_IDENTITY) return TWRC_SUCCESS;
  if (msg == MSG_GETFIRST) next = 0;
  if (msg != MSG_GETFIRST && msg != MSG_GETNEXT) return TWRC_FAILURE;
  if (next == std::size(kNames)) return TWRC_ENDOFLIST;
  SetStr32(static_cast<TW_IDENTITY*>(data)->ProductName, kNames[next++]);
  return TWRC_SUCCESS;
}

TEST(SelectSourceByName, ExactNameBeforeBeginning) {
  InstallDataSourceManager(TwoNamesManager);
  TTwainParams params;
  ASSERT_EQ(params.SourceList().size(), 2u);
  EXPECT_TRUE(params.SelectSourceByName("scanner"));
  EXPECT_EQ(params.SelectedSource(), 1);
  EXPECT_TRUE(params.SelectSourceByName("SCAN"));
  EXPECT_EQ(params.SelectedSource(), 0);
  InstallDataSourceManager(DSM_Entry);
}

// Containers as a source might hand them over, well-formed or not.
TEST(Containers, CountsAndIndexesAreCheckedAgainstTheBlock) {
  TContainer e;
  e.ConType = TWON_ENUMERATION;
  e.ItemType = TWTY_UINT16;
  e.Items = {0, 1, 2};
  e.CurrentIndex = 2;
  TW_HANDLE good = WriteContainer(e);
  TContainer read;
  ASSERT_TRUE(ReadContainer(TWON_ENUMERATION, good, read));
  EXPECT_EQ(read.Items, e.Items);
  TW_UINT32 current;
  ASSERT_TRUE(CurrentItem(read, current));
  EXPECT_EQ(current, 2u);
  // An array is read with the layout of an array, items sized by their type.
  e.ConType = TWON_ARRAY;
  e.ItemType = TWTY_FIX32;
  e.Items = {Fix32Bits(DoubleToFix32(1.5)), Fix32Bits(DoubleToFix32(-2.25))};
  TW_HANDLE array = WriteContainer(e);
  ASSERT_TRUE(ReadContainer(TWON_ARRAY, array, read));
  EXPECT_EQ(ItemNumber(TWTY_FIX32, read.Items[1]), -2.25);
  EXPECT_FALSE(CurrentItem(read, current));

  struct Case {
    const char* What;
    std::size_t Offset;
    TW_UINT32 Value;
  };
  for (const Case& k : {Case{"current index past the count", offsetof(TW_ENUMERATION, CurrentIndex), 3},
                        Case{"count past the block", offsetof(TW_ENUMERATION, NumItems), 0x40000000},
                        Case{"unknown item type", 0, 0x77}}) {
    SCOPED_TRACE(k.What);
    TW_HANDLE bad = WriteContainer({TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2}, 0, 0, 0, 0, 0, 0, 0});
    auto* base = static_cast<std::uint8_t*>(MemLock(bad));
    if (k.Offset == 0) std::memcpy(base, &k.Value, 2);
    else std::memcpy(base + k.Offset, &k.Value, 4);
    EXPECT_FALSE(ReadContainer(TWON_ENUMERATION, bad, read));
    MemFree(bad);
  }
  // Twenty bytes of enumeration are too short to be read as a range.
  EXPECT_FALSE(ReadContainer(TWON_RANGE, good, read));
  MemFree(good);
  MemFree(array);
}

}  // namespace
}  // namespace pictavo::test
