// An expression's note list re-linked to another work data: each reference
// becomes that data's event of the same number, in order, and references the
// data cannot resolve leave the list.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/expressions/ArticExpNotes.h"
#include "engine/work/WorkFixture.h"

using namespace wrktest;

namespace {

std::vector<CArticWrkEvnt*> Listed(const CArticExpNotes& notes) {
    std::vector<CArticWrkEvnt*> items;
    const CArticWrkEvntList* list = notes.Get();
    for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;) items.push_back(list->GetNext(p));
    return items;
}

}  // namespace

TEST(ArticExpNotes, ReLinkResolvesNumbersInPlaceAndDropsTheUnresolved) {
    CArticWrk target;
    CArticWrkBlk* blk = AddBlock(AddTrack(target, 1));
    CArticWrkEvnt* four = AddNote(blk, 4, 0, 60);
    CArticWrkEvnt* five = AddNote(blk, 5, 10, 62);
    CArticWrkEvnt* seven = AddNote(blk, 7, 20, 64);

    // References into another data: numbers 5, 9 (none in target), null, 4, 5, 7.
    std::vector<std::unique_ptr<CArticWrkEvnt>> others;
    CArticWrkEvntList src;
    for (long n : {5L, 9L, -1L, 4L, 5L, 7L}) {
        if (n < 0) {
            src.AddTail(nullptr);
            continue;
        }
        others.push_back(std::make_unique<CArticWrkEvnt>(nullptr, ULONG(n)));
        src.AddTail(others.back().get());
    }
    CArticExpNotes notes(&src);
    ASSERT_EQ(Listed(notes).size(), 5u) << "the null reference is not copied";
    EXPECT_EQ(notes.ReLink(&target), 0);
    EXPECT_EQ(Listed(notes), (std::vector<CArticWrkEvnt*>{five, four, five, seven}));
    // Linked again to the same data: unchanged.
    EXPECT_EQ(notes.ReLink(&target), 0);
    EXPECT_EQ(Listed(notes), (std::vector<CArticWrkEvnt*>{five, four, five, seven}));

    // Nothing resolves: an empty list that still takes new references.
    CArticWrk empty;
    EXPECT_EQ(notes.ReLink(&empty), 0);
    EXPECT_TRUE(Listed(notes).empty());
    notes.Copy(&src);
    EXPECT_EQ(Listed(notes).size(), 5u);
    EXPECT_EQ(notes.ReLink(nullptr), 1);
    EXPECT_EQ(Listed(notes).size(), 5u) << "without data the list stays";
}

// The list object may be the notes' own, one handed over by Set, or none:
// each swap releases the previous one (the sanitizer build reports a leak or
// a double delete otherwise) and the references follow the current object.
TEST(ArticExpNotes, SwappedListsAreReleasedAndTheOwnListComesBack) {
    std::vector<std::unique_ptr<CArticWrkEvnt>> events;
    CArticWrkEvntList src;
    for (ULONG n : {3u, 4u}) {
        events.push_back(std::make_unique<CArticWrkEvnt>(nullptr, n));
        src.AddTail(events.back().get());
    }
    CArticExpNotes notes(&src);
    CArticWrkEvntList* own = notes.Get();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Listed(notes).size(), 2u);

    auto* given = new CArticWrkEvntList(10);
    given->AddTail(events[1].get());
    notes.Set(given);
    EXPECT_EQ(notes.Get(), given);
    EXPECT_EQ(Listed(notes), std::vector<CArticWrkEvnt*>{events[1].get()});
    EXPECT_TRUE(own->IsEmpty()) << "the own list is emptied when another takes its place";
    notes.Set(given);  // the same object again: kept, not released
    EXPECT_EQ(Listed(notes), std::vector<CArticWrkEvnt*>{events[1].get()});

    notes.Set(nullptr);  // deletes the given list
    EXPECT_EQ(notes.Get(), nullptr);
    EXPECT_EQ(notes.Get(nullptr), 0);

    // Assigned notes get a list object again and copy the references.
    CArticExpNotes other(&src);
    notes = other;
    ASSERT_NE(notes.Get(), nullptr);
    EXPECT_EQ(Listed(notes), (std::vector<CArticWrkEvnt*>{events[0].get(), events[1].get()}));
    notes.Delete();
    EXPECT_EQ(notes.Get(), nullptr);
    notes.Set(new CArticWrkEvntList(10));  // given after a delete: released by the destructor
    EXPECT_TRUE(Listed(notes).empty());
}

