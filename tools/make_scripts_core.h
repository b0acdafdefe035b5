#pragma once
// The algorithm-script generator behind tools/make_scripts: manifest rows and
// templates in, script texts out (data/scripts/templates/README.md describes
// the template language, the switches and the number files).
//
// It reads its templates through a callback, so the tests run it on templates
// held in memory. Every fault in the inputs stops it with one message.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace makescripts {

// Reads "templates/<path>" of the source folder; false when it cannot.
using ReadTemplate = std::function<bool(const std::string& path, std::string& text)>;
// The display name that heads a script; false when no target runs the script.
using DisplayName = std::function<bool(const std::string& script, std::string& display)>;

// One velocity zone of an articulation set: the notes of `code` (at keys
// keyLow..keyHigh) take velocities low..high. A key bound may be a name of the
// family's template ("@0-splitOver"): it holds the bound's name until the
// template's value of it is filled in (ResolveKeys).
struct Zone {
    int code = 0, low = 0, high = 0;
    int keyLow = -1, keyHigh = -1;  // -1: every key
    std::string keyLowName, keyHighName;
};

// An articulation set of a manifest row: "name=code:low-high[@keyLow-keyHigh],...".
struct TuneSet {
    std::string name;
    std::vector<Zone> zones;
};

// A generated script, with the values its template ended with (switches,
// SETs, slot names) and its articulation sets as written (key bounds filled in).
struct Script {
    std::string name, text;
    std::map<std::string, std::string> values;
    std::vector<TuneSet> tunes;
};

namespace detail {

inline std::vector<std::string> Split(const std::string& text, char at) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t p; (p = text.find(at, start)) != std::string::npos; start = p + 1) parts.push_back(text.substr(start, p - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The lines of a list file that are neither empty nor comments ("#...").
inline std::vector<std::string> Rows(const std::string& text) {
    std::vector<std::string> rows;
    for (std::string line : Split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') rows.push_back(line);
    }
    return rows;
}

inline std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

inline bool IsNumber(const std::string& s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

inline bool IsKey(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

inline bool ParseInt(const std::string& text, int& value) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 9) return false;
    size_t i = t[0] == '-' ? 1 : 0;
    if (i == t.size() || t.find_first_not_of("0123456789", i) != std::string::npos) return false;
    value = std::stoi(t);
    return true;
}

// "low-high" into two numbers.
inline bool ParseRange(const std::string& text, int& low, int& high) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    return ParseInt(text.substr(0, dash), low) && ParseInt(text.substr(dash + 1), high) && low <= high;
}

// A key range "low-high" whose bounds are numbers or names ("0-splitOver").
inline bool ParseKeyRange(const std::string& text, Zone& z) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    const auto bound = [](const std::string& t, int& key, std::string& name) {
        if (ParseInt(t, key)) return true;
        if (!IsKey(t) || t.find_first_not_of("0123456789") == std::string::npos) return false;
        name = t;
        return true;
    };
    if (!bound(text.substr(0, dash), z.keyLow, z.keyLowName) || !bound(text.substr(dash + 1), z.keyHigh, z.keyHighName))
        return false;
    return !z.keyLowName.empty() || !z.keyHighName.empty() || z.keyLow <= z.keyHigh;  // names: checked when filled in
}

// "Set=code:low-high[@keyLow-keyHigh],..." entries separated by blanks; '-' for none.
inline bool ParseZones(const std::string& text, std::vector<TuneSet>& tunes) {
    if (Trim(text) == "-") return true;
    std::istringstream entries(text);
    std::string entry;
    while (entries >> entry) {
        const size_t eq = entry.find('=');
        if (eq == std::string::npos) return false;
        TuneSet tune{entry.substr(0, eq), {}};
        for (const std::string& item : Split(entry.substr(eq + 1), ',')) {
            Zone z;
            const size_t colon = item.find(':');
            if (colon == std::string::npos || !ParseInt(item.substr(0, colon), z.code)) return false;
            std::string range = item.substr(colon + 1);
            const size_t at = range.find('@');
            if (at != std::string::npos) {
                if (!ParseKeyRange(range.substr(at + 1), z)) return false;
                range = range.substr(0, at);
            }
            if (!ParseRange(range, z.low, z.high)) return false;
            tune.zones.push_back(z);
        }
        tunes.push_back(tune);
    }
    return true;
}

// Fills in the key bounds that name a value of the template ("@0-splitOver"):
// a name without a value, a value that is no key and a range that ends below
// its start stop it.
inline bool ResolveKeys(std::vector<TuneSet>& tunes, const std::map<std::string, std::string>& values, std::string& error) {
    for (TuneSet& tune : tunes)
        for (Zone& z : tune.zones) {
            for (const auto& bound : {std::make_pair(&z.keyLowName, &z.keyLow), std::make_pair(&z.keyHighName, &z.keyHigh)}) {
                if (bound.first->empty()) continue;
                const auto found = values.find(*bound.first);
                if (found == values.end()) {
                    error = "VEXA_tune_" + tune.name + ": no value for key bound " + *bound.first;
                    return false;
                }
                if (!ParseInt(found->second, *bound.second) || *bound.second < 0 || *bound.second > 127) {
                    error = "VEXA_tune_" + tune.name + ": key bound " + *bound.first + " is no key (\"" + found->second + "\")";
                    return false;
                }
                bound.first->clear();
            }
            if (z.keyLow > z.keyHigh) {
                error = "VEXA_tune_" + tune.name + ": key range " + std::to_string(z.keyLow) + "-" + std::to_string(z.keyHigh) +
                        " ends below its start";
                return false;
            }
        }
    return true;
}

