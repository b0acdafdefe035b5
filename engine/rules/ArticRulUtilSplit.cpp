// Preparing a rule script's raw lines: include expansion and moving the
// init and subroutine blocks out of the list.
#include <cstring>
#include <vector>

#include "engine/rules/ArticRulUtil.h"
#include "engine/work/ArticUtil.h"

namespace {

// ExpandChain passes these separators to GetToken. IsHeadSep must accept exactly the same bytes.
constexpr const char* kHeadSep = ":+-*/,(){}";
// Nested includes deeper than this are refused even without a loop.
constexpr size_t kMaxIncludeDepth = 32;

// The bytes of kHeadSep; a NUL byte is text, not the end of the list.
bool IsHeadSep(char ch) {
    switch (ch) {
        case ':':
        case '+':
        case '-':
        case '*':
        case '/':
        case ',':
        case '(':
        case ')':
        case '{':
        case '}': return true;
        default: return false;
    }
}

// The head token of a raw line as a range of the line's bytes (see
// HeadToken), so that the block scans compare it without copying it.
struct Head {
    // text points into the line's own buffer, so a Head stays valid only while that CString is
    // unchanged.
    const char* text;
    int length;

    bool IsEmpty() const { return length == 0; }
    bool Is(const char* word, size_t wordLength) const {
        return size_t(length) == wordLength && std::memcmp(text, word, wordLength) == 0;
    }
    bool Is(const char* word) const { return Is(word, std::strlen(word)); }
    bool Is(const CString& word) const { return Is(word.c_str(), size_t(word.GetLength())); }
    // Matches any head that begins with "#init", for example "#init" or "#init2".
    bool IsInit() const { return length >= 5 && std::memcmp(text, "#init", 5) == 0; }
};

// For example, "  #sub:3" gives the head "#sub" (length 4), and ":#set" gives "#set". A line made
// only of blanks and separators gives an empty head.
Head HeadOf(const CString& line) {
    // Blanks, tabs and separators before the head are skipped, a separator
    // ends it.
    const char* s = line.c_str();
    const int n = line.GetLength();
    int start = 0;
    while (start < n && (s[start] == ' ' || s[start] == '\t' || IsHeadSep(s[start]))) ++start;
    int end = start;
    while (end < n && !IsHeadSep(s[end])) ++end;
    return Head{s + start, end - start};
}

// The caller has already moved its position past at, so the scan can go on after the removal.
void MoveLine(CStringList& lines, POSITION at, CStringList& out) {
    out.AddTail(lines.GetAt(at));
    lines.RemoveAt(at);
}

// Works recursively. chain holds the paths currently being expanded, so a file that includes
// itself, directly or through others, is refused with 1. For example, "#include:lib1" reads the
// file that GetLibFullPath gives for "lib1". Error codes from LoadStrFile and AddTailStr are
// returned unchanged, and errLine keeps the line that was being handled, including one inside a
// nested file.
int ExpandChain(CStringList& lines, std::vector<CString>& chain, CStringList& out, CString& errLine) {
    for (POSITION p = lines.GetHeadPosition(); p;) {
        const CString& line = lines.GetNext(p);
        errLine = line;
        if (line.IsEmpty() || !HeadOf(line).Is("#include")) {
            out.AddTail(line);
            continue;
        }
        CString rest;
        CExString(line).GetToken(&rest, kHeadSep);
        CString ignored;
        const CString name = CExString(rest).GetToken(&ignored, ":");
        if (name.IsEmpty()) return 1;
        const CString path = CArticUtil::GetLibFullPath(name);
        for (const CString& open : chain)
            if (open == path) return 1;
        if (chain.size() >= kMaxIncludeDepth) return 1;
        CStringList read;
        if (const int r = CArticUtil::LoadStrFile(path, read)) return r;
        CStringList expanded;
        chain.push_back(path);
        const int r = ExpandChain(read, chain, expanded, errLine);
        chain.pop_back();
        if (r) return r;
        if (const int a = CArticUtil::AddTailStr(expanded, out, 0)) return a;
    }
    return 0;
}

}  // namespace

CString CArticRulUtil::HeadToken(const CString& line) {
    const Head head = HeadOf(line);
    return CString(head.text, head.length);
}

