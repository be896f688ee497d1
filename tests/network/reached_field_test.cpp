// The header's promise to hosts about where a failed walk stopped: each analysis writes its
// REACHED_FIELD on every element it reaches before anything there can fail, leaves the fields of
// the later analyses alone, and reads none of them before their owner writes them. A host fills
// those fields with the ZEV_UNREACHED_BITS NaN and takes the last element of the walk whose field
// lost it.
//
//   outfall 1 <- 2 <- 4           parent-first:   1, 2, 3, 5, 4
//             <- 3 <- 5           upstream-first: 4, 5, 3, 2, 1
//
// Element 5 tells the walk from a breadth-first one: a walk that stops at 5 has reached 4 in
// breadth-first order but not in the library's parent-first order, and has already reached 4 in
// the library's upstream-first order.
//
// Rainfall I(t) = 60 / (t + 10) in/hr; every sewer a 100 ft circle at 1 % and n 0.013, draining
// 0.5 x 2 acres of its own; tailwater 90 ft, below every invert.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "zev_test_support.hpp"

namespace {

using zev::test::LibraryTest;

struct Element {
    std::int32_t id, parent;
    double upInvert;  // ft
};
const Element tree[] = {{1, 0, 0}, {2, 1, 92}, {3, 1, 92}, {4, 2, 93}, {5, 3, 93}};
const std::vector<std::int32_t> parentFirst{1, 2, 3, 5, 4};
const std::vector<std::int32_t> upstreamFirst{4, 5, 3, 2, 1};

constexpr std::uint64_t unreachedBits = ZEV_UNREACHED_BITS;

// One analysis as a host sees it: the export, its walk and the field it writes first.
struct Analysis {
    const char *name;
    std::int32_t(ZEV_CALL *run)();
    const std::vector<std::int32_t> &walk;
    std::size_t reached;  // offset of the field; the packed record's doubles go through memcpy
};
const Analysis localContributions{"zev_calcLocalContrib", zev_calcLocalContrib, parentFirst,
                                  offsetof(ManholeSewer, ZEV_CALC_LOCAL_CONTRIB_REACHED_FIELD)};
const Analysis sizing{"zev_sizeSewers", zev_sizeSewers, upstreamFirst,
                      offsetof(ManholeSewer, ZEV_SIZE_SEWERS_REACHED_FIELD)};
const Analysis backwater{"zev_calcBackwater", zev_calcBackwater, parentFirst,
                         offsetof(ManholeSewer, ZEV_CALC_BACKWATER_REACHED_FIELD)};
const Analysis excavation{"zev_calcExcavaton", zev_calcExcavaton, parentFirst,
                          offsetof(ManholeSewer, ZEV_CALC_EXCAVATON_REACHED_FIELD)};
const Analysis *const inHostOrder[] = {&localContributions, &sizing, &backwater, &excavation};

static_assert(ZEV_CALC_LOCAL_CONTRIB_WALK == ZEV_WALK_PARENT_FIRST &&
              ZEV_SIZE_SEWERS_WALK == ZEV_WALK_UPSTREAM_FIRST &&
              ZEV_CALC_BACKWATER_WALK == ZEV_WALK_PARENT_FIRST &&
              ZEV_CALC_EXCAVATON_WALK == ZEV_WALK_PARENT_FIRST);

ManholeSewer inputs(const Element &e)
{
    ManholeSewer r = zev::test::zeroRecord(e.id);
    r.groundElev = 100;
    if (e.parent == 0)
        return r;
    r.overlandCoeff = 0.5;
    r.overlandLength = 100;
    r.overlandSlope = 0.02;
    r.caFactor1 = 0.5;
    r.caFactor2 = 2;
    r.length = 100;
    r.slope = 0.01;
    r.invertGiven = 1;
    r.upInvert = e.upInvert;
    r.manningN = 0.013;
    return r;
}

class ReachedField : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        const SystemParam p = zev::test::designParam();
        ASSERT_EQ(zev_setSystemParam(&p), ZEV_OK);
    }

    // Adds the records with every analysis's reached field filled with the host's marker.
    void add(const std::vector<ManholeSewer> &records, bool marked = true)
    {
        for (std::size_t i = 0; i < records.size(); ++i) {
            ManholeSewer r = records[i];
            if (marked)
                for (const Analysis *a : inHostOrder)
                    std::memcpy(reinterpret_cast<char *>(&r) + a->reached, &unreachedBits,
                                sizeof unreachedBits);
            ASSERT_EQ(zev_addManholeSewer(tree[i].parent, &r), ZEV_OK);
        }
    }

    std::vector<ManholeSewer> readAll()
    {
        std::vector<ManholeSewer> records;
        for (const Element &e : tree)
            records.push_back(get(e.id));
        return records;
    }

    bool reached(const Analysis &a, std::int32_t id)
    {
        const ManholeSewer r = get(id);
        std::uint64_t bits;
        std::memcpy(&bits, reinterpret_cast<const char *>(&r) + a.reached, sizeof bits);
        return bits != unreachedBits;
    }

    // The walk reached exactly the elements of `a.walk` up to and including `last`.
    void expectReachedThrough(const Analysis &a, std::int32_t last)
    {
        bool beyond = false;
        for (std::int32_t id : a.walk) {
            EXPECT_EQ(reached(a, id), !beyond) << a.name << ", element " << id;
            beyond = beyond || id == last;
        }
    }
};