// Switches: "key=value" or "key" (value "1") separated by blanks; '-' for none.
inline bool ParseSwitches(const std::string& text, std::map<std::string, std::string>& switches, std::string& error) {
    if (Trim(text) == "-") return true;
    std::istringstream items(text);
    std::string item;
    while (items >> item) {
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const std::string value = eq == std::string::npos ? "1" : item.substr(eq + 1);
        if (!IsKey(key) || value.empty()) {
            error = "bad switch \"" + item + "\"";
            return false;
        }
        if (!switches.emplace(key, value).second) {
            error = "switch " + key + " given twice";
            return false;
        }
    }
    return true;
}

// One articulation set: a note whose code (slot 6) is one of the set's codes
// gets its working velocity (slot 3) mapped from 1..127 onto that code's zone.
// The head is left unnumbered: the set numbers fill it in by its name.
inline std::string TuneSetText(const TuneSet& tune) {
    std::ostringstream s;
    int func = 0;
    s << u8"\n; 奏法 " << tune.name << u8": ベロシティ 1-127 をゾーンに写す\n";
    s << "#set:\n#name:VEXA_tune_" << tune.name << "\n#dir:0\n";
    s << "#func" << ++func << ":CArticSrchGetNoteInfo( _thisEvnt, 6, &_val1)\n";
    bool byKey = false;
    for (const Zone& z : tune.zones) byKey = byKey || z.keyLow >= 0;
    if (byKey) s << "#val2:_thisEvnt.Key\n";
    std::vector<std::string> match;
    for (size_t k = 0; k < tune.zones.size(); ++k) {
        const Zone& z = tune.zones[k];
        s << "#func" << ++func << ":CArticSrchValCmp( _val1, " << z.code << ", 0, &_val" << 10 + k << ")\n";
        std::string var = "_val" + std::to_string(10 + k);
        if (z.keyLow >= 0) {
            // The key lies in keyLow..keyHigh: within half the range of its middle.
            s << "#func" << ++func << ":CArticSrchValCmp( _val2, " << (z.keyLow + z.keyHigh) / 2.0 << ", "
              << (z.keyHigh - z.keyLow) / 2.0 << ", &_val" << 60 + k << ")\n";
            s << "#val" << 80 + k << ":" << var << " * _val" << 60 + k << "\n";
            var = "_val" + std::to_string(80 + k);
        }
        match.push_back(var);
    }
    s << "#val8:";
    for (size_t k = 0; k < match.size(); ++k) s << (k ? " + " : "") << match[k];
    s << "\n#func" << ++func << ":CArticSrchBreak( _val8)\n";
    s << "#prob:1\n#val6:1\n#val7:127\n";
    for (size_t k = 0; k < tune.zones.size(); ++k) {
        s << "#val" << 30 + 2 * k << ":" << tune.zones[k].low << "\n";
        s << "#val" << 31 + 2 * k << ":" << tune.zones[k].high << "\n";
    }
    std::string low = "_val30", high = "_val31";
    for (size_t k = 1; k < tune.zones.size(); ++k) {
        const std::string nextLow = "_val" + std::to_string(100 + 2 * k), nextHigh = "_val" + std::to_string(101 + 2 * k);
        s << "#func" << ++func << ":CArticSrchSelSw( " << match[k] << ", " << low << ", _val" << 30 + 2 * k << ", &"
          << nextLow << ")\n";
        s << "#func" << ++func << ":CArticSrchSelSw( " << match[k] << ", " << high << ", _val" << 31 + 2 * k << ", &"
          << nextHigh << ")\n";
        low = nextLow;
        high = nextHigh;
    }
    s << "#func" << ++func << ":CArticSrchGetNoteInfo( _thisEvnt, 3, &_val3)\n";
    s << "#val4:(_val3 - _val6) * (" << high << " - " << low << ") / (_val7 - _val6) + " << low << "\n";
    s << "#func" << ++func << ":CArticSrchLim( _val4, " << low << ", " << high << ", &_val5)\n";
    s << "#func" << ++func << ":CArticSrchPutNoteInfo( _thisEvnt, 3, _val5)\n";
    return s.str();
}

// The numbers of the set names: "name number" rows of a number file.
inline bool ReadNumbers(const std::string& text, const std::string& file, const std::string& prefix,
                        std::map<std::string, int>& numbers, std::string& error) {
    std::map<int, std::string> names;  // a number is never reused: one name each
    for (const std::string& row : Rows(text)) {
        std::istringstream f(row);
        std::string name, number, rest;
        if (!(f >> name >> number) || (f >> rest) || !IsNumber(number)) {
            error = file + ": bad row \"" + row + "\"";
            return false;
        }
        if (!numbers.emplace(prefix + name, std::stoi(number)).second) {
            error = file + ": " + prefix + name + " numbered twice";
            return false;
        }
        const auto taken = names.emplace(std::stoi(number), prefix + name);
        if (!taken.second) {
            error = file + ": " + number + " given to " + taken.first->second + " and " + prefix + name;
            return false;
        }
    }
    return true;
}

