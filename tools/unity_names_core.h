#pragma once
// The names a source file keeps to itself, and those that two files of one
// build target both define, behind tools/unity_names.
//
// The build compiles each target's files in batches, several files as one
// (a unity build): two files that each define a name of their own, in an
// anonymous namespace, as `static`, as a namespace-scope constant or as a
// type of the file, break the batch that holds both, and which files share a
// batch changes whenever a file is added. A name is therefore defined by one
// file of a target only, whatever its kind (an overload in a second file
// would silently join the first file's set). Test names (TEST(Suite, Name))
// are checked in the same way. So is a file's own name of the global
// namespace that a batch-mate brings in otherwise: a header one of the
// target's files includes declares it too, or a file says "using namespace"
// for a namespace that has a member of that name (the directive holds for
// the rest of the batch).
//
// The scan reads the text, not the language: comments, literals and
// preprocessor lines are set aside; at namespace scope each declaration is
// read up to its ';' or its body. Bodies of functions and types are passed
// over, so names local to a function never count.
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace unitynames {

struct Token {
    std::string text;  // an identifier, a number, "::", "\"\"" for any literal, or one character
    int line = 0;
};

// The file's tokens: comments, preprocessor lines and the contents of string
// and character literals (raw ones too) left out.
inline std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    int line = 1;
    bool lineStart = true;  // only blanks so far on this line
    const size_t n = s.size();
    auto isIdent = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 0; i < n;) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (c == '#' && lineStart) {  // a preprocessor line, with its continuations
            while (i < n && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
                    ++line;
                    i += 2;
                    continue;
                }
                if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
                    for (i += 2; i + 1 < n && !(s[i] == '*' && s[i + 1] == '/'); ++i)
                        if (s[i] == '\n') ++line;
                    i += 2;
                    continue;
                }
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            for (i += 2; i + 1 < n && !(s[i] == '*' && s[i + 1] == '/'); ++i)
                if (s[i] == '\n') ++line;
            i += 2;
            continue;
        }
        if (isIdent(c)) {
            size_t j = i;
            while (j < n && isIdent(s[j])) ++j;
            std::string word = s.substr(i, j - i);
            // A raw string: prefix R (u8R, LR, ...) right before the quote.
            if (j < n && s[j] == '"' && !word.empty() && word.back() == 'R' &&
                (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
                size_t open = s.find('(', j + 1);
                if (open == std::string::npos) break;
                const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
                size_t end = s.find(close, open + 1);
                if (end == std::string::npos) end = n;
                for (size_t k = j; k < end && k < n; ++k)
                    if (s[k] == '\n') ++line;
                out.push_back({"\"\"", line});
                i = end == n ? n : end + close.size();
                continue;
            }
            if (j < n && (s[j] == '"' || s[j] == '\'') &&
                (word == "u8" || word == "u" || word == "U" || word == "L")) {
                i = j;  // the literal's prefix: the literal follows
                continue;
            }
            out.push_back({word, line});
            i = j;
            continue;
        }
        if (c == '\'' && i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])) && i + 1 < n && isIdent(s[i + 1])) {
            ++i;  // a digit separator
            continue;
        }
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            while (j < n && s[j] != c && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
            out.push_back({"\"\"", line});
            i = j + 1;
            continue;
        }
        if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            out.push_back({"::", line});
            i += 2;
            continue;
        }
        out.push_back({std::string(1, c), line});
        ++i;
    }
    return out;
}

struct Defined {
    std::string name;  // qualified by the named namespaces around it ("ns::Name"); tests as "TEST Suite.Name"
    int line = 0;
};

