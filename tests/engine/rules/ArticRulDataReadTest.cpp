// A value variable's own list is read through a form worked out once, and a
// note member through one lookup of the note: both must give what the plain
// walk of the list and the member getters give, reports and flags included.
#include <gtest/gtest.h>

#include <functional>

#include "RulesFixture.h"
#include "engine/rules/ArticSrchEvnt.h"

using namespace rultest;
using namespace wrktest;

namespace {

// A value variable that reads any list with the plain walk (a list that is
// not its own is never resolved).
struct WalkingVal : CArticRulDataVal {
    using CArticRulDataVal::CArticRulDataVal;
    double Walk(const CArticRulElmList* list) { return CArticRulDataVal::GetData(list); }
};

}  // namespace

struct ReadTerms : SetFixture {
    ULONG next = 1;
    // Builds the list twice: once as a variable's own list, read through its
    // worked-out form; once walked. Both reads, and the errors each adds.
    struct Reads {
        double resolved, walked;
        int resolvedErrs, walkedErrs;
    };
    Reads Both(const std::function<CArticRulElmList*()>& make) {
        CArticRulDataVal* v = NewVal(next++, make());
        WalkingVal walker(set, 99);
        CArticRulElmList* copy = make();
        Reads r{};
        int before = CArticErr::GetMsgCount();
        r.resolved = v->GetData();
        r.resolvedErrs = CArticErr::GetMsgCount() - before;
        EXPECT_TRUE(v->IsResolvedCurrent());
        before = CArticErr::GetMsgCount();
        r.walked = walker.Walk(copy);
        r.walkedErrs = CArticErr::GetMsgCount() - before;
        for (POSITION p = copy->GetHeadPosition(); p;) delete copy->GetNext(p);
        delete copy;
        return r;
    }
};

// Lists whose terms join the running value in every way: the first of a list
// or group starts it, the operator before a term joins it, an operator that
// is none of the four (or none at all) lets the term pass without effect,
// and an element without a value takes its operator with it.
TEST_F(ReadTerms, EveryJoinReadsAsTheWalk) {
    auto* str = new CArticRulDataStr(set, 1);
    ASSERT_EQ(set->SetDataStr(str), 1);
    CArticRulDataVal* four = NewVal(50, List({Num(4)}));
    CArticRulDataVal* sum = NewVal(51, List({Num(2, kSignPlus), Num(3)}));
    struct Case {
        const char* what;
        std::function<CArticRulElmList*()> make;
        double value;
    } cases[] = {
        {"2 + 3 * 4", [] { return List({Num(2, kSignPlus), Num(3, kSignMul), Num(4)}); }, 20.0},
        {"2 3: no operator, 3 passes", [] { return List({Num(2), Num(3)}); }, 2.0},
        {"an operator code of no meaning", [] { return List({Num(2, 9), Num(3, kSignMinus), Num(1)}); }, 1.0},
        {"10 - 4 / 2", [] { return List({Num(10, kSignMinus), Num(4, kSignDiv), Num(2)}); }, 3.0},
        {"text first: 5 starts", [=] { return List({Var(str, kElmPlain, kSignMul), Num(5, kSignMinus), Num(1)}); }, 4.0},
        {"-(2 * 3) - -1",
         [] { return List({Group({Num(2, kSignMul), Num(3)}, kSignMinus, 0), Num(1, kSignNone, 0)}); }, -5.0},
        {"1 - ((2 + 3) * 4) + 1",
         [] {
             return List({Num(1, kSignMinus), Group({Group({Num(2, kSignPlus), Num(3)}, kSignMul), Num(4)}, kSignPlus),
                          Num(1)});
         },
         -18.0},
        {"group of a text only, then 7: the group reads 0", [=] { return List({Group({Var(str)}, kSignPlus), Num(7)}); }, 7.0},
        {"(text * 6) - 1: 6 starts the group", [=] { return List({Group({Var(str, kElmPlain, kSignMul), Num(6)}, kSignMinus), Num(1)}); }, 5.0},
        {"_val50 * -_val51", [=] { return List({Var(four, kElmPlain, kSignMul), Var(sum, kElmPlain, kSignNone, 0)}); }, -20.0},
        {"_val51 after no operator", [=] { return List({Var(four), Var(sum)}); }, 4.0},
        {"an empty group divides: 8 / () fails", [] { return List({Num(8, kSignDiv), Group({})}); }, 0.0},
        {"-0 divides", [] { return List({Num(8, kSignDiv), Num(0, kSignNone, 0)}); }, 0.0},
        {"a zero divisor inside a group fails the line", [] { return List({Num(1, kSignPlus), Group({Num(1, kSignDiv), Num(0)})}); }, 0.0},
        {"a zero after no operator does not divide", [] { return List({Num(6, kSignDiv), Num(3), Num(0)}); }, 2.0},
        // A group first in its list.
        {"(2 - 5) * 3", [] { return List({Group({Num(2, kSignMinus), Num(5)}, kSignMul), Num(3)}); }, -9.0},
        {"((1 + 2) * 3) - 4",
         [] { return List({Group({Group({Num(1, kSignPlus), Num(2)}, kSignMul), Num(3)}, kSignMinus), Num(4)}); }, 5.0},
        {"-(2 + 3) * 2", [] { return List({Group({Num(2, kSignPlus), Num(3)}, kSignMul, 0), Num(2)}); }, -10.0},
        {"(-4) - 1", [] { return List({Group({Num(4, kSignNone, 0)}, kSignMinus), Num(1)}); }, -5.0},
        {"(6): a group alone", [] { return List({Group({Num(6)})}); }, 6.0},
        {"() * 5: an empty first group reads 0", [] { return List({Group({}, kSignMul), Num(5)}); }, 0.0},
        {"(text) * 5: a first group without a value reads 0",
         [=] { return List({Group({Var(str)}, kSignMul), Num(5)}); }, 0.0},
        {"(_val51 * _val50) / 2", [=] { return List({Group({Var(sum, kElmPlain, kSignMul), Var(four)}, kSignDiv), Num(2)}); }, 10.0},
        {"(4) / 0 fails the line", [] { return List({Group({Num(4)}, kSignDiv), Num(0)}); }, 0.0},
        {"1 + ((2 * 3) - 1)",
         [] { return List({Num(1, kSignPlus), Group({Group({Num(2, kSignMul), Num(3)}, kSignMinus), Num(1)})}); }, 6.0},
    };
    for (const Case& c : cases) {
        const Reads r = Both(c.make);
        EXPECT_EQ(r.resolved, c.value) << c.what;
        EXPECT_EQ(r.walked, c.value) << c.what;
        EXPECT_EQ(r.resolvedErrs, r.walkedErrs) << c.what;
    }
}

