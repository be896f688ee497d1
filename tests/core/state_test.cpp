// The calculation state: parameter block copies and the state table.
#include <cstring>

#include "zev_test_support.hpp"

namespace {

using zev::test::LibraryTest;
using zev::test::sameBytes;

// Fills the object representation byte by byte, so reserved words get known values too. Byte i is
// 0x31 + 5i modulo 256: 49, 54, and at i = 42 the sum 259 wraps to 3. The step is odd, so no value
// recurs within 256 bytes and a shifted copy would show.
SystemParam patternedParam()
{
    SystemParam p;
    auto *bytes = reinterpret_cast<unsigned char *>(&p);
    for (std::size_t i = 0; i < sizeof p; ++i)
        bytes[i] = static_cast<unsigned char>(0x31 + i * 5);
    return p;
}

using StateTest = LibraryTest;

TEST_F(StateTest, ParametersAreZeroAfterInitialize)
{
    // Starts from nonzero bytes, so a getter that answers 0 without writing fails the comparison.
    SystemParam p = patternedParam();
    ASSERT_EQ(zev_getSystemParam(&p), 0);
    const SystemParam zero = zev::test::zeroParam();
    EXPECT_TRUE(sameBytes(&p, &zero, sizeof p));
}

TEST_F(StateTest, ParameterBlockRoundTripsByteForByteReservedWordsIncluded)
{
    const SystemParam in = patternedParam();
    ASSERT_EQ(zev_setSystemParam(&in), 0);
    SystemParam out = zev::test::zeroParam();
    ASSERT_EQ(zev_getSystemParam(&out), 0);
    EXPECT_TRUE(sameBytes(&in, &out, sizeof in));
}

// On a network with elements the excavation run stores totalExcavation in this block, so the
// patterned bytes would reveal a total written before the empty check.
TEST_F(StateTest, AnalysesOnAnEmptyNetworkAnswerOneAndChangeNothing)
{
    const SystemParam in = patternedParam();
    zev_setSystemParam(&in);
    EXPECT_EQ(zev_calcExcavaton(), 1);
    SystemParam out = zev::test::zeroParam();
    zev_getSystemParam(&out);
    EXPECT_TRUE(sameBytes(&in, &out, sizeof in));
}

TEST_F(StateTest, FinalizeEmptiesTheNetworkAndClearsTheParameters)
{
    const SystemParam in = patternedParam();
    zev_setSystemParam(&in);
    const ManholeSewer root = zev::test::zeroRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &root), 0);

    EXPECT_EQ(zev_finialize(), 0);
    ManholeSewer r = root;
    // Code 1 means an empty network; 3 would mean that other elements were still held.
    EXPECT_EQ(zev_getManholeSewer(1, &r), 1);
    SystemParam out = patternedParam();
    zev_getSystemParam(&out);
    const SystemParam zero = zev::test::zeroParam();
    EXPECT_TRUE(sameBytes(&out, &zero, sizeof out));

    // A new outfall can be added at once, with any id.
    const ManholeSewer again = zev::test::zeroRecord(9);
    EXPECT_EQ(zev_addManholeSewer(0, &again), 0);
}

// Same check for zev_initialize, which must drop a network that was not finalized first.
TEST_F(StateTest, InitializeAlsoEmptiesAHeldNetwork)
{
    const ManholeSewer root = zev::test::zeroRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &root), 0);
    EXPECT_EQ(zev_initialize(), 0);
    ManholeSewer r = root;
    EXPECT_EQ(zev_getManholeSewer(1, &r), 1);
}

}  // namespace