// The values one script's template sees: built-ins, its switches and what
// SET and SLOT give.
struct Context {
    std::map<std::string, std::string> values;
};

// Expands templates: one per script, with what every expansion mentioned
// collected for the switch checks.
class Expander {
public:
    // `tunes` are the row's articulation sets, written where {{TUNE_SETS}}
    // stands with their named key bounds filled in from the values there.
    Expander(const ReadTemplate& read, const std::map<std::string, int>& numbers, const std::vector<TuneSet>& tunes)
        : read_(read), numbers_(numbers), tunes_(tunes) {}

    // The expansion of the template file; false with error set on a fault.
    bool Expand(const std::string& file, Context& context, std::string& out, std::string& error) {
        context_ = &context;
        error_.clear();
        slots_.clear();
        slotNames_.clear();
        written_ = tunes_;
        ExpandFile(file, true, 0, out);
        error = error_;
        return error_.empty();
    }

    // The articulation sets as the last {{TUNE_SETS}} wrote them (as the row
    // gives them when none did).
    const std::vector<TuneSet>& Tunes() const { return written_; }

    // Every switch a template read (in IF conditions or as {{key}}), taken or not.
    const std::set<std::string>& Mentioned() const { return mentioned_; }
    // Every key a SET of a template defines.
    const std::set<std::string>& Defined() const { return defined_; }

    static bool IsBuiltin(const std::string& key) {
        static const std::set<std::string> builtins = {"NAME",    "DISPLAY", "PBPROC",   "TGMODE",
                                                       "INSTNUM", "GRPTIME", "TUNE_SETS"};
        return builtins.count(key) != 0;
    }

private:
    static constexpr int kMaxDepth = 16;

    bool Fail(const std::string& where, const std::string& message) {
        if (error_.empty()) error_ = where + ": " + message;
        return false;
    }

    // A condition "key", "!key", "key=value" or "key!=value".
    bool Condition(const std::string& where, const std::string& text, bool& result) {
        std::string cond = Trim(text);
        bool negate = false;
        std::string key = cond, value;
        bool compare = false;
        size_t op;
        if ((op = cond.find("!=")) != std::string::npos) {
            key = Trim(cond.substr(0, op));
            value = Trim(cond.substr(op + 2));
            compare = negate = true;
        } else if ((op = cond.find('=')) != std::string::npos) {
            key = Trim(cond.substr(0, op));
            value = Trim(cond.substr(op + 1));
            compare = true;
        } else if (!cond.empty() && cond[0] == '!') {
            key = Trim(cond.substr(1));
            negate = true;
        }
        if (!IsKey(key) || (compare && value.empty())) return Fail(where, "bad condition \"" + text + "\"");
        if (!IsBuiltin(key)) mentioned_.insert(key);
        const auto found = context_->values.find(key);
        const bool set = found != context_->values.end();
        bool holds = compare ? set && found->second == value : set && found->second != "0";
        result = negate ? !holds : holds;
        return true;
    }

    // A calculation "{{beat * 2 - 1}}": numbers and keys whose values are
    // numbers, with + - * / and parentheses, written as a number ("959",
    // "75.5"). A threshold so derives from the names it is made of. Where
    // nothing is written (a branch not taken) only its form is checked.
    bool Calculate(const std::string& where, const std::string& text, bool emit, std::string& out) {
        size_t at = 0;
        double value = 0;
        std::string fault;
        if (!Terms(text, at, 0, emit, value, fault) || (SkipBlanks(text, at), at != text.size())) {
            if (fault.empty()) fault = "bad placeholder \"{{" + text + "}}\"";
            return Fail(where, fault);
        }
        std::ostringstream s;
        s.precision(12);
        s << (value == 0 ? 0.0 : value);  // never "-0"
        out = s.str();
        return true;
    }

