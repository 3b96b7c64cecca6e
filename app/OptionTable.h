#pragma once
// A command line as a table: one row per option says its flag, its value,
// its help and what it sets, and both the parsing and the --help lines come
// from the rows, so an option cannot be parsed without being listed, or
// listed with a value it does not take.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/ParseNumber.h"
#include "engine/core/Result.h"

namespace app {

template <class Target>
struct Option {
    std::string flag;     // "--frames"
    std::string value;    // its value in --help ("N"); empty for a switch, which takes none
    std::string help;     // what it does; "\n" goes on under the first line
    std::string needs;    // what the value must be, said when it is not ("a whole number from 0 to 6")
    std::string example;  // a value it takes
    // Reads the value into the target; false when the value is not what `needs` says.
    std::function<bool(const std::string& value, Target&)> set;
    std::string alias;  // a short name it also answers to ("-h")
};

template <class Target>
using OptionTable = std::vector<Option<Target>>;

// A switch: sets what it sets, takes no value.
template <class Target>
Option<Target> Switch(std::string flag, std::string help, std::function<void(Target&)> set, std::string alias = "") {
    return {std::move(flag), "", std::move(help), "", "",
            [set = std::move(set)](const std::string&, Target& t) { set(t); return true; }, std::move(alias)};
}

// A value read by a rule of its own.
template <class Target>
Option<Target> Takes(std::string flag, std::string value, std::string help, std::string needs, std::string example,
                     std::function<bool(const std::string&, Target&)> set) {
    return {std::move(flag), std::move(value), std::move(help), std::move(needs), std::move(example), std::move(set),
            ""};
}

// Not an option: a line of --help that heads the rows after it.
template <class Target>
Option<Target> Heading(std::string text) {
    return {"", "", std::move(text), "", "", nullptr, ""};
}

// A value that must not be empty: a file or folder name, set as given.
template <class Target>
Option<Target> Name(std::string flag, std::string value, std::string help, std::string needs,
                    std::function<void(const std::string&, Target&)> put) {
    return {std::move(flag), std::move(value), std::move(help), std::move(needs), "name",
            [put = std::move(put)](const std::string& v, Target& t) {
                if (v.empty()) return false;
                put(v, t);
                return true;
            },
            ""};
}

template <class T>
std::string NumberText(T n) {
    std::ostringstream text;
    text << n;
    return text.str();
}

// The numbers an option takes, and their unit ("ms"; empty for none).
template <class T>
struct Range {
    T lo, hi;
    std::string unit;
    std::string Text() const { return NumberText(lo) + " to " + NumberText(hi) + (unit.empty() ? "" : " " + unit); }
};

// A number in its range: the range is said once, for the check, the error
// and the help (a whole number when T is an integer).
template <class Target, class T>
Option<Target> Number(std::string flag, std::string value, std::string help, Range<T> range, std::string example,
                      std::function<void(T, Target&)> put) {
    std::string needs = std::string(std::is_integral_v<T> ? "a whole number" : "a number") + " from " + range.Text();
    help += ", from " + range.Text();
    return {std::move(flag), std::move(value), std::move(help), std::move(needs), std::move(example),
            [range, put = std::move(put)](const std::string& v, Target& t) {
                const std::optional<T> n = engine::ParseInRange(v, range.lo, range.hi);
                if (n) put(*n, t);
                return n.has_value();
            },
            ""};
}

// Parses args[i] when it is one of the table's flags, moving i past its
// value. Nothing when it is none of them; an error naming the flag, what it
// needs and the value given when the value is not one it takes. A missing
// value reads as an empty one, which no option takes.
template <class Target>
std::optional<engine::Status> ParseOption(const OptionTable<Target>& table, const std::vector<std::string>& args,
                                          std::size_t& i, Target& target) {
    for (const Option<Target>& row : table) {
        if (row.flag.empty() || (args[i] != row.flag && (row.alias.empty() || args[i] != row.alias))) continue;
        std::string value;
        if (!row.value.empty() && i + 1 < args.size()) value = args[++i];
        if (row.set(value, target)) return engine::Status(engine::Ok{});
        std::string why = row.flag + " needs " + row.needs;
        if (!value.empty()) why += ", not \"" + value + "\"";
        return engine::Status(engine::Error{why});
    }
    return std::nullopt;
}

// Where the help of every --help line starts.
inline constexpr std::size_t kHelpColumn = 23;

// One line of --help: `left` (the flag and its value, indented), then the
// help in its column; a left side too wide for it gets the help on the next line.
inline std::string HelpLine(const std::string& left, const std::string& help) {
    std::string out = left;
    out += left.size() < kHelpColumn ? std::string(kHelpColumn - left.size(), ' ')
                                     : "\n" + std::string(kHelpColumn, ' ');
    for (char c : help) out += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    return out + "\n";
}

// The --help lines of the table, `indent` spaces in; the options under a
// heading two more.
template <class Target>
std::string HelpLines(const OptionTable<Target>& table, std::size_t indent) {
    std::string out;
    std::size_t in = indent;
    for (const Option<Target>& row : table) {
        if (row.flag.empty()) {
            out += std::string(indent, ' ') + row.help + "\n";
            in = indent + 2;
            continue;
        }
        out += HelpLine(std::string(in, ' ') + row.flag + (row.value.empty() ? "" : " " + row.value), row.help);
    }
    return out;
}

}  // namespace app
