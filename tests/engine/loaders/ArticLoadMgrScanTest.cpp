// The loaders' in-line token readers against the general readers they stand
// in for: the same cut, the same number and the same remainder for every
// shape of item a fired text or a dump line can hold.
#include <gtest/gtest.h>

#include "engine/loaders/ArticLoadMgrScan.h"

namespace {

constexpr CExString::DelimSet kScanDelims(":,(){}");

}  // namespace

TEST(ArticLoadMgrScan, CutsWhereTheGeneralReaderCuts) {
    const char* const kTexts[] = {"",          "5",          "5,",         "5,7",        ",5,7)",     "},12,-3)",
                                  "  \t7 ,8",  " x y ,z",    "(((",        ",",          "  ",        "abc",
                                  "CArticExpTimeSft( 1{w3}, -5 )", "w12}",    "12)",        "-,3",       "\t:{}",
                                  "1 2,3",     "+4,5",       "99999999999,1", "0x1F,2",   "e7:Cc(1)",  "ww4},1"};
    for (const char* t : kTexts) {
        const CExString text(t);
        const CExString::TokenSpan want = text.FindToken(kScanDelims);
        const CExString::TokenSpan got = articscan::FindToken(text, kScanDelims);
        EXPECT_EQ(got.start, want.start) << '"' << t << '"';
        EXPECT_EQ(got.length, want.length) << '"' << t << '"';
        EXPECT_EQ(got.rest, want.rest) << '"' << t << '"';

        // The remainder left is the one GetToken leaves.
        CExString general(t);
        CString rest;
        general.GetToken(&rest, ":,(){}");
        CExString inLine(t);
        articscan::DropFront(inLine, got);
        EXPECT_EQ(inLine, rest) << '"' << t << '"';
    }
}

TEST(ArticLoadMgrScan, ReadsNumbersAsTheGeneralReaderDoes) {
    const char* const kNumbers[] = {"0",   "7",   "-7",  "123456789", "-123456789", "1234567890", "-2147483648",
                                    "99999999999", "-", "",  "+5",  "5x",  "x5",  " 5",  "5 ",  "--5", "0005", "007x"};
    for (const char* t : kNumbers) {
        const int n = int(CString(t).GetLength());
        bool wantWhole = false, gotWhole = true;
        const LONG want = CExString::SpanLong(t, n, &wantWhole);
        const LONG got = articscan::SpanLong(t, n, &gotWhole);
        EXPECT_EQ(gotWhole, wantWhole) << '"' << t << '"';
        if (wantWhole) {
            EXPECT_EQ(got, want) << '"' << t << '"';
        }
    }
}