    static void SkipBlanks(const std::string& text, size_t& at) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }

    // A sum of products (level 0) or a product of factors (level 1):
    // sum: product {(+|-) product}; product: factor {(*|/) factor};
    // factor: number | key | "(" sum ")".
    bool Terms(const std::string& text, size_t& at, int level, bool emit, double& value, std::string& fault) {
        const std::string ops = level == 0 ? "+-" : "*/";
        const auto operand = [&](double& v) {
            return level == 0 ? Terms(text, at, 1, emit, v, fault) : Factor(text, at, emit, v, fault);
        };
        if (!operand(value)) return false;
        for (SkipBlanks(text, at); at < text.size() && ops.find(text[at]) != std::string::npos; SkipBlanks(text, at)) {
            const char op = text[at++];
            double next = 0;
            if (!operand(next)) return false;
            if (op == '/' && next == 0) {
                if (emit) {
                    fault = "division by 0 in {{" + text + "}}";
                    return false;
                }
                next = 1;  // nothing is written: only the form counts
            }
            value = op == '+' ? value + next : op == '-' ? value - next : op == '*' ? value * next : value / next;
        }
        return true;
    }

    bool Factor(const std::string& text, size_t& at, bool emit, double& value, std::string& fault) {
        SkipBlanks(text, at);
        if (at < text.size() && text[at] == '(') {
            ++at;
            if (!Terms(text, at, 0, emit, value, fault)) return false;
            SkipBlanks(text, at);
            if (at == text.size() || text[at] != ')') return false;
            ++at;
            return true;
        }
        const size_t start = at;
        while (at < text.size() && (IsKey(text.substr(at, 1)) || text[at] == '.')) ++at;
        const std::string word = text.substr(start, at - start);
        if (word.empty()) return false;
        if (word.find_first_not_of("0123456789.") == std::string::npos) return Number(word, value);
        if (!IsKey(word)) return false;
        if (!IsBuiltin(word)) mentioned_.insert(word);
        if (!emit) return true;
        const auto found = context_->values.find(word);
        if (found == context_->values.end()) {
            fault = "no value for " + word + " in {{" + text + "}}";
            return false;
        }
        if (!Number(found->second, value)) {
            fault = word + " is no number (\"" + found->second + "\") in {{" + text + "}}";
            return false;
        }
        return true;
    }

    // A decimal number: digits with at most one point, after at most one sign.
    static bool Number(const std::string& text, double& value) {
        const std::string t = Trim(text);
        const size_t sign = t.find_first_not_of("+-") == 1 ? 1 : 0;
        const std::string body = t.substr(sign);
        if (body.empty() || body.size() > 15 || body.find_first_not_of("0123456789.") != std::string::npos ||
            std::count(body.begin(), body.end(), '.') > 1 || body == ".")
            return false;
        value = std::stod(t);
        return true;
    }

    // The directives: the words that open a {{...}} and whether a text
    // follows them ("IF cond", "ELSE"). Alone on its line, a directive takes
    // the line with it.
    enum class Directive { None, If, Else, End, Set, Slot, Include, Each, Comment };
    static Directive DirectiveOf(const std::string& inner, std::string& argument) {
        static const struct {
            Directive directive;
            const char* word;
            bool takesText;
        } kDirectives[] = {{Directive::If, "IF", true},
                           {Directive::Else, "ELSE", false},
                           {Directive::End, "END", false},
                           {Directive::Set, "SET", true},
                           {Directive::Slot, "SLOT", true},
                           {Directive::Include, "INCLUDE", true},
                           {Directive::Each, "EACH", true}};
        if (!inner.empty() && inner[0] == '#') return Directive::Comment;
        for (const auto& d : kDirectives) {
            const std::string word = d.word;
            if (!d.takesText && inner == word) return d.directive;
            if (d.takesText && inner.rfind(word + " ", 0) == 0) {
                argument = Trim(inner.substr(word.size() + 1));
                return d.directive;
            }
        }
        return Directive::None;
    }

    // A global slot is written by its name ({{SLOT}}), never as a bare
    // number: the first argument of a global's get or put is no digit.
    bool SlotsNamed(const std::string& file, const std::string& text) {
        for (const char* call : {"CArticSrchGetGlobal(", "CArticSrchPutGlobal("})
            for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
                const size_t arg = text.find_first_not_of(" \t", at + std::string(call).size());
                if (arg == std::string::npos || text[arg] < '0' || text[arg] > '9') continue;
                const size_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
                return Fail(file + " line " + std::to_string(line),
                            "global slot " + text.substr(arg, text.find_first_not_of("0123456789", arg) - arg) +
                                " written as a number (name it with {{SLOT}})");
            }
        return true;
    }

    // Whether a text holds directives and blanks only.
    static bool OnlyDirectives(const std::string& text) {
        for (size_t at = text.find_first_not_of(" \t"); at != std::string::npos; at = text.find_first_not_of(" \t", at)) {
            const size_t close = text.compare(at, 2, "{{") == 0 ? text.find("}}", at + 2) : std::string::npos;
            std::string argument;
            if (close == std::string::npos || DirectiveOf(Trim(text.substr(at + 2, close - at - 2)), argument) == Directive::None)
                return false;
            at = close + 2;
        }
        return true;
    }

    // "name k=v ...": the fragment and the values it is given. A value in
    // parentheses is a calculation, worked out where the include stands
    // ("key=(keyHHOpen)", "mid=(beat/2+15)"), so a fragment is handed a named
    // threshold's number.
    bool IncludeArguments(const std::string& where, const std::string& inner, const std::string& text, bool emit,
                          std::string& name, std::map<std::string, std::string>& arguments) {
        std::istringstream items(text);
        items >> name;
        if (!IsKey(name)) return Fail(where, "bad INCLUDE \"" + inner + "\"");
        for (std::string item; items >> item;) {
            const size_t eq = item.find('=');
            const std::string key = item.substr(0, eq);
            if (eq == std::string::npos || !IsKey(key) || IsBuiltin(key) || eq + 1 == item.size())
                return Fail(where, "bad INCLUDE argument \"" + item + "\"");
            const std::string written = item.substr(eq + 1);
            std::string value = written;
            if (written.front() == '(' && written.back() == ')' && !Calculate(where, written, emit, value)) return false;
            if (!arguments.emplace(key, value).second) return Fail(where, "INCLUDE argument " + key + " given twice");
        }
        return true;
    }

    // "table fragment [row ...] [k=v ...]": the fragment once per row of
    // tables/<table>.txt (the rows named, in that order; all, in the table's
    // order, when none is named), each row's columns given as its arguments
    // beside the k=v ones. A table's first line names its columns, each other
    // line is a row whose first column is its name; # lines are comments.
    bool ExpandEach(const std::string& where, const std::string& inner, const std::string& text, bool emit, int depth,
                    std::string& out) {
        std::istringstream items(text);
        std::string table, fragment;
        items >> table;
        std::string rest, item;
        std::vector<std::string> named;
        while (items >> item) {
            if (item.find('=') == std::string::npos && fragment.empty()) {
                fragment = item;
            } else if (item.find('=') == std::string::npos) {
                named.push_back(item);
            } else {
                rest += " " + item;
            }
        }
        if (!IsKey(table) || !IsKey(fragment)) return Fail(where, "bad EACH \"" + inner + "\"");
        const std::string file = "tables/" + table + ".txt";
        std::string tableText;
        if (!read_(file, tableText)) return Fail(where, "cannot read " + file);
        std::vector<std::string> columns;
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : Rows(tableText)) {
            std::istringstream fields(line);
            std::vector<std::string> row;
            for (std::string f; fields >> f;) row.push_back(f);
            if (columns.empty()) {
                columns = row;
                for (const std::string& c : columns)
                    if (!IsKey(c) || IsBuiltin(c) || std::count(columns.begin(), columns.end(), c) > 1)
                        return Fail(file, "bad column name \"" + c + "\"");
                continue;
            }
            if (row.size() != columns.size()) return Fail(file, "row \"" + line + "\" has not " + std::to_string(columns.size()) + " columns");
            for (const auto& other : rows)
                if (other[0] == row[0]) return Fail(file, "row " + row[0] + " named twice");
            rows.push_back(row);
        }
        if (rows.empty()) return Fail(file, "a table without rows");
        std::vector<const std::vector<std::string>*> chosen;
        for (const auto& row : rows)
            if (named.empty()) chosen.push_back(&row);
        for (const std::string& name : named) {
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::vector<std::string>& r) { return r[0] == name; });
            if (row == rows.end()) return Fail(where, file + " has no row " + name);
            chosen.push_back(&*row);
        }
        for (const std::vector<std::string>* row : chosen) {
            std::string name;
            std::map<std::string, std::string> arguments;
            if (!IncludeArguments(where, inner, fragment + rest, emit, name, arguments)) return false;
            for (size_t c = 0; c < columns.size(); ++c)
                if (!arguments.emplace(columns[c], (*row)[c]).second)
                    return Fail(where, "EACH argument " + columns[c] + " is a column of " + file);
            if (!ExpandInclude(name, arguments, emit, depth, out)) return false;
        }
        return true;
    }

    // The fragment expanded with its arguments in force; afterwards each
    // argument's key takes back the value it had before (or none).
    bool ExpandInclude(const std::string& name, const std::map<std::string, std::string>& arguments, bool emit,
                       int depth, std::string& out) {
        std::map<std::string, std::string> before;
        std::set<std::string> unset;
        for (const auto& a : arguments) {
            defined_.insert(a.first);
            if (!emit) continue;
            const auto found = context_->values.find(a.first);
            if (found == context_->values.end()) {
                unset.insert(a.first);
            } else {
                before.insert(*found);
            }
            context_->values[a.first] = a.second;
        }
        const bool done = ExpandFile("fragments/" + name + ".rul", emit, depth + 1, out);
        for (const auto& b : before) context_->values[b.first] = b.second;
        for (const std::string& key : unset) context_->values.erase(key);
        return done;
    }

    // Expands one file into out (only while emit is true: the branches not
    // taken are still read through for their balance and their switches).
    bool ExpandFile(const std::string& file, bool emit, int depth, std::string& out) {
        if (depth > kMaxDepth) return Fail(file, "includes nest deeper than 16 (an include cycle?)");
        std::string text;
        if (!read_(file, text)) return Fail(file, "cannot read the template");
        if (!SlotsNamed(file, text)) return false;
        struct Branch {
            bool outer, taken;
            size_t ifLine, elseLine;  // elseLine 0: no ELSE yet
        };
        std::vector<Branch> branches;
        bool active = emit;
        size_t p = 0;
        size_t counted = 0, lines = 1;  // the lines that start before `counted`
        while (p < text.size()) {
            const size_t open = text.find("{{", p);
            if (open == std::string::npos) {
                if (active) out.append(text, p, std::string::npos);
                break;
            }
            const size_t close = text.find("}}", open + 2);
            lines += std::count(text.begin() + counted, text.begin() + open, '\n');
            counted = open;
            const size_t line = lines;
            const std::string where = file + " line " + std::to_string(line);
            if (close == std::string::npos) return Fail(where, "\"{{\" without \"}}\"");
            const std::string inner = Trim(text.substr(open + 2, close - open - 2));
            size_t next = close + 2;
            std::string argument;
            const Directive directive = DirectiveOf(inner, argument);
            // A directive alone on its line takes the line with it; so does a
            // comment that ends a line of directives ("{{SET x=1}}{{# why}}").
            const size_t lineStart = text.rfind('\n', open) == std::string::npos ? 0 : text.rfind('\n', open) + 1;
            size_t textEnd = open;
            const std::string before = text.substr(lineStart, open - lineStart);
            if (directive != Directive::None &&
                (Trim(before).empty() || (directive == Directive::Comment && OnlyDirectives(before)))) {
                const size_t lineEnd = text.find('\n', next);
                const std::string tail = text.substr(next, lineEnd == std::string::npos ? std::string::npos : lineEnd - next);
                if (tail.find_first_not_of(" \t\r") == std::string::npos) {
                    textEnd = std::max(lineStart, p);  // the directives before it wrote nothing
                    next = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
                }
            }
            if (active) out.append(text, p, textEnd - p);
            p = next;
            switch (directive) {
            case Directive::If: {
                bool holds = false;
                if (!Condition(where, argument, holds)) return false;
                branches.push_back({active, holds, line, 0});
                active = active && holds;
                break;
            }
            case Directive::Else:
                if (branches.empty()) return Fail(where, "ELSE without IF");
                if (branches.back().elseLine)
                    return Fail(where, "a second ELSE (the IF of line " + std::to_string(branches.back().ifLine) +
                                           " has its ELSE on line " + std::to_string(branches.back().elseLine) + ")");
                branches.back().elseLine = line;
                active = branches.back().outer && !branches.back().taken;
                break;
            case Directive::End:
                if (branches.empty()) return Fail(where, "END without IF");
                active = branches.back().outer;
                branches.pop_back();
                break;
            case Directive::Set:
            case Directive::Slot: {
                const bool slot = directive == Directive::Slot;
                const size_t eq = argument.find('=');
                const std::string key = eq == std::string::npos ? std::string() : Trim(argument.substr(0, eq));
                std::string value = eq == std::string::npos ? std::string() : Trim(argument.substr(eq + 1));
                if (!IsKey(key) || IsBuiltin(key) || value.empty())
                    return Fail(where, std::string(slot ? "bad SLOT" : "bad SET") + " \"" + inner + "\"");
                // A value in parentheses is a calculation of the values in force.
                const std::string written = value;
                if (written.front() == '(' && written.back() == ')' && !Calculate(where, written, active, value)) return false;
                defined_.insert(key);
                if (!active) break;
                if (slot && !NameSlot(where, key, value)) return false;
                context_->values[key] = value;
                break;
            }
            case Directive::Comment:
                // A comment ends at its first "}}": one holding "{{" would end
                // inside a placeholder and leave the rest of itself as script text.
                if (inner.find("{{") != std::string::npos)
                    return Fail(where, "a template comment holding \"{{\" (it ends at the first \"}}\")");
                break;
            case Directive::Include: {
                std::string name;
                std::map<std::string, std::string> arguments;
                if (!IncludeArguments(where, inner, argument, active, name, arguments) ||
                    !ExpandInclude(name, arguments, active, depth, out))
                    return false;
                break;
            }
            case Directive::Each:
                if (!ExpandEach(where, inner, argument, active, depth, out)) return false;
                break;
            case Directive::None:
                if (inner == "TUNE_SETS") {
                    if (active && !WriteTuneSets(where, out)) return false;
                    break;
                }
                if (inner.rfind("NUM ", 0) == 0) {
                    const std::string name = Trim(inner.substr(4));
                    const auto n = numbers_.find(name);
                    if (n == numbers_.end()) return Fail(where, "set " + name + " has no number");
                    if (active) out += std::to_string(n->second);
                    break;
                }
                if (!IsKey(inner)) {
                    std::string value;
                    if (!Calculate(where, inner, active, value)) return false;
                    if (active) out += value;
                    break;
                }
                if (!IsBuiltin(inner)) mentioned_.insert(inner);
                const auto found = context_->values.find(inner);
                if (active) {
                    if (found == context_->values.end()) return Fail(where, "no value for {{" + inner + "}}");
                    out += found->second;
                }
                break;
            }
        }
        if (!branches.empty())
            return Fail(file + " line " + std::to_string(branches.back().ifLine), "IF without END");
        return true;
    }

    // A global slot's name: a whole number, one name per slot and one slot
    // per name in a script.
    bool NameSlot(const std::string& where, const std::string& name, const std::string& value) {
        int slot = 0;
        if (!ParseInt(value, slot) || slot < 0) return Fail(where, "slot " + name + " is no slot number (\"" + value + "\")");
        const auto named = slotNames_.find(name);
        if (named != slotNames_.end() && named->second != slot)
            return Fail(where, "slot name " + name + " names slots " + std::to_string(named->second) + " and " +
                                   std::to_string(slot));
        const auto taken = slots_.emplace(slot, name);
        if (!taken.second && taken.first->second != name)
            return Fail(where, "slot " + std::to_string(slot) + " named twice: " + taken.first->second + " and " + name);
        slotNames_[name] = slot;
        return true;
    }

    bool WriteTuneSets(const std::string& where, std::string& out) {
        written_ = tunes_;
        std::string fault;
        if (!ResolveKeys(written_, context_->values, fault)) return Fail(where, fault);
        for (const TuneSet& tune : written_) out += TuneSetText(tune);
        return true;
    }

    const ReadTemplate& read_;
    const std::map<std::string, int>& numbers_;
    const std::vector<TuneSet>& tunes_;
    std::vector<TuneSet> written_;
    Context* context_ = nullptr;
    std::string error_;
    std::set<std::string> mentioned_, defined_;
    std::map<int, std::string> slots_;
    std::map<std::string, int> slotNames_;
};