// A value read again after its list's operators change reads the new joins.
TEST_F(ReadTerms, ChangedOperatorsRejoin) {
    CArticRulDataVal* v = NewVal(1, List({Num(6, kSignDiv), Group({Num(1, kSignPlus), Num(2)}, kSignMinus), Num(1)}));
    ASSERT_EQ(v->GetData(), 1.0);
    CArticRulElm* head = v->GetRulElmList()->GetHead();
    head->SetSign(kSignMul);
    EXPECT_EQ(v->GetData(), 17.0);
    head->SetSign(kSignNone);  // the group passes; "- 1" still joins the 6
    EXPECT_EQ(v->GetData(), 5.0);
    POSITION p = v->GetRulElmList()->GetHeadPosition();
    v->GetRulElmList()->GetNext(p);
    CArticRulElm* inner = v->GetRulElmList()->GetNext(p)->GetRulElmList()->GetHead();
    head->SetSign(kSignMul);
    inner->SetSign(kSignMinus);  // 6 * (1 - 2) - 1
    EXPECT_EQ(v->GetData(), -7.0);
}

// Notes on one string: first (no note before it on the string), second,
// and third without fingering. #evnt1:_thisEvnt.Pre.
struct ReadMembers : SetFixture {
    struct Probe : CArticSrchEvnt {
        using CArticSrchEvnt::CArticSrchEvnt;
    };
    CArticWrkBlk* blk = AddBlock(AddTrack(wrk, 1));
    CArticWrkEvnt* first = AddNote(blk, 1, 0, 60, 240, 90);
    CArticWrkEvnt* second = AddNote(blk, 2, 480, 64, 120, 80);
    CArticWrkEvnt* third = AddNote(blk, 3, 960, 67, 100, 70);
    CArticRulDataEvnt* cur = nullptr;
    CArticRulDataEvnt* pre = nullptr;
    Probe* probe = nullptr;
    void SetUp() override {
        SetFixture::SetUp();
        first->SetFngrInfo(5, 1, 2, 0);
        second->SetFngrInfo(7, 1, 4, 1);
        first->SetProb(3, 0.5);
        cur = set->GetDataEvnt();
        pre = NewEvnt(1);
        pre->SetDataEvnt(cur, kElmPre);
        probe = new Probe(set, 1);
    }
    void TearDown() override { delete probe; }
};

