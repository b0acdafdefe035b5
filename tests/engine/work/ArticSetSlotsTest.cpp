// The per-set slots themselves: one block holding size, count and slots, made
// on the first growth; compared step by step with a plain ordered map.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/work/ArticSetSlots.h"

namespace {

enum class SlotOp { Make, Erase, Grow, Copy, Clear };

struct SlotStep {
    SlotOp op;
    ULONG set;
    LONG value;  // written into the slot Make returns
};

// Rising, falling, into the middle, repeated numbers, erasing the first, the
// last and a missing number, growth past the slots, a copy in between.
const SlotStep kSlotSteps[] = {
    {SlotOp::Grow, 1003, 0},  {SlotOp::Make, 7, 1},     {SlotOp::Make, 40, 2},   {SlotOp::Make, 3, 3},
    {SlotOp::Make, 20, 4},    {SlotOp::Make, 20, 5},    {SlotOp::Make, 1003, 6}, {SlotOp::Make, 0, 7},
    {SlotOp::Copy, 0, 0},     {SlotOp::Erase, 0, 0},    {SlotOp::Erase, 1003, 0}, {SlotOp::Erase, 21, 0},
    {SlotOp::Make, 21, 8},    {SlotOp::Grow, 2000, 0},  {SlotOp::Make, 4, 9},    {SlotOp::Make, 5, 10},
    {SlotOp::Copy, 0, 0},     {SlotOp::Make, 6, 11},    {SlotOp::Erase, 7, 0},   {SlotOp::Clear, 0, 0},
    {SlotOp::Make, 9, 12},    {SlotOp::Grow, 9, 0},     {SlotOp::Copy, 0, 0},
};

std::map<ULONG, LONG> Held(const CArticSetSlots<LONG>& slots) {
    std::map<ULONG, LONG> held;
    ULONG previous = 0;
    bool first = true;
    for (const auto& slot : slots) {
        EXPECT_TRUE(first || slot.first > previous) << "slots out of order at " << slot.first;
        previous = slot.first;
        first = false;
        held[slot.first] = slot.second;
    }
    EXPECT_EQ(held.size(), slots.Count());
    return held;
}

TEST(ArticSetSlots, FollowAnOrderedMapThroughMakeEraseGrowCopyAndClear) {
    CArticSetSlots<LONG> slots;
    std::map<ULONG, LONG> expected;
    int size = 0;
    std::vector<std::pair<CArticSetSlots<LONG>, std::map<ULONG, LONG>>> copies;
    int step = 0;
    for (const SlotStep& s : kSlotSteps) {
        switch (s.op) {
        case SlotOp::Make: slots.Make(s.set) = s.value; expected[s.set] = s.value; break;
        case SlotOp::Erase: slots.Erase(s.set); expected.erase(s.set); break;
        case SlotOp::Grow:
            slots.Grow(s.set);
            size = CArticSetSlots<LONG>::GrownSize(size, s.set);
            break;
        case SlotOp::Copy: copies.emplace_back(slots, expected); break;
        case SlotOp::Clear:
            slots.Clear();
            expected.clear();
            size = 0;
            break;
        }
        EXPECT_EQ(Held(slots), expected) << "step " << step;
        EXPECT_EQ(slots.GetSize(), size) << "step " << step;
        for (ULONG set : {0u, 3u, 5u, 9u, 21u, 1003u, 4000u}) {
            auto it = expected.find(set);
            const LONG* v = slots.Find(set);
            EXPECT_EQ(v != nullptr, it != expected.end()) << set << " step " << step;
            if (v && it != expected.end()) {
                EXPECT_EQ(*v, it->second) << set << " step " << step;
            }
        }
        ++step;
    }
    // Copies kept what they held when taken, whatever came after.
    for (auto& copy : copies) EXPECT_EQ(Held(copy.first), copy.second);
    // Assignment over a fuller set, and onto itself.
    CArticSetSlots<LONG> assigned = copies.front().first;
    assigned = copies[1].first;
    EXPECT_EQ(Held(assigned), copies[1].second);
    EXPECT_EQ(assigned.GetSize(), copies[1].first.GetSize());
    auto& self = assigned;
    assigned = self;
    EXPECT_EQ(Held(assigned), copies[1].second);
}

// Owning slots move their values when one is put before them or erased in
// front of them, and free every value they still hold.
TEST(ArticSetSlots, OwningSlotsMoveTheirValuesAndFreeThem) {
    auto counter = std::make_shared<int>(0);
    {
        CArticSetSlots<std::shared_ptr<int>> slots;
        for (ULONG set : {50u, 10u, 30u, 20u, 40u, 5u}) {
            slots.Make(set) = counter;
            *slots.Find(set) = std::make_shared<int>(int(set));
        }
        EXPECT_EQ(counter.use_count(), 1) << "a value was copied where it should move";
        slots.Erase(5);
        slots.Erase(30);
        std::vector<int> held;
        for (const auto& slot : slots) {
            ASSERT_TRUE(slot.second);
            EXPECT_EQ(ULONG(*slot.second), slot.first);
            held.push_back(*slot.second);
        }
        EXPECT_EQ(held, (std::vector<int>{10, 20, 40, 50}));
        slots.Make(20) = counter;  // an existing slot is reused
        EXPECT_EQ(counter.use_count(), 2);
    }
    EXPECT_EQ(counter.use_count(), 1) << "a destroyed set kept a value";
}

TEST(ArticSetSlots, AnEmptySetHoldsNoBlockAndReadsZero) {
    CArticSetSlots<double> slots;
    EXPECT_EQ(sizeof(slots), sizeof(void*));
    EXPECT_EQ(slots.GetSize(), 0);
    EXPECT_EQ(slots.Count(), 0u);
    EXPECT_EQ(slots.begin(), slots.end());
    EXPECT_EQ(slots.Find(0), nullptr);
    slots.Erase(3);
    slots.Reserve(0);
    CArticSetSlots<double> copy(slots);
    EXPECT_EQ(copy.GetSize(), 0);
    // A size with no slot: sized like an array, still nothing to find.
    slots.Grow(12);
    EXPECT_EQ(slots.GetSize(), 15);
    EXPECT_EQ(slots.Count(), 0u);
    EXPECT_EQ(slots.Find(12), nullptr);
    CArticSetSlots<LONG> other;
    other.SetSizeOf(slots);
    EXPECT_EQ(other.GetSize(), 15);
}

}  // namespace