// Numbers the set heads of a script: a "#set:" head takes the number of the
// "#name:" that follows it. A head that already holds a number, a set name
// without a number and two sets of one number stop it.
inline bool NumberSets(std::string& text, const std::map<std::string, int>& numbers, std::string& error) {
    std::vector<std::string> lines = Split(text, '\n');
    std::map<int, std::string> used;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string head = Trim(lines[i]);
        if (head.rfind("#set:", 0) != 0) continue;
        if (!Trim(head.substr(5)).empty()) {
            error = "line " + std::to_string(i + 1) + ": \"" + head + "\": a template leaves set heads unnumbered";
            return false;
        }
        size_t n = i + 1;
        while (n < lines.size() && Trim(lines[n]).rfind("#name:", 0) != 0 && Trim(lines[n]).rfind("#set:", 0) != 0) ++n;
        if (n == lines.size() || Trim(lines[n]).rfind("#name:", 0) != 0) {
            error = "line " + std::to_string(i + 1) + ": a set without a name";
            return false;
        }
        const std::string name = Trim(Trim(lines[n]).substr(6));
        const auto number = numbers.find(name);
        if (number == numbers.end()) {
            error = "set " + name + " has no number (set_numbers.txt, tune_sets.txt)";
            return false;
        }
        if (!used.emplace(number->second, name).second) {
            error = "sets " + used[number->second] + " and " + name + " share number " + std::to_string(number->second);
            return false;
        }
        lines[i] = "#set:" + std::to_string(number->second);
    }
    text.clear();
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return true;
}

}  // namespace detail

