// Building the network and reading elements back: every code, the refusals leaving the network
// unchanged, byte-for-byte copies, and allocation failures.
#include <cstdint>
#include <vector>

#include "core/allocation.hpp"
#include "core/state.hpp"
#include "zev_test_support.hpp"

namespace {

using zev::test::LibraryTest;
using zev::test::patternedRecord;
using zev::test::sameBytes;
using zev::test::zeroRecord;

using NetworkTest = LibraryTest;

// Expects the checks on an empty network in a fixed order: a nonzero parent id gives 2, then a
// null record gives 1. The record's own id is not restricted.
TEST_F(NetworkTest, FirstElementNeedsParentIdZeroAndMayHaveAnyId)
{
    const ManholeSewer r = zeroRecord(7);
    EXPECT_EQ(zev_addManholeSewer(5, &r), 2);
    ManholeSewer out = r;
    EXPECT_EQ(zev_getManholeSewer(7, &out), 1) << "the network stays empty";

    // A null record is refused on an empty network too (with parent id 0; another parent id is
    // still refused with 2 first).
    EXPECT_EQ(zev_addManholeSewer(0, nullptr), 1);
    EXPECT_EQ(zev_addManholeSewer(3, nullptr), 2);
    EXPECT_EQ(zev_getManholeSewer(7, &out), 1);

    // Id 0 is accepted for the root, so 0 is not reserved as an element id.
    const ManholeSewer root = zeroRecord(0);
    EXPECT_EQ(zev_addManholeSewer(0, &root), 0);
}

// The cases share one two-element network and can run in sequence because a refused addition must
// leave it as it was.
TEST_F(NetworkTest, RefusalsOfANonEmptyNetwork)
{
    const ManholeSewer root = zeroRecord(10);
    ASSERT_EQ(zev_addManholeSewer(0, &root), 0);
    const ManholeSewer a = zeroRecord(11);
    ASSERT_EQ(zev_addManholeSewer(10, &a), 0);

    struct Case {
        const char *what;
        std::int32_t parentId;
        const ManholeSewer *record;
        std::int32_t code;
    };
    const ManholeSewer sameAsRoot = zeroRecord(10);
    const ManholeSewer sameAsChild = zeroRecord(11);
    const ManholeSewer fresh = zeroRecord(12);
    // Where a case has two faults, the code shows which test comes first. Adding id 11 under
    // parent 99 is both a duplicate (3) and an unknown parent (4), and 3 must win.
    const Case cases[] = {
        {"null record", 10, nullptr, 1},
        {"id of the root", 11, &sameAsRoot, 3},
        {"id of another element", 10, &sameAsChild, 3},
        {"duplicate is tested before the parent", 99, &sameAsChild, 3},
        {"unknown parent", 99, &fresh, 4},
        {"parent id 0 is an ordinary id once the root exists", 0, &fresh, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(zev_addManholeSewer(c.parentId, c.record), c.code) << c.what;
        ManholeSewer out = fresh;
        EXPECT_EQ(zev_getManholeSewer(12, &out), 3) << c.what << ": nothing was added";
    }
    // Looking up 12 cannot reveal a second element 10 or 11, so the size is what catches a
    // duplicate that slipped in.
    EXPECT_EQ(zev::core::state().network.size(), 2u);
}

// The same argument, parent id 0, takes two paths. On the empty network it creates the root;
// afterwards it is looked up as an id and finds that root.
TEST_F(NetworkTest, ParentIdZeroNamesTheElementWhoseIdIsZero)
{
    const ManholeSewer root = zeroRecord(0);
    ASSERT_EQ(zev_addManholeSewer(0, &root), 0);
    const ManholeSewer a = zeroRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &a), 0);
    EXPECT_EQ(zev::core::state().network.find(1)->parent->record.id, 0);
}

// Id 0 is absent in the first lookup as well, but an empty network answers 1 before the id
// matters.
TEST_F(NetworkTest, GetAnswersOneOnAnEmptyNetworkAndThreeForAnUnknownId)
{
    ManholeSewer out = zeroRecord(0);
    EXPECT_EQ(zev_getManholeSewer(0, &out), 1);
    const ManholeSewer root = zeroRecord(4);
    ASSERT_EQ(zev_addManholeSewer(0, &root), 0);
    EXPECT_EQ(zev_getManholeSewer(5, &out), 3);
}