namespace detail {

inline bool IsWord(const std::string& t) {
    return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

inline bool IsMacroName(const std::string& t) {
    if (!IsWord(t) || t.size() < 2) return false;
    for (char c : t)
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// The index of the bracket that closes the one at `open`, or toks.size().
inline size_t Closing(const std::vector<Token>& toks, size_t open) {
    const std::string o = toks[open].text;
    const std::string c = o == "(" ? ")" : o == "[" ? "]" : "}";
    int depth = 0;
    for (size_t i = open; i < toks.size(); ++i) {
        if (toks[i].text == o) ++depth;
        if (toks[i].text == c && --depth == 0) return i;
    }
    return toks.size();
}

inline bool Has(const std::vector<Token>& head, const char* word) {
    for (const Token& t : head)
        if (t.text == word) return true;
    return false;
}

// Drops a leading "template <...>" (nested), attributes, alignas(...) and
// __attribute__((...)).
inline std::vector<Token> Bare(const std::vector<Token>& head, bool* specialization) {
    std::vector<Token> out;
    size_t i = 0;
    *specialization = false;
    while (i < head.size()) {
        if (head[i].text == "template" && i + 1 < head.size() && head[i + 1].text == "<") {
            if (i + 2 < head.size() && head[i + 2].text == ">") *specialization = true;
            int depth = 0;
            for (++i; i < head.size(); ++i) {
                if (head[i].text == "<") ++depth;
                if (head[i].text == ">" && --depth == 0) break;
            }
            ++i;
            continue;
        }
        if (head[i].text == "[" && i + 1 < head.size() && head[i + 1].text == "[") {
            while (i < head.size() && !(head[i].text == "]" && i + 1 < head.size() && head[i + 1].text == "]")) ++i;
            i += 2;
            continue;
        }
        if ((head[i].text == "alignas" || head[i].text == "__attribute__") && i + 1 < head.size() &&
            head[i + 1].text == "(") {
            i = Closing(head, i + 1) + 1;
            continue;
        }
        out.push_back(head[i]);
        ++i;
    }
    return out;
}

inline bool IsTypeKey(const std::string& t) { return t == "struct" || t == "class" || t == "union" || t == "enum"; }

// What one namespace-scope declaration defines. `body` is the index of the
// '{' that opens its body in `toks` (or npos), for the enumerators of an
// unscoped enumeration.
struct Head {
    std::vector<Token> toks;
    bool anon = false;  // inside an anonymous namespace
    std::string ns;     // "a::b::" of the named namespaces around it
    bool functionBody = false;
};

class Scanner {
public:
    // header: every name counts as declared for the files that include it
    // (none is the file's own).
    Scanner(std::vector<Token> toks, bool header) : m_Toks(std::move(toks)), m_Header(header) {}

    const std::set<std::string>& Declared() const { return m_Declared; }
    const std::vector<std::string>& UsingNamespaces() const { return m_Using; }

    std::vector<Defined> Run() {
        std::vector<Frame> frames{{false, ""}};
        std::vector<Token> head;
        bool afterBody = false;  // a type's or an initialiser's body seen: the rest up to ';' names nothing new
        for (size_t i = 0; i < m_Toks.size(); ++i) {
            const std::string& t = m_Toks[i].text;
            if (afterBody) {
                if (t == "{") i = Closing(m_Toks, i);
                if (t == ";") afterBody = false;
                continue;
            }
            if (head.empty() && IsMacroName(t) && i + 1 < m_Toks.size() && m_Toks[i + 1].text == "(") {
                const size_t close = Closing(m_Toks, i + 1);
                const std::vector<std::string> args = Args(i + 1, close);
                const std::string next = close + 1 < m_Toks.size() ? m_Toks[close + 1].text : "";
                if (next == "{") {
                    if ((t == "TEST" || t == "TEST_F" || t == "TEST_P" || t == "TYPED_TEST" || t == "TYPED_TEST_P") &&
                        args.size() >= 2)
                        Add(frames.back().ns + "TEST " + args[0] + "." + args[1], m_Toks[i].line);
                    i = Closing(m_Toks, close + 1);
                    continue;
                }
                if ((t == "INSTANTIATE_TEST_SUITE_P" || t == "INSTANTIATE_TYPED_TEST_SUITE_P" ||
                     t == "INSTANTIATE_TEST_CASE_P") &&
                    args.size() >= 2)
                    Add(frames.back().ns + "INSTANTIATE " + args[0] + "/" + args[1], m_Toks[i].line);
                i = next == ";" ? close + 1 : close;  // any other macro at namespace scope names nothing
                continue;
            }
            if (t == ";") {
                Declaration(head, frames.back(), false, m_Toks.size());
                head.clear();
                continue;
            }
            if (t == "}") {
                if (frames.size() > 1) frames.pop_back();
                head.clear();
                continue;
            }
            if (t == "{") {
                if (!head.empty() && head[0].text == "namespace") {
                    Frame f = frames.back();
                    if (head.size() == 1) {
                        f.anon = true;
                    } else {
                        for (size_t k = 1; k < head.size(); ++k)
                            if (IsWord(head[k].text) && head[k].text != "inline") f.ns += head[k].text + "::";
                    }
                    frames.push_back(f);
                    head.clear();
                    continue;
                }
                if (head.size() == 2 && head[0].text == "extern" && head[1].text == "\"\"") {
                    frames.push_back(frames.back());
                    head.clear();
                    continue;
                }
                const bool function = Declaration(head, frames.back(), true, i);
                i = Closing(m_Toks, i);
                afterBody = !function && !head.empty();
                head.clear();
                continue;
            }
            head.push_back(m_Toks[i]);
        }
        return m_Out;
    }

private:
    struct Frame {
        bool anon;
        std::string ns;
    };

    std::vector<std::string> Args(size_t open, size_t close) const {
        std::vector<std::string> args(1);
        int depth = 0;
        for (size_t k = open + 1; k < close; ++k) {
            const std::string& a = m_Toks[k].text;
            if (a == "(" || a == "<" || a == "[" || a == "{") ++depth;
            if (a == ")" || a == ">" || a == "]" || a == "}") --depth;
            if (a == "," && depth == 0) {
                args.emplace_back();
                continue;
            }
            args.back() += a;
        }
        return args;
    }

    void Add(const std::string& name, int line) {
        if (m_Header)
            m_Declared.insert(name);
        else if (m_Seen.insert(name).second)
            m_Out.push_back({name, line});
    }

    // Records what the declaration `raw` defines when it stays in this file.
    // `withBody`: it ends at the '{' at index `brace`. Returns whether it is
    // a function definition (nothing but ';' may follow a type's body).
    bool Declaration(const std::vector<Token>& raw, const Frame& frame, bool withBody, size_t brace) {
        if (raw.empty()) return withBody;
        bool specialization = false;
        const std::vector<Token> h = Bare(raw, &specialization);
        if (h.empty() || specialization) return false;
        const std::string& first = h[0].text;
        if (first == "static_assert" || first == "extern" || first == "friend" || first == "namespace") return false;
        // The rest of a constructor's member initialisers.
        if (first == "," || first == ":") return withBody;
        if (first == "using") {
            if (h.size() >= 3 && h[1].text == "namespace" && frame.ns.empty() && !frame.anon) {
                std::string used;
                for (size_t k = 2; k < h.size(); ++k) used += h[k].text;
                if (used.rfind("::", 0) == 0) used = used.substr(2);
                m_Using.push_back(used);
            }
            if (h.size() >= 3 && IsWord(h[1].text) && h[2].text == "=") Add(frame.ns + h[1].text, h[1].line);
            return false;
        }
        if (first == "typedef") {
            // The last word before ';' (or the one in "(*name)").
            for (size_t k = 0; k + 2 < h.size(); ++k)
                if (h[k].text == "(" && h[k + 1].text == "*" && IsWord(h[k + 2].text)) {
                    Add(frame.ns + h[k + 2].text, h[k + 2].line);
                    return false;
                }
            for (size_t k = h.size(); k-- > 0;)
                if (IsWord(h[k].text)) {
                    Add(frame.ns + h[k].text, h[k].line);
                    break;
                }
            return false;
        }
        // A type: "struct Name ... {" (a declaration "struct Name;" defines nothing).
        size_t k = 0;
        while (k < h.size() && (h[k].text == "static" || h[k].text == "const" || h[k].text == "constexpr")) ++k;
        if (k < h.size() && IsTypeKey(h[k].text)) {
            const bool scoped = h[k].text == "enum" && k + 1 < h.size() &&
                                (h[k + 1].text == "class" || h[k + 1].text == "struct");
            size_t nameAt = k + (scoped ? 2 : 1);
            while (nameAt < h.size() && (h[nameAt].text == "final" || h[nameAt].text == "alignas")) ++nameAt;
            if (withBody && nameAt < h.size() && IsWord(h[nameAt].text) &&
                (nameAt + 1 == h.size() || h[nameAt + 1].text == ":" || h[nameAt + 1].text == "final")) {
                Add(frame.ns + h[nameAt].text, h[nameAt].line);
                if (h[k].text == "enum" && !scoped) Enumerators(frame, brace);
            } else if (withBody && h[k].text == "enum" && !scoped && nameAt == h.size()) {
                Enumerators(frame, brace);
            }
            return false;
        }
        // A function or a variable: its name is the last word before the
        // first '(' , '[' , '=' or '{' (or the end), outside template arguments.
        size_t stop = h.size();
        int angle = 0;
        for (size_t j = 0; j < h.size(); ++j) {
            const std::string& t = h[j].text;
            if (t == "<") ++angle;
            if (t == ">" && angle > 0) --angle;
            if (angle == 0 && (t == "(" || t == "[" || t == "=" || t == "{")) {
                stop = j;
                break;
            }
        }
        // An operator: "operator==", "operator()", ... is its name.
        for (size_t j = 0; j + 1 < h.size(); ++j) {
            if (h[j].text != "operator") continue;
            std::string name = "operator";
            size_t k = j + 1;
            if (h[k].text == "(") {
                name += "()";
                k += 2;
            }
            for (; k < h.size() && h[k].text != "("; ++k) name += h[k].text;
            // Operators are overloads by nature: the parameters are part of the name.
            if (k < h.size()) {
                const size_t close = Closing(h, k);
                for (size_t p = k; p <= close && p < h.size(); ++p) {
                    const bool parameterName = p > k && p + 1 < h.size() && IsWord(h[p].text) &&
                                               (h[p + 1].text == "," || h[p + 1].text == ")") &&
                                               h[p - 1].text != "(" && h[p - 1].text != ",";
                    if (parameterName) continue;
                    if (p > k && IsWord(h[p].text) && IsWord(h[p - 1].text)) name += ' ';
                    name += h[p].text;
                }
            }
            const bool member = j > 0 && h[j - 1].text == "::";
            if (!member && (frame.anon || Has(h, "static"))) Add(frame.ns + name, h[j].line);
            return withBody;
        }
        if (stop == 0) return withBody;
        size_t nameAt = stop - 1;
        if (!IsWord(h[nameAt].text)) return withBody;
        if (nameAt > 0 && h[nameAt - 1].text == "::") return withBody;  // a member or another namespace's name
        const bool paren = stop < h.size() && h[stop].text == "(";
        // A definition with a body after its parameters is a function; with
        // ';', "(" starts a function's parameters unless a literal opens them.
        bool function = paren && withBody;
        if (paren && !withBody) {
            const std::string a = stop + 1 < h.size() ? h[stop + 1].text : ")";
            function = !(a == "\"\"" || std::isdigit(static_cast<unsigned char>(a[0])));
        }
        if (paren && withBody) {
            // "= [](...) {" or "T x = f(...) {" is an initialiser, not a function.
            for (size_t j = 0; j < stop; ++j)
                if (h[j].text == "=") function = false;
        }
        bool local = frame.anon || Has(h, "static");
        if (!local && !function && !Has(h, "inline")) {
            // A namespace-scope constant has internal linkage: "constexpr",
            // or "const" with no '*' after it (a pointer to const is not one).
            int lastConst = -1, lastStar = -1;
            for (size_t j = 0; j < nameAt; ++j) {
                if (h[j].text == "const") lastConst = int(j);
                if (h[j].text == "*") lastStar = int(j);
            }
            local = Has(h, "constexpr") || (lastConst >= 0 && lastStar < lastConst);
        }
        if (nameAt > 0) {
            if (local || m_Header)
                Add(frame.ns + h[nameAt].text, h[nameAt].line);
            else
                m_Declared.insert(frame.ns + h[nameAt].text);
        }
        return function;
    }

    // The enumerators of an unscoped enumeration whose body opens at `brace`.
    void Enumerators(const Frame& frame, size_t brace) {
        if (brace >= m_Toks.size()) return;
        const size_t close = Closing(m_Toks, brace);
        bool expectName = true;
        int depth = 0;
        for (size_t j = brace + 1; j < close; ++j) {
            const std::string& t = m_Toks[j].text;
            if (t == "(" || t == "{" || t == "[") ++depth;
            if (t == ")" || t == "}" || t == "]") --depth;
            if (depth == 0 && t == ",") {
                expectName = true;
                continue;
            }
            if (expectName && IsWord(t)) Add(frame.ns + t, m_Toks[j].line);
            expectName = false;
        }
    }

    std::vector<Token> m_Toks;
    bool m_Header = false;
    std::vector<Defined> m_Out;
    std::set<std::string> m_Seen;
    std::set<std::string> m_Declared;
    std::vector<std::string> m_Using;
};

}  // namespace detail

// The names the source text defines for itself, each once, in order.
inline std::vector<Defined> FileLocalNames(const std::string& text) {
    return detail::Scanner(Tokenize(text), false).Run();
}

struct Place {
    std::string file;
    int line = 0;
};

// The names that more than one of the files define: name -> every place.
inline std::map<std::string, std::vector<Place>> Repeats(
    const std::vector<std::pair<std::string, std::string>>& filesAndTexts) {
    std::map<std::string, std::vector<Place>> all;
    for (const auto& [file, text] : filesAndTexts)
        for (const Defined& d : FileLocalNames(text)) all[d.name].push_back({file, d.line});
    std::map<std::string, std::vector<Place>> out;
    for (auto& [name, places] : all)
        if (places.size() > 1) out.emplace(name, std::move(places));
    return out;
}

// The "#include \"...\"" names of a text, in order.
inline std::vector<std::string> QuotedIncludes(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        size_t i = text.find_first_not_of(" \t", pos);
        if (i < end && text[i] == '#') {
            i = text.find_first_not_of(" \t", i + 1);
            if (i < end && text.compare(i, 7, "include") == 0) {
                const size_t open = text.find('"', i + 7);
                const size_t close = open < end ? text.find('"', open + 1) : std::string::npos;
                if (open < end && close < end) out.push_back(text.substr(open + 1, close - open - 1));
            }
        }
        pos = end + 1;
    }
    return out;
}

// A header of the tree: its path from the tree's root and its text.
using Headers = std::map<std::string, std::string>;

// Where an include of `file` (a path from the root) names a header of the
// tree: from the root, from the file's folder, or from tests/ (the test
// programs' include folder); empty when none.
inline std::string ResolveInclude(const Headers& headers, const std::string& file, const std::string& name) {
    const size_t slash = file.rfind('/');
    const std::string here = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    for (const std::string& candidate : {name, here + name, "tests/" + name})
        if (headers.count(candidate)) return candidate;
    return "";
}

// Names of namespace `ns` ("" the global one) that `declared` holds directly.
inline bool DeclaresDirectly(const std::set<std::string>& declared, const std::string& ns, const std::string& name) {
    return declared.count(ns.empty() ? name : ns + "::" + name) > 0;
}

// One file-local name that a batch can break: `name`, its places, and why.
struct Finding {
    std::string name;
    std::vector<Place> places;
    std::string why;
};

// Every file-local name of a target's files that a unity batch can break:
//  - one defined by more than one of the files;
//  - one of the global namespace that a header included by the target's
//    files declares too (a file batched after the header's user sees both);
//  - one of the global namespace that a namespace's member of the same name
//    meets where a file of the target says "using namespace" for it (the
//    directive holds for every file batched after it).
inline std::vector<Finding> Check(const std::vector<std::pair<std::string, std::string>>& files,
                                  const Headers& headers) {
    std::vector<Finding> out;
    for (auto& [name, places] : Repeats(files)) out.push_back({name, places, "is defined by more than one file"});

    // The headers the files include, with the headers those include.
    std::set<std::string> reached;
    std::vector<std::string> todo;
    for (const auto& [file, text] : files)
        for (const std::string& inc : QuotedIncludes(text)) todo.push_back(ResolveInclude(headers, file, inc));
    while (!todo.empty()) {
        const std::string h = todo.back();
        todo.pop_back();
        if (h.empty() || !reached.insert(h).second) continue;
        for (const std::string& inc : QuotedIncludes(headers.at(h))) todo.push_back(ResolveInclude(headers, h, inc));
    }
    std::set<std::string> declared;
    std::map<std::string, std::string> declaredBy;  // global name -> a header that declares it
    for (const std::string& h : reached) {
        detail::Scanner scan(Tokenize(headers.at(h)), true);
        scan.Run();
        for (const std::string& name : scan.Declared()) {
            declared.insert(name);
            declaredBy.emplace(name, h);
        }
    }
    // The files' own namespace members and using-directives.
    std::map<std::string, std::string> usedBy;  // namespace -> a file that uses it
    std::vector<std::pair<std::string, std::vector<Defined>>> locals;
    for (const auto& [file, text] : files) {
        detail::Scanner scan(Tokenize(text), false);
        locals.emplace_back(file, scan.Run());
        for (const std::string& name : scan.Declared()) declared.insert(name);
        for (const std::string& ns : scan.UsingNamespaces()) usedBy.emplace(ns, file);
    }
    for (const auto& [file, names] : locals) {
        for (const Defined& d : names) {
            if (d.name.find("::") != std::string::npos || d.name.find(' ') != std::string::npos ||
                d.name.rfind("operator", 0) == 0)
                continue;
            auto by = declaredBy.find(d.name);
            if (by != declaredBy.end())
                out.push_back({d.name, {{file, d.line}}, "is declared by the header " + by->second + " too"});
            for (const auto& [ns, user] : usedBy)
                if (DeclaresDirectly(declared, ns, d.name))
                    out.push_back({d.name, {{file, d.line}},
                                   "meets " + ns + "::" + d.name + " (" + user + " says \"using namespace " + ns +
                                       "\")"});
        }
    }
    return out;
}

}  // namespace unitynames