// One manifest row: "name|family|PbProc|TgMode|InstNum|grouping time|zones[|switches]"
// (data/scripts/templates/README.md).
struct ManifestRow {
    std::string name, family, pbProc, tgMode, instNum, grouping;
    std::vector<TuneSet> tunes;
    std::map<std::string, std::string> switches;

    // The articulation codes of the row's zones.
    std::set<int> Codes() const {
        std::set<int> codes;
        for (const TuneSet& tune : tunes)
            for (const Zone& z : tune.zones) codes.insert(z.code);
        return codes;
    }
};

// Parses one manifest row; false with error set when it is malformed.
inline bool ParseManifestRow(const std::string& line, ManifestRow& row, std::string& error) {
    using namespace detail;
    const std::vector<std::string> f = Split(line, '|');
    row = ManifestRow();
    if ((f.size() != 7 && f.size() != 8) || !ParseZones(f[6], row.tunes)) {
        error = "bad manifest row: " + line;
        return false;
    }
    row.name = f[0];
    row.family = f[1];
    row.pbProc = f[2];
    row.tgMode = f[3];
    row.instNum = f[4];
    row.grouping = f[5];
    if (f.size() == 8 && !ParseSwitches(f[7], row.switches, error)) {
        error = row.name + ": " + error;
        return false;
    }
    return true;
}