// Element id hangs under id / 2, so 2 and 3 go under 1 and 40 under 20. The parent's id is the
// smaller one, so it is already present.
TEST_F(NetworkTest, RecordsRoundTripByteForByte)
{
    std::vector<ManholeSewer> added;
    for (std::int32_t id = 1; id <= 40; ++id) {
        added.push_back(patternedRecord(id, static_cast<std::uint8_t>(id)));
        // Growth of the vector can move earlier records, so this pointer holds only for the call.
        // Reading them back later works only if the network keeps its own copies.
        ASSERT_EQ(zev_addManholeSewer(id == 1 ? 0 : id / 2, &added.back()), 0);
    }
    for (const ManholeSewer &in : added) {
        ManholeSewer out = zeroRecord(0);
        ASSERT_EQ(zev_getManholeSewer(in.id, &out), 0);
        EXPECT_TRUE(sameBytes(&in, &out, sizeof in)) << "element " << in.id;
    }
}

TEST_F(NetworkTest, AllocationFailureLeavesTheNetworkAsItWas)
{
    using zev::core::testing::failAllocationAfter;
    const ManholeSewer root = zeroRecord(1);
    // The argument is the number of allocations that still succeed before one fails: 0 fails the
    // very next, 1 the one after it.
    failAllocationAfter(0);
    EXPECT_EQ(zev_addManholeSewer(0, &root), -1);
    ManholeSewer out = root;
    EXPECT_EQ(zev_getManholeSewer(1, &out), 1);

    // The node takes the first allocation and the index the second: fail each in turn.
    failAllocationAfter(1);
    EXPECT_EQ(zev_addManholeSewer(0, &root), -1);
    EXPECT_EQ(zev_getManholeSewer(1, &out), 1);
    // Succeeds without resetting the injection, so a failure that has fired must not stay armed.
    ASSERT_EQ(zev_addManholeSewer(0, &root), 0);

    // Fill the index up to the point where it must grow, then make each allocation of the next
    // addition fail in turn.
    std::int32_t id = 2;
    for (; id <= 8; ++id) {
        const ManholeSewer r = zeroRecord(id);
        ASSERT_EQ(zev_addManholeSewer(1, &r), 0);
    }
    // The loop leaves id at 9, the first unused id, with eight elements held: the root and 2 to 8.
    const ManholeSewer next = zeroRecord(id);
    for (long k = 0; k < 2; ++k) {
        failAllocationAfter(k);
        // Running out of memory answers 5 once a root exists, but -1 while adding the root.
        EXPECT_EQ(zev_addManholeSewer(1, &next), 5) << "allocation " << k;
        EXPECT_EQ(zev_getManholeSewer(id, &out), 3);
        EXPECT_EQ(zev::core::state().network.size(), 8u);
    }
    failAllocationAfter(-1);
    EXPECT_EQ(zev_addManholeSewer(1, &next), 0);
    EXPECT_EQ(zev_getManholeSewer(id, &out), 0);
}

TEST_F(NetworkTest, InitializeAndFinalizeReleaseEveryBlock)
{
    const long before = zev::core::testing::blocksInUse();
    for (std::int32_t id = 1; id <= 100; ++id) {
        const ManholeSewer r = zeroRecord(id);
        ASSERT_EQ(zev_addManholeSewer(id == 1 ? 0 : 1, &r), 0);
    }
    // Shows that the counter notices the additions; otherwise the zero checks below could pass
    // without proving a release.
    EXPECT_GT(zev::core::testing::blocksInUse(), before);
    zev_initialize();
    EXPECT_EQ(zev::core::testing::blocksInUse(), 0);
    // Builds a network again so that zev_finialize has blocks of its own to release.
    const ManholeSewer r = zeroRecord(1);
    ASSERT_EQ(zev_addManholeSewer(0, &r), 0);
    zev_finialize();
    EXPECT_EQ(zev::core::testing::blocksInUse(), 0);
}

}  // namespace