namespace {

// What a probability table holds, in number order as ForEach gives it.
std::map<ULONG, double> HeldProbs(const CArticProbSlots& slots) {
    std::map<ULONG, double> held;
    bool first = true;
    ULONG previous = 0;
    slots.ForEach([&](ULONG set, double v) {
        EXPECT_TRUE(first || set > previous) << "numbers out of order at " << set;
        first = false;
        previous = set;
        held[set] = v;
    });
    EXPECT_EQ(held.size(), slots.Count());
    return held;
}

// Every number of interest reads what the model holds: each held number, its
// neighbours, both ends of every 64-number word around it, and far numbers.
void ExpectReadsOf(const CArticProbSlots& slots, const std::map<ULONG, double>& model, const char* what) {
    EXPECT_EQ(HeldProbs(slots), model) << what;
    std::vector<ULONG> probes = {0u, 1u, 63u, 64u, 65535u, 65536u, 0xFFFFFu, 0xFFFFFFFFu};
    for (const auto& kv : model)
        for (ULONG d : {0u, 1u, 63u, 64u, 65u})
            for (ULONG n : {kv.first + d, kv.first - d, kv.first / 64 * 64 + d, kv.first / 64 * 64 - d}) probes.push_back(n);
    for (ULONG n : probes) {
        auto it = model.find(n);
        const double* v = slots.Find(n);
        ASSERT_EQ(v != nullptr, it != model.end()) << what << ": number " << n;
        if (v) {
            EXPECT_EQ(*v, it->second) << what << ": number " << n;
        }
    }
}

// Orders a rule program may write a note's values in: rising, falling, the
// program's own order (window widened downward and upward), numbers spread
// past the bitmap's reach (kept with their numbers), a first window given for
// the wrong span, numbers at the very ends of a window word.
struct ProbCase {
    const char* name;
    ULONG firstSet, endSet;  // the first block's span (0, 0: none)
    std::vector<ULONG> sets;
};

const ProbCase kProbCases[] = {
    {"rising", 0, 0, {635, 636, 640, 700, 701, 763, 764, 1000, 1135}},
    {"falling", 0, 0, {1135, 1000, 764, 763, 701, 700, 640, 636, 635}},
    {"program order", 22, 1009, {114, 22, 700, 127, 613, 614, 615, 1008, 628, 629, 702, 789, 618, 703, 634}},
    {"program order, no span", 0, 0, {114, 22, 700, 127, 613, 614, 615, 1008, 628, 629, 702, 789, 618, 703, 634}},
    {"word ends", 0, 0, {63, 64, 127, 128, 0, 191, 192, 255}},
    {"span given, numbers outside", 600, 700, {5, 2000, 650, 64 * 40, 699, 0xFFFFE}},
    {"too wide from the start", 0, 0xFFFFF, {7, 0xFFFFE, 300000, 7000, 8}},
    {"widening past the reach", 0, 0, {100, 150, 100 + 64 * CArticProbSlots::kMaxWords, 90, 99999, 0, 1}},
    {"one number", 4000, 4001, {4000}},
};

TEST(ArticProbSlots, EveryWriteOrderReadsBackLikeAnOrderedMap) {
    for (const ProbCase& c : kProbCases) {
        CArticProbSlots slots;
        std::map<ULONG, double> model;
        std::vector<std::pair<CArticProbSlots, std::map<ULONG, double>>> copies;
        double value = 0.5;
        for (ULONG set : c.sets) {
            if (slots.Count() == 0) slots.Reserve(16, c.firstSet, c.endSet);
            ASSERT_EQ(slots.Find(set), nullptr) << c.name << ": " << set;
            slots.Add(set) = value;
            model[set] = value;
            value += 0.25;
            ExpectReadsOf(slots, model, c.name);
            copies.emplace_back(slots, model);
        }
        // Rewriting a held number, Make on held and new numbers.
        for (auto& kv : model) {
            slots.Make(kv.first) = kv.second * 3;
            kv.second *= 3;
        }
        EXPECT_EQ(slots.Make(1u << 19), 0.0) << c.name;
        model[1u << 19] = 0.0;
        ExpectReadsOf(slots, model, c.name);
        // Copies kept what they held when taken, and grow on their own.
        for (auto& copy : copies) {
            ExpectReadsOf(copy.first, copy.second, c.name);
            copy.first.Make(3) = 9.0;
            copy.second[3] = 9.0;
            ExpectReadsOf(copy.first, copy.second, c.name);
        }
        CArticProbSlots assigned;
        assigned = copies.front().first;
        assigned = slots;
        ExpectReadsOf(assigned, model, c.name);
        auto& self = assigned;
        assigned = self;
        ExpectReadsOf(assigned, model, c.name);
        slots.Clear();
        ExpectReadsOf(slots, {}, c.name);
        ExpectReadsOf(assigned, model, c.name);
    }
}

// Many values in one window, written in a scrambled order: the counts kept
// per word (where a value sits) stay right across words and regrowth.
TEST(ArticProbSlots, AFullWindowPlacesEveryValue) {
    CArticProbSlots slots;
    std::map<ULONG, double> model;
    const ULONG span = 64 * CArticProbSlots::kMaxWords;
    for (ULONG i = 0; i < span; ++i) {
        const ULONG set = 5000 + (i * 97) % span;  // every number of the window once
        slots.Add(set) = double(i + 1);
        model[set] = double(i + 1);
        if (i % 257 == 0) ExpectReadsOf(slots, model, "full window");
    }
    ExpectReadsOf(slots, model, "full window");
}

TEST(ArticProbSlots, AnEmptyTableHoldsNoBlock) {
    CArticProbSlots slots;
    EXPECT_EQ(sizeof(slots), sizeof(void*));
    EXPECT_EQ(slots.Count(), 0u);
    EXPECT_EQ(slots.Find(0), nullptr);
    slots.Reserve(0);
    slots.Reserve(8, 100, 200);  // room without a value reads nothing
    EXPECT_EQ(slots.Count(), 0u);
    EXPECT_EQ(slots.Find(100), nullptr);
    CArticProbSlots copy(slots);
    EXPECT_EQ(copy.Count(), 0u);
    copy.Add(7) = 1.0;  // outside the reserved span: the window moves
    ExpectReadsOf(copy, {{7u, 1.0}}, "reserved copy");
}

}  // namespace