// The rows of a manifest text (empty lines and "#" comments skipped); false
// with error set at the first malformed row.
inline bool ParseManifest(const std::string& text, std::vector<ManifestRow>& rows, std::string& error) {
    for (const std::string& line : detail::Rows(text)) {
        ManifestRow row;
        if (!ParseManifestRow(line, row, error)) return false;
        rows.push_back(row);
    }
    return true;
}

// Tune sets (VEXA_tune_) are numbered from this range only; no other set takes
// a number in it.
constexpr int kFirstTuneNumber = 283, kLastTuneNumber = 376;

// Makes the scripts of the manifest's rows from the templates; an empty text
// on success, else what stopped it.
inline std::string MakeScripts(const std::string& manifest, const ReadTemplate& read, const DisplayName& display,
                               std::vector<Script>& scripts) {
    using namespace detail;
    std::string familiesText, tuneText, setText, error;
    if (!read("families.txt", familiesText)) return "cannot read templates/families.txt";
    if (!read("tune_sets.txt", tuneText)) return "cannot read templates/tune_sets.txt";
    if (!read("set_numbers.txt", setText)) return "cannot read templates/set_numbers.txt";
    std::string codeText, zoneText;
    if (!read("code_switches.txt", codeText)) return "cannot read templates/code_switches.txt";
    if (!read("zone_switches.txt", zoneText)) return "cannot read templates/zone_switches.txt";
    std::map<std::string, std::string> families;
    for (const std::string& row : Rows(familiesText)) {
        std::istringstream f(row);
        std::string family, file, rest;
        if (!(f >> family >> file) || (f >> rest) || !families.emplace(family, file).second)
            return "families.txt: bad row \"" + row + "\"";
    }
    // The switches of a template whose values are articulation codes.
    std::map<std::string, std::set<std::string>> codeSwitches;
    for (const std::string& row : Rows(codeText)) {
        std::istringstream f(row);
        std::string file;
        f >> file;
        std::set<std::string>& keys = codeSwitches[file];
        bool known = false;
        for (const auto& family : families) known = known || family.second == file;
        if (!known || !keys.empty()) return "code_switches.txt: bad row \"" + row + "\"";
        for (std::string key; f >> key;)
            if (!IsKey(key) || !keys.insert(key).second) return "code_switches.txt: bad row \"" + row + "\"";
        if (keys.empty()) return "code_switches.txt: bad row \"" + row + "\"";
    }
    // The switches of a template whose values are velocities of a role: each
    // with the code switches whose zone it must lie in, the first given first.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> zoneSwitches;
    for (const std::string& row : Rows(zoneText)) {
        std::istringstream f(row);
        std::string file, key;
        f >> file >> key;
        const auto codeKeys = codeSwitches.find(file);
        if (!IsKey(key) || !zoneSwitches[file].emplace(key, std::vector<std::string>()).second)
            return "zone_switches.txt: bad row \"" + row + "\"";
        for (std::string code; f >> code;) {
            if (codeKeys == codeSwitches.end() || !codeKeys->second.count(code))
                return "zone_switches.txt: " + code + " is no code switch of " + file;
            zoneSwitches[file][key].push_back(code);
        }
    }
    std::map<std::string, int> tuneNumbers, numbers;
    if (!ReadNumbers(tuneText, "tune_sets.txt", "VEXA_tune_", tuneNumbers, error) ||
        !ReadNumbers(setText, "set_numbers.txt", "", numbers, error))
        return error;
    for (const auto& n : tuneNumbers)
        if (n.second < kFirstTuneNumber || n.second > kLastTuneNumber)
            return "tune_sets.txt: " + n.first + " lies outside " + std::to_string(kFirstTuneNumber) + "-" +
                   std::to_string(kLastTuneNumber);
    for (const auto& n : numbers)
        if (n.second >= kFirstTuneNumber && n.second <= kLastTuneNumber)
            return "set_numbers.txt: " + n.first + " takes " + std::to_string(n.second) + ", a tune-set number";
    numbers.insert(tuneNumbers.begin(), tuneNumbers.end());

    struct Use {
        std::set<std::string> given, mentioned, defined;
    };
    std::map<std::string, Use> uses;  // by template file
    std::vector<ManifestRow> rows;
    if (!ParseManifest(manifest, rows, error)) return error;
    for (const ManifestRow& row : rows) {
        const std::string& name = row.name;
        Context context;
        context.values = row.switches;
        const auto family = families.find(row.family);
        if (family == families.end()) return name + ": family " + row.family + " has no template in families.txt";
        const auto codeKeys = codeSwitches.find(family->second);
        if (codeKeys != codeSwitches.end()) {
            const std::set<int> codes = row.Codes();
            for (const std::string& key : codeKeys->second) {
                const auto s = row.switches.find(key);
                int code = 0;
                if (s != row.switches.end() && !(ParseInt(s->second, code) && codes.count(code)))
                    return name + ": code switch " + key + "=" + s->second + " names no code of the row's zones";
            }
        }
        const auto zoneKeys = zoneSwitches.find(family->second);
        if (zoneKeys != zoneSwitches.end()) {
            for (const auto& z : zoneKeys->second) {
                const auto s = row.switches.find(z.first);
                if (s == row.switches.end()) continue;
                const auto role = std::find_if(z.second.begin(), z.second.end(),
                                               [&](const std::string& key) { return row.switches.count(key) != 0; });
                int code = -1, velocity = 0;
                if (role != z.second.end()) ParseInt(row.switches.at(*role), code);  // a code of the row's, checked above
                bool inside = false;
                if (ParseInt(s->second, velocity)) {
                    for (const TuneSet& tune : row.tunes)
                        for (const Zone& zone : tune.zones)
                            inside = inside || ((code < 0 || zone.code == code) && velocity >= zone.low && velocity <= zone.high);
                }
                if (!inside)
                    return name + ": value switch " + z.first + "=" + s->second + " lies outside " +
                           (code < 0 ? std::string("the row's zones") : "the zone of " + *role + " (code " + std::to_string(code) + ")");
            }
        }
        Use& use = uses[family->second];
        for (const auto& s : context.values) use.given.insert(s.first);
        std::string displayName;
        if (!display(name, displayName)) return "no target row runs " + name;
        for (const TuneSet& tune : row.tunes)
            if (!tuneNumbers.count("VEXA_tune_" + tune.name))
                return name + ": VEXA_tune_" + tune.name + " has no number in tune_sets.txt";
        const std::string builtins[][2] = {{"NAME", name},         {"DISPLAY", displayName}, {"PBPROC", row.pbProc},
                                           {"TGMODE", row.tgMode}, {"INSTNUM", row.instNum}, {"GRPTIME", row.grouping}};
        for (const auto& b : builtins) context.values[b[0]] = b[1];
        Expander expander(read, numbers, row.tunes);
        std::string text;
        if (!expander.Expand(family->second, context, text, error)) return name + ": " + error;
        if (!NumberSets(text, numbers, error)) return name + ": " + error;
        for (const auto& given : row.switches) {
            const std::string& key = given.first;
            if (!expander.Mentioned().count(key)) return name + ": unknown switch " + key + " (" + family->second + " never reads it)";
        }
        use.mentioned.insert(expander.Mentioned().begin(), expander.Mentioned().end());
        use.defined.insert(expander.Defined().begin(), expander.Defined().end());
        Script script;
        script.name = name;
        script.text = text;
        script.values = context.values;
        script.tunes = expander.Tunes();
        scripts.push_back(script);
    }
    for (const auto& use : uses)
        for (const std::string& key : use.second.mentioned)
            if (!use.second.given.count(key) && !use.second.defined.count(key))
                return use.first + ": unused switch " + key + " (no row of the family template gives it)";
    return std::string();
}

}  // namespace makescripts