std::vector<ManholeSewer> treeInputs()
{
    std::vector<ManholeSewer> records;
    for (const Element &e : tree)
        records.push_back(inputs(e));
    return records;
}

// Each analysis writes its field everywhere and none of the fields of the analyses after it; the
// marked run ends byte for byte where an unmarked one does, so no analysis read a marker.
TEST_F(ReachedField, EachAnalysisMarksEveryElementAndNoLaterAnalysisField)
{
    add(treeInputs(), false);
    for (const Analysis *a : inHostOrder)
        ASSERT_EQ(a->run(), ZEV_OK) << a->name;
    const std::vector<ManholeSewer> unmarked = readAll();
    zev_finialize();
    SetUp();

    add(treeInputs());
    for (std::size_t i = 0; i < std::size(inHostOrder); ++i) {
        const Analysis &a = *inHostOrder[i];
        ASSERT_EQ(a.run(), ZEV_OK) << a.name;
        for (const Element &e : tree) {
            EXPECT_TRUE(reached(a, e.id)) << a.name << ", element " << e.id;
            for (std::size_t later = i + 1; later < std::size(inHostOrder); ++later)
                EXPECT_FALSE(reached(*inHostOrder[later], e.id))
                    << a.name << " wrote the field of " << inHostOrder[later]->name
                    << " at element " << e.id;
        }
    }
    const std::vector<ManholeSewer> marked = readAll();
    for (std::size_t i = 0; i < marked.size(); ++i)
        EXPECT_TRUE(zev::test::sameBytes(&marked[i], &unmarked[i], sizeof(ManholeSewer)))
            << "element " << tree[i].id;
}

// A failed walk: the element that failed carries the mark of the analysis, the elements after it
// in the walk do not. Local contributions and sizing fail on an input of the element; backwater
// on a sized record of which the normal-depth Froude number is taken away (with the tailwater
// below the crown, 1e-8 ft of the sewer flows full and the rest needs that number).
struct Failure {
    const char *what;
    const Analysis &analysis;
    std::int32_t element;
    void (*change)(ManholeSewer &);
    std::int32_t code;
};

const Failure failures[] = {
    // 1e-8 cfs over 0.5 x 2.5 acres is 8e-9 in/hr: absent.
    {"given local flow without intensity", localContributions, 5,
     [](ManholeSewer &r) {
         r.givenLocalFlow = 1e-8;
         r.caFactor2 = 2.5;
     },
     ZEV_LOCAL_FLOW_WITHOUT_INTENSITY},
    {"given design flow without intensity", sizing, 5,
     [](ManholeSewer &r) {
         r.givenDesignFlow = 1e-8;
         r.caFactor2 = 2.5;
     },
     ZEV_DESIGN_FLOW_WITHOUT_INTENSITY},
    // Routing writes the design flow, 0 here, before the size relation refuses it.
    {"no flow to size for", sizing, 5, [](ManholeSewer &r) { r.caFactor1 = 0; }, ZEV_SIZE_ABSENT},
    {"open-channel part without a Froude number", backwater, 3,
     [](ManholeSewer &r) { r.normalState.froude = 0; }, ZEV_OPEN_CHANNEL_WITHOUT_FROUDE},
};

class StoppedWalk : public ReachedField, public ::testing::WithParamInterface<Failure> {};

TEST_P(StoppedWalk, MarksTheFailingElementAndNothingAfterIt)
{
    const Failure &f = GetParam();
    std::vector<ManholeSewer> records = treeInputs();
    const bool changesSizedRecords = &f.analysis == &backwater;
    if (changesSizedRecords) {
        add(records, false);
        ASSERT_EQ(zev_calcLocalContrib(), ZEV_OK);
        ASSERT_EQ(zev_sizeSewers(), ZEV_OK);
        records = readAll();
        zev_finialize();
        SetUp();
    }
    for (std::size_t i = 0; i < records.size(); ++i)
        if (tree[i].id == f.element)
            f.change(records[i]);
    add(records);

    std::int32_t code = ZEV_OK;
    for (const Analysis *a : inHostOrder) {
        if (changesSizedRecords && a != &backwater)
            continue;
        code = a->run();
        if (a == &f.analysis)
            break;
        ASSERT_EQ(code, ZEV_OK) << a->name;
    }
    EXPECT_EQ(code, f.code);
    expectReachedThrough(f.analysis, f.element);
}

INSTANTIATE_TEST_SUITE_P(Analyses, StoppedWalk, ::testing::ValuesIn(failures),
                         [](const auto &info) {
                             std::string name;
                             for (const char *c = info.param.what; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

}  // namespace
