// A fired line of a known form is made from its values, not read back from
// its text: the expression so made must equal, field by field, the one the
// text gives, and a line the values cannot make must still be read (with the
// same reports).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/expressions/ArticExpCreNote.h"
#include "engine/expressions/ArticExpDur.h"
#include "engine/expressions/ArticExpStresCont.h"
#include "engine/expressions/ArticExpStresVelo.h"
#include "engine/expressions/ArticExpTime.h"
#include "engine/loaders/ExpLoaderFixture.h"
#include "engine/rules/ArticFiredExp.h"
#include "engine/rules/ArticRulSet.h"
#include "engine/work/ArticWrkEvnt.h"

namespace {

// The loader as the run's receiver, counting the texts it reads and the
// expressions it makes from values.
struct FiredCountingLoader : CArticLoadMgr {
    using CArticLoadMgr::CArticLoadMgr;
    using CArticLoadMgr::LoadExpEvnt;
    // Counts each text the run hands over, then lets the base loader read it, so the text is moved
    // on rather than copied a second time.
    int LoadExpEvnt(CString text, ULONG evntNo, CArticExpTrk* trk, CArticExpBlk* blk) override {
        ++texts;
        return CArticLoadMgr::LoadExpEvnt(std::move(text), evntNo, trk, blk);
    }
    // Counts only expressions the base loader made with result 0. A line whose values are refused
    // returns nonzero and is not counted, which is why every out-of-range case expects 0 made.
    int LoadFiredExp(const CArticFiredExp& fired, ULONG evntNo, CArticExpBlk* blk) override {
        const int r = CArticLoadMgr::LoadFiredExp(fired, evntNo, blk);
        if (r == 0) ++made;
        return r;
    }
    // Counters start at 0 for each run. The main test checks made against the case's
    // madeFromValues.
    int texts = 0;
    int made = 0;
};

// A receiver that only reads texts: the run as it was before values.
struct FiredTextOnly : CArticExpReceiver {
    // Holds a reference to the loader, so the loader must outlive this receiver. In Run both live
    // in the same FiredRun and Run's scope.
    explicit FiredTextOnly(CArticLoadMgr& l) : loader(l) {}
    // Forwards only text lines. A text-only run never reaches the loader's LoadFiredExp, so its
    // made count stays 0, as the main test checks.
    int LoadExpEvnt(CString text, ULONG evntNo, CArticExpTrk* trk, CArticExpBlk* blk) override {
        return loader.LoadExpEvnt(std::move(text), evntNo, trk, blk);
    }
    CArticLoadMgr& loader;
};

// Three notes a quarter apart, one script run over them.
struct FiredRun {
    exptest::World w;
    // The rules are bound to the work events of w. Members are built in declaration order, so w
    // must come before rules, and rules before loader, which takes their addresses.
    CArticRul rules{&w.wrk};
    // The loader receives the work, the expression store and the rules. Its last three pointers
    // are left null.
    FiredCountingLoader loader{&w.wrk, &w.exp, &rules, nullptr, nullptr, nullptr};
    // Filled by Run with the error details of its run, taken just before the errors are deleted.
    std::vector<std::string> reports;
    // Filled by Run. Run appends, so each FiredRun is run once, giving exactly three notes.
    std::vector<CArticWrkEvnt*> notes;

    // Each line of a known form on each note: its text written from its
    // values must be the text its arguments render. Returns the lines so
    // compared.
    int CompareTexts() {
        // Counts only lines of a known form. Lines whose values come back as kNone are skipped and
        // not counted.
        int compared = 0;
        for (POSITION p = rules.GetHeadPos(); p;) {
            CArticRulSet* set = rules.GetNext(p);
            // A set with no line list contributes nothing.
            CArticRulExpEvntList* lines = set ? set->GetRulExpEvntList() : nullptr;
            if (!lines) continue;
            for (CArticWrkEvnt* note : notes) {
                // Binds the set to one note at a time, so each line's values and rendered text are
                // those of that note.
                EXPECT_EQ(set->SetWrkEvnt(note), 0);
                for (POSITION q = lines->GetHeadPosition(); q;) {
                    CArticRulExpEvnt* line = lines->GetNext(q);
                    CArticFiredExp values;
                    line->ReadFiredExp(&values);
                    if (values.kind == CArticFiredExp::kNone) continue;
                    CString written;
                    // Writes the text from the values alone. It must match, character for
                    // character, the text the line renders from its arguments for the same note.
                    line->AppendFiredExp(values, &written);
                    EXPECT_EQ(written.str(), line->GetExpEvnt().str());
                    ++compared;
                }
            }
        }
        return compared;
    }