bool CArticRulUtil::HeadIs(const CString& line, const char* word) { return HeadOf(line).Is(word); }

// The script's own file starts the chain, so an include that leads back to it is refused.
int CArticRulUtil::Expand(CStringList& lines, CString file, CStringList& out, CString& errLine) {
    std::vector<CString> chain;
    if (!file.IsEmpty()) chain.push_back(file);
    return ExpandChain(lines, chain, out, errLine);
}

// A line that starts with '#' has its head starting at byte 0, so comparing 8 bytes and the byte
// after them is enough. A line that starts with any other byte that is not a blank or separator
// cannot have "#include" as its head. Only lines with leading blanks or separators need HeadOf.
bool CArticRulUtil::HasInclude(const CStringList& lines) {
    for (POSITION p = lines.GetHeadPosition(); p;) {
        const CString& line = lines.GetNext(p);
        if (line.IsEmpty()) continue;
        const char first = line.c_str()[0];
        if (first == '#') {
            // The head runs from the first byte to the first separator.
            const int n = line.GetLength();
            if (n >= 8 && std::memcmp(line.c_str(), "#include", 8) == 0 && (n == 8 || IsHeadSep(line.c_str()[8])))
                return true;
            continue;
        }
        if (first != ' ' && first != '\t' && !IsHeadSep(first)) continue;
        if (HeadOf(line).Is("#include")) return true;
    }
    return false;
}

// Lines before the first init head stay in place. A "#set" or "#sub" head ends the scan even
// before any init block, so an init block that comes after one is not moved.
int CArticRulUtil::GetRulInit(CStringList& lines, CStringList& out, CString& errLine) {
    bool inside = false;
    for (POSITION p = lines.GetHeadPosition(); p;) {
        const POSITION at = p;
        const CString& line = lines.GetNext(p);
        errLine = line;
        const Head head = HeadOf(line);
        if (line.IsEmpty() || head.IsEmpty()) continue;
        if (head.Is("#set") || head.Is("#sub")) break;
        if (head.IsInit()) {
            if (inside) break;
            inside = true;
            MoveLine(lines, at, out);
            continue;
        }
        if (inside) MoveLine(lines, at, out);
    }
    return 0;
}

// For example, k = 2 takes "#init2" or "#init", and k = 0 takes "#init". While a block is being
// taken, a second head of that kind gives 1. Any other init head, "#set" or "#sub" ends the block.
int CArticRulUtil::GetRulInit(CStringList& lines, int k, CStringList& out, CString& errLine) {
    CString wanted = "#init";
    if (k > 0) wanted.AppendFormat("%d", k);
    bool inside = false;
    for (POSITION p = lines.GetHeadPosition(); p;) {
        const POSITION at = p;
        const CString& line = lines.GetNext(p);
        errLine = line;
        const Head head = HeadOf(line);
        if (line.IsEmpty() || head.IsEmpty()) continue;
        if (head.Is(wanted) || (k == 2 && head.Is("#init"))) {
            if (inside) return 1;
            inside = true;
            MoveLine(lines, at, out);
            continue;
        }
        if (head.IsInit() || head.Is("#set") || head.Is("#sub")) {
            if (inside) break;
            continue;
        }
        if (inside) MoveLine(lines, at, out);
    }
    return 0;
}

// Lines outside any "#sub" block stay in lines. Each "#sub" head starts a new block, and an init
// or "#set" head ends it.
int CArticRulUtil::GetRulSub(CStringList& lines, CStringList& out, CString& errLine) {
    bool inside = false;
    for (POSITION p = lines.GetHeadPosition(); p;) {
        const POSITION at = p;
        const CString& line = lines.GetNext(p);
        errLine = line;
        const Head head = HeadOf(line);
        if (line.IsEmpty() || head.IsEmpty()) {
            // Empty lines inside a block stay in the list.
            continue;
        }
        if (head.IsInit() || head.Is("#set")) {
            inside = false;
            continue;
        }
        if (head.Is("#sub")) {
            inside = true;
            MoveLine(lines, at, out);
            continue;
        }
        if (inside) MoveLine(lines, at, out);
    }
    return 0;
}