// A moved list hands its nodes over: the expression's own list holds the
// references in order without the null ones, the source is left empty, and
// the own list goes on taking references (the sanitizer build reports a node
// freed twice or leaked should the two lists still share storage). A list
// given by pointer is copied and stays as it was.
TEST(ArticExpNotes, AMovedListHandsItsReferencesOverAndACopiedOneStays) {
    std::vector<std::unique_ptr<CArticWrkEvnt>> events;
    for (ULONG n : {3u, 4u, 5u}) events.push_back(std::make_unique<CArticWrkEvnt>(nullptr, n));
    CArticWrkEvnt* const three = events[0].get();
    CArticWrkEvnt* const four = events[1].get();
    CArticWrkEvnt* const five = events[2].get();

    CArticWrkEvntList copied;
    CArticWrkEvnt* const none = nullptr;
    for (CArticWrkEvnt* e : {three, none, four}) copied.AddTail(e);
    CArticExpNotes fromCopy(&copied);
    EXPECT_EQ(Listed(fromCopy), (std::vector<CArticWrkEvnt*>{three, four}));
    EXPECT_EQ(copied.GetCount(), 3) << "a copied list is left as it was";

    auto moved = std::make_unique<CArticWrkEvntList>(10);
    for (CArticWrkEvnt* e : {none, four, none, three, five}) moved->AddTail(e);
    CArticExpNotes fromMove(CArticExpNoteArg::Moved(moved.get()));
    EXPECT_EQ(Listed(fromMove), (std::vector<CArticWrkEvnt*>{four, three, five}));
    EXPECT_TRUE(moved->IsEmpty());
    EXPECT_EQ(moved->GetHeadPosition(), nullptr);

    // Both lists stay usable on their own: the source takes new entries and
    // is dropped; the notes add, re-copy and clear without it.
    moved->AddTail(five);
    moved.reset();
    fromMove.Copy(&copied);
    EXPECT_EQ(Listed(fromMove), (std::vector<CArticWrkEvnt*>{four, three, five, three, four}));
    fromMove.Clear();
    EXPECT_TRUE(Listed(fromMove).empty());

    // An empty moved list and none at all both make an empty own list.
    CArticWrkEvntList empty;
    CArticExpNotes fromEmpty(CArticExpNoteArg::Moved(&empty));
    CArticExpNotes fromNull(CArticExpNoteArg::Moved(nullptr));
    ASSERT_NE(fromEmpty.Get(), nullptr);
    ASSERT_NE(fromNull.Get(), nullptr);
    EXPECT_TRUE(Listed(fromEmpty).empty());
    EXPECT_TRUE(Listed(fromNull).empty());
}

// A loader's references, kept in place up to a few and on the heap past
// them, are copied in order; clearing lets the holder be filled anew.
TEST(ArticExpNotes, ReadReferencesAreCopiedInOrderAtEveryLength) {
    std::vector<std::unique_ptr<CArticWrkEvnt>> events;
    std::vector<CArticWrkEvnt*> all;
    for (ULONG n = 1; n <= 9; ++n) {
        events.push_back(std::make_unique<CArticWrkEvnt>(nullptr, n));
        all.push_back(events.back().get());
    }
    for (size_t length : {size_t(0), size_t(1), size_t(4), size_t(5), size_t(9)}) {
        const std::vector<CArticWrkEvnt*> want(all.rbegin(), all.rbegin() + std::ptrdiff_t(length));
        CArticExpNoteRefs refs;
        refs.Add(all[0]);
        refs.Clear();
        for (CArticWrkEvnt* e : want) refs.Add(e);
        EXPECT_EQ(refs.GetCount(), int(length));
        CArticExpNotes notes{CArticExpNoteArg(refs)};
        EXPECT_EQ(Listed(notes), want) << length << " references";
        EXPECT_EQ(std::vector<CArticWrkEvnt*>(refs.begin(), refs.end()), want) << "the references stay";
    }
}