    int Run(const std::vector<std::string>& lines, bool textOnly) {
        // Clears earlier errors so that reports holds only this run's details.
        CArticErr::Clear();
        // Note i gets number i+1, time 480*i and key 60+2*i. This gives notes 1, 2 and 3 at times
        // 0, 480 and 960 with keys 60, 62 and 64.
        for (int i = 0; i < 3; ++i) notes.push_back(w.Note(ULONG(i + 1), INT64(480 * i), BYTE(60 + 2 * i)));
        exptest::Mirror(w.wrk, w.exp);
        CStringList script;
        for (const std::string& l : lines) script.AddTail(CString(l.c_str()));
        // A script that fails to load returns -1, apart from any result of the run itself. The
        // main test asserts this never happens.
        if (loader.LoadRul(script) != 0) return -1;
        CArticCreExpMgr run(&w.wrk, &w.exp, &rules);
        FiredTextOnly text(loader);
        // Picks the receiver. The counting loader can take both texts and values, while the
        // text-only wrapper takes texts only.
        run.SetProcDialog(textOnly ? static_cast<CArticExpReceiver*>(&text) : &loader);
        const int r = run.Create();
        // Details are copied before Delete, which would otherwise drop them.
        reports = loadtest::ExpLoaderFixture::Details();
        CArticErr::Delete();
        return r;
    }
    // The block whose count and members both runs of a case compare.
    CArticExpBlk* Blk() const { return w.exp.GetExpBlk(1, 0); }
};

// A null list gives an empty vector, so two expressions without note lists still compare equal.
std::vector<ULONG> FiredNoteNumbers(const CArticWrkEvntList* list) {
    std::vector<ULONG> out;
    if (!list) return out;
    for (POSITION p = list->GetHeadPosition(); p;) out.push_back(list->GetNext(p)->GetEvntNo());
    return out;
}

// The expression's written items. Getting them must succeed (return 0) for both expressions being
// compared.
std::vector<std::string> FiredWritten(CArticExpEvnt* e) {
    CStringList list;
    EXPECT_EQ(e->GetStrList(list), 0);
    std::vector<std::string> out;
    for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
    return out;
}

// Every field of two expressions of the same run, one made from values and
// one read from text.
void ExpectSameFired(CArticExpEvnt* made, CArticExpEvnt* read, CArticExpBlk* madeBlk, CArticExpBlk* readBlk) {
    ASSERT_NE(made, nullptr);
    ASSERT_NE(read, nullptr);
    // Asserted, not expected, because the static_casts below rely on read having the same class as
    // made.
    ASSERT_EQ(made->GetRuntimeClass(), read->GetRuntimeClass());
    EXPECT_EQ(made->GetEvntNo(), read->GetEvntNo());
    EXPECT_EQ(made->GetEvntType(), read->GetEvntType());
    EXPECT_EQ(made->GetErrKind(), read->GetErrKind());
    EXPECT_EQ(made->GetError(), read->GetError());
    EXPECT_EQ(made->GetTgNeed(), read->GetTgNeed());
    // Each expression must belong to its own run's block. The two runs share no block.
    EXPECT_EQ(made->GetOwner(), madeBlk);
    EXPECT_EQ(read->GetOwner(), readBlk);
    EXPECT_EQ(made->GetPasnData(), read->GetPasnData());
    // Only the classes listed here get their own fields compared. Every class, including one such
    // as CArticExpDurRel that has no branch, still has its common fields and written items
    // compared.
    if (auto* a = dynamic_cast<CArticExpDebug_i2*>(made)) {
        auto* b = static_cast<CArticExpDebug_i2*>(read);
        EXPECT_EQ(a->GetInfo().str(), b->GetInfo().str());
        EXPECT_EQ(a->GetValue(), b->GetValue());
        EXPECT_EQ(FiredNoteNumbers(a->GetWrkEvntList()), FiredNoteNumbers(b->GetWrkEvntList()));
    } else if (auto* c = dynamic_cast<CArticExpStresVeloNoteAbs*>(made)) {
        auto* d = static_cast<CArticExpStresVeloNoteAbs*>(read);
        EXPECT_EQ(c->GetVelo(), d->GetVelo());
        EXPECT_EQ(FiredNoteNumbers(c->GetWrkEvntList()), FiredNoteNumbers(d->GetWrkEvntList()));
    } else if (auto* g = dynamic_cast<CArticExpStresContCcNoteCreRel2*>(made)) {
        auto* h = static_cast<CArticExpStresContCcNoteCreRel2*>(read);
        EXPECT_EQ(g->GetType(), h->GetType());
        EXPECT_EQ(g->GetContNo(), h->GetContNo());
        EXPECT_EQ(g->GetTime(), h->GetTime());
        EXPECT_EQ(g->GetTimeR(), h->GetTimeR());
        EXPECT_EQ(g->GetAdd(), h->GetAdd());
        EXPECT_EQ(FiredNoteNumbers(g->GetWrkEvntList()), FiredNoteNumbers(h->GetWrkEvntList()));
    } else if (auto* k = dynamic_cast<CArticExpKeySft*>(made)) {
        auto* l = static_cast<CArticExpKeySft*>(read);
        EXPECT_EQ(k->GetShift(), l->GetShift());
        EXPECT_EQ(FiredNoteNumbers(k->GetWrkEvntList()), FiredNoteNumbers(l->GetWrkEvntList()));
    } else if (auto* t = dynamic_cast<CArticExpTimeSft*>(made)) {
        auto* u = static_cast<CArticExpTimeSft*>(read);
        EXPECT_EQ(t->GetTime(), u->GetTime());
        EXPECT_EQ(FiredNoteNumbers(t->GetWrkEvntList()), FiredNoteNumbers(u->GetWrkEvntList()));
    } else if (auto* da = dynamic_cast<CArticExpDurAbs*>(made)) {
        auto* db = static_cast<CArticExpDurAbs*>(read);
        EXPECT_EQ(da->GetDur(), db->GetDur());
        EXPECT_EQ(FiredNoteNumbers(da->GetWrkEvntList()), FiredNoteNumbers(db->GetWrkEvntList()));
    } else if (auto* na = dynamic_cast<CArticExpCreNote*>(made)) {
        auto* nb = static_cast<CArticExpCreNote*>(read);
        EXPECT_EQ(na->GetType(), nb->GetType());
        EXPECT_EQ(na->GetTime(), nb->GetTime());
        EXPECT_EQ(na->GetDur(), nb->GetDur());
        EXPECT_EQ(na->GetKey(), nb->GetKey());
        EXPECT_EQ(na->GetVelo(), nb->GetVelo());
        if (auto* n2 = dynamic_cast<CArticExpCreNote2*>(made)) {
            EXPECT_EQ(n2->GetGen(), static_cast<CArticExpCreNote2*>(read)->GetGen());
        }
        EXPECT_EQ(FiredNoteNumbers(na->GetWrkEvntList()), FiredNoteNumbers(nb->GetWrkEvntList()));
    }
    // The written items are compared last for every class. This also covers fields that no getter
    // above reaches.
    EXPECT_EQ(FiredWritten(made), FiredWritten(read));
}

struct FiredCase {
    const char* name;
    std::vector<std::string> lines;
    int madeFromValues;  // expressions made without a text, over the three notes
    int expressions;     // expressions in the block after the run
    bool reported;       // the run reports a refused text
};

// Built once and shared by every run. In TwoLinesOneKnown only the velocity line is made from
// values (3, one per note), while the duration line is read from text on each note. That gives 3
// made and 6 expressions. Out-of-range cases make nothing and leave 0 expressions but report.
const std::vector<FiredCase>& FiredCases() {
    static const std::vector<FiredCase> cases = {
        {"DebugFromValue", {"#set:1", "#val1:-7.9", "#prob:1", "#exp1:CArticExpDebug_i2( 1{_thisEvnt}, \"弦\", _val1)"},
         3, 3, false},
        {"DebugConstantKana", {"#set:1", "#prob:1", "#exp1:CArticExpDebug_i2( 1{_thisEvnt}, \"ﾌﾚｯﾄ\", -12)"}, 3, 3, false},
        {"DebugSumOfValues", {"#set:1", "#val1:250", "#val2:_val1 * 2 + 0.5", "#prob:1",
                              "#exp1:CArticExpDebug_i2( 1{_thisEvnt}, \"a\", _val2)"}, 3, 3, false},
        {"DebugTwoNotes", {"#set:1", "#prob:1", "#exp1:CArticExpDebug_i2( 2{_thisEvnt, _thisEvnt}, \"x\", 4)"}, 3, 3,
         false},
        {"DebugBlankInQuotesIsRead", {"#set:1", "#prob:1", "#exp1:CArticExpDebug_i2( 1{_thisEvnt}, \"a b\", 1)"}, 0, 3,
         false},
        {"DebugNoteMemberIsRead", {"#set:1", "#prob:1", "#exp1:CArticExpDebug_i2( 1{_thisEvnt}, \"k\", _thisEvnt.Key)"},
         0, 3, false},
        {"VeloFromValue", {"#set:1", "#val1:100", "#prob:1", "#exp1:CArticExpStresVeloNoteAbs( 1{_thisEvnt}, _val1)"}, 3,
         3, false},
        {"VeloUnderCondition", {"#set:1", "#val1:90", "#val2:1", "#prob:1",
                                "#exp1:_val2:CArticExpStresVeloNoteAbs( 1{_thisEvnt}, _val1)"}, 3, 3, false},
        {"VeloOutOfRangeIsReadAndReported", {"#set:1", "#prob:1", "#exp1:CArticExpStresVeloNoteAbs( 1{_thisEvnt}, 300)"},
         0, 0, true},
        {"ControllerFromConstants", {"#set:1", "#prob:1",
                                     "#exp1:CArticExpStresContCcNoteCreRel2( 1{_thisEvnt}, 2, 11, -30, -40, -5)"}, 3, 3,
         false},
        {"ControllerFromValues", {"#set:1", "#val1:-120", "#val2:_val1 * 2 - 3", "#prob:1",
                                  "#exp1:CArticExpStresContCcNoteCreRel2( 1{_thisEvnt}, 2, 11, _val1, _val2, 9)"}, 3, 3,
         false},
        // A division may report: its value is not read twice.
        {"ControllerDivisionIsRead", {"#set:1", "#val1:-120", "#val2:_val1 / 7", "#prob:1",
                                      "#exp1:CArticExpStresContCcNoteCreRel2( 1{_thisEvnt}, 2, 11, _val1, _val2, 9)"}, 0,
         3, false},
        {"ControllerAddOutOfRangeIsReadAndReported", {"#set:1", "#prob:1",
                                 "#exp1:CArticExpStresContCcNoteCreRel2( 1{_thisEvnt}, 2, 11, 0, 0, 200)"}, 0, 0, true},
        {"TwoLinesOneKnown", {"#set:1", "#prob:1", "#exp1:CArticExpDurRel( 1{_thisEvnt}, 50)",
                              "#exp2:CArticExpStresVeloNoteAbs( 1{_thisEvnt}, 64)"}, 3, 6, false},
        {"KeyShift", {"#set:1", "#val1:-12", "#prob:1", "#exp1:CArticExpKeySft( 1{_thisEvnt}, _val1)"}, 3, 3, false},
        {"KeyShiftOutOfRangeIsReadAndReported", {"#set:1", "#prob:1", "#exp1:CArticExpKeySft( 1{_thisEvnt}, 200)"}, 0, 0,
         true},
        {"TimeShift", {"#set:1", "#prob:1", "#exp1:CArticExpTimeSft( 1{_thisEvnt}, -30)"}, 3, 3, false},
        {"Duration", {"#set:1", "#val1:239.9", "#prob:1", "#exp1:CArticExpDurAbs( 1{_thisEvnt}, _val1)"}, 3, 3, false},
        {"NegativeDurationIsReadAndReported", {"#set:1", "#prob:1", "#exp1:CArticExpDurAbs( 1{_thisEvnt}, -1)"}, 0, 0,
         true},
        {"NewNote", {"#set:1", "#prob:1", "#exp1:CArticExpCreNote( 1{_thisEvnt}, 1, 120, 240, 64, 100)"}, 3, 3, false},
        {"NewNoteOnString", {"#set:1", "#prob:1", "#exp1:CArticExpCreNote2( 1{_thisEvnt}, 0, -10, 60, 40, 90, 3)"}, 3, 3,
         false},
        {"NewNoteKeyOutOfRangeIsReadAndReported", {"#set:1", "#prob:1",
                                                   "#exp1:CArticExpCreNote( 1{_thisEvnt}, 1, 120, 240, 300, 100)"}, 0, 0,
         true},
    };
    return cases;
}

TEST(ArticLoadMgrExpFired, MadeFromValuesEqualsReadFromText) {
    for (const FiredCase& c : FiredCases()) {
        SCOPED_TRACE(c.name);
        // Two independent fixtures, one fed values and one fed texts, so neither run's state can
        // leak into the other.
        FiredRun byValues, byText;
        const int r1 = byValues.Run(c.lines, false);
        const int r2 = byText.Run(c.lines, true);
        ASSERT_NE(r1, -1);
        // Both ways of running must give the same overall result, including a nonzero one when a
        // value is refused.
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(byValues.loader.made, c.madeFromValues);
        // Refused values are still values of a known form.
        const int compared = byText.CompareTexts();
        if (c.madeFromValues > 0) {
            EXPECT_EQ(compared, c.madeFromValues);
        }
        // The text-only receiver never forwards values, so nothing in that run is made from them.
        EXPECT_EQ(byText.loader.made, 0);
        // A refused line must report the same details whether it came as values or as text.
        EXPECT_EQ(byValues.reports, byText.reports);
        EXPECT_EQ(!byText.reports.empty(), c.reported);
        CArticExpBlk* a = byValues.Blk();
        CArticExpBlk* b = byText.Blk();
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->GetCount(), c.expressions);
        ASSERT_EQ(b->GetCount(), c.expressions);
        for (int i = 0; i < a->GetCount(); ++i) {
            SCOPED_TRACE(i);
            // Compared by index, so both runs must add their expressions to the block in the same
            // order.
            ExpectSameFired(a->Get(i), b->Get(i), a, b);
        }
    }
}

// The values of a line read back as its text reads: the text item without
// its quotes, the number truncated toward zero.
TEST(ArticLoadMgrExpFired, ValuesAreWhatTheTextSays) {
    FiredRun run;
    // Evaluated from -7.9 through _val1, so the text item is the evaluated value rather than the
    // name.
    ASSERT_EQ(run.Run({"#set:1", "#val1:-7.9", "#prob:1", "#exp1:CArticExpDebug_i2( 1{_thisEvnt}, \"弦\", _val1)"}, false),
              0);
    ASSERT_EQ(run.loader.made, 3);
    ASSERT_EQ(run.Blk()->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* e = dynamic_cast<CArticExpDebug_i2*>(run.Blk()->Get(i));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetInfo().str(), std::string("弦"));
        // The value -7.9 is truncated toward zero to -7, not rounded to -8.
        EXPECT_EQ(e->GetValue(), -7);
        // The i-th expression holds only note i+1: one expression per note, in note order.
        EXPECT_EQ(FiredNoteNumbers(e->GetWrkEvntList()), std::vector<ULONG>{ULONG(i + 1)});
    }
}

}  // namespace