// Every member of the note before the current one, in a value and as a
// built-in's argument: the values of the member getters.
TEST_F(ReadMembers, MembersOfADerivedVariable) {
    set->SetWrkEvnt(second);
    struct Case {
        BYTE code;
        double data;
        double value;
    } cases[] = {{kElmTime, 0, 0},  {kElmDur, 0, 240}, {kElmKey, 0, 60}, {kElmVelo, 0, 90},
                 {kElmGen, 0, 1},   {kElmFng, 0, 2},   {kElmPos, 0, 5},  {kElmCho, 0, 0},
                 {kElmProb, 3.2, 0.5}, {kElmCre, 3, 0}};
    ULONG no = 1;
    for (const Case& c : cases) {
        CArticRulDataVal* v = NewVal(no++, List({Var(pre, c.code, kSignMinus, 1, c.data), Num(1)}));
        EXPECT_EQ(v->GetData(), c.value - 1) << int(c.code);
        ElmList arg{Var(pre, c.code, kSignNone, 0, c.data)};
        double read = 99;
        EXPECT_EQ(probe->GetData(arg.list.GetHead(), &read), 0) << int(c.code);
        EXPECT_EQ(read, -c.value) << int(c.code);
    }
    EXPECT_EQ(second->GetErr(3), 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

// No note before the first: the value reads 0 and raises the current note's
// flag, the argument is no number. A note without fingering: its fingering
// members read 0 and name the variable, its other members read as ever.
TEST_F(ReadMembers, MissingNoteAndMissingFingering) {
    set->SetWrkEvnt(first);
    CArticRulDataVal* key = NewVal(1, List({Var(pre, kElmKey, kSignPlus), Num(1)}));
    EXPECT_EQ(key->GetData(), 1.0);
    EXPECT_EQ(first->GetErr(3), 1);
    first->SetErr(3, 0);
    ElmList arg{Var(pre, kElmTime)};
    double read = 99;
    EXPECT_EQ(probe->GetData(arg.list.GetHead(), &read), 1);
    EXPECT_EQ(read, 99.0);
    EXPECT_EQ(first->GetErr(3), 1);

    set->SetWrkEvnt(third);
    CArticRulDataVal* gen = NewVal(2, List({Var(cur, kElmGen, kSignPlus), Var(cur, kElmKey)}));
    EXPECT_EQ(gen->GetData(), 67.0);
    EXPECT_EQ(third->GetErr(3), 1);
    EXPECT_EQ(set->GetErrInfo(), "thisEvnt");
    third->SetErr(3, 0);
    set->ClearErrInfo();
    ElmList pos{Var(cur, kElmPos)};
    read = 99;
    EXPECT_EQ(probe->GetData(pos.list.GetHead(), &read), 0);
    EXPECT_EQ(read, 0.0);
    EXPECT_EQ(third->GetErr(3), 1);
    EXPECT_EQ(set->GetErrInfo(), "thisEvnt");
}

// A list given to a variable after a read, made of elements that existed
// already (nothing moves the elements' stamp): the next read is of it, and
// the list it replaced (empty, freed) is never looked at again.
TEST_F(ReadTerms, ListGivenAfterAReadIsRead) {
    CArticRulDataVal* source = NewVal(1, List({Num(40, kSignPlus), Num(2)}));
    CArticRulDataVal* v = NewVal(2, List({}));
    ASSERT_EQ(v->GetData(), 0.0);
    ASSERT_EQ(source->GetData(), 42.0);
    auto* moved = new CArticRulElmList(10);
    moved->AddTail(source->GetRulElmList()->RemoveHead());
    moved->AddTail(source->GetRulElmList()->RemoveHead());
    v->SetRulElmList(moved);
    EXPECT_EQ(v->GetData(), 42.0);
    EXPECT_EQ(source->GetData(), 0.0);
}

// An element written as a plain constant, then given any other field: the
// next write makes it a plain constant again (what it held is dropped), as
// the first write did.
TEST(WrittenElement, AnyFieldSetAfterAWriteIsDroppedByTheNext) {
    CArticRulDataStr str(nullptr, 1);
    const std::function<void(CArticRulElm&)> changes[] = {
        [&](CArticRulElm& e) { e.SetRulData(&str); },
        [](CArticRulElm& e) { e.SetDataType(kElmKey); },
        [](CArticRulElm& e) { e.SetSign(kSignMul); },
        [](CArticRulElm& e) { e.SetPlus(0); },
        [](CArticRulElm& e) { e.SetStrData("\"x\""); },
        [](CArticRulElm& e) { e.SetRulElmList(List({Num(1)})); },
        [](CArticRulElm& e) { e.NewRulElmList(); },
        [&](CArticRulElm& e) { e.Set(&str, kElmVelo, kSignDiv, 0, 2, "t", nullptr); },
        [](CArticRulElm& e) {
            CArticRulElm other;
            other.SetSign(kSignMinus);
            e = other;
        },
    };
    int i = 0;
    for (const auto& change : changes) {
        CArticRulElm e;
        e.MakeConstant(3);  // known plain from here
        e.MakeConstant(4);
        change(e);
        e.MakeConstant(5);
        EXPECT_EQ(e.GetRulData(), nullptr) << i;
        EXPECT_EQ(e.GetDataType(), kElmPlain) << i;
        EXPECT_EQ(e.GetSign(), kSignNone) << i;
        EXPECT_EQ(e.GetPlus(), 1) << i;
        EXPECT_FALSE(e.HasStrData()) << i;
        EXPECT_EQ(e.GetRulElmList(), nullptr) << i;
        EXPECT_EQ(e.GetData(), 5.0) << i;
        EXPECT_EQ(e.GetNumForm(), CArticRulElm::NumForm::Constant) << i;
        ++i;
    }
}
