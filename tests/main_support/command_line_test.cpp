#include "main_support/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace relevel {
namespace {

constexpr LongOption options[] = {
    {"users", true}, {"user-dir", true}, {"seed", true}, {"lower-case", false}};

struct Case {
    std::vector<std::string> args;  // after the program's name
    std::optional<int> status;      // nullopt: the program runs with what was read
    std::vector<std::pair<std::string, std::string>> read{};  // options, by their whole names
    std::vector<std::string> operands{};
};

// Options as getopt_long takes them: a long name by any start of it that starts no other,
// short options bundled after one dash, the first of -h and -V deciding.
TEST(CommandLine, AbbreviationsAndBundlesAsGetoptLongTakesThem) {
    const Case cases[] = {
        {{"--users", "5", "DIR"}, std::nullopt, {{"users", "5"}}, {"DIR"}},
        {{"--users-", "5"}, usage_status},
        {{"--se", "5", "DIR"}, std::nullopt, {{"seed", "5"}}, {"DIR"}},
        {{"--users=5"}, std::nullopt, {{"users", "5"}}},
        {{"--user-d=X\\", "--se", "3"}, std::nullopt, {{"user-dir", "X\\"}, {"seed", "3"}}},
        {{"--lower"}, std::nullopt, {{"lower-case", ""}}},
        {{"--s=1", "--", "--users"}, std::nullopt, {{"seed", "1"}}, {"--users"}},
        {{"--u", "5"}, usage_status},  // users or user-dir
        {{"--user", "5"}, usage_status},
        {{"--lower=yes"}, usage_status},
        {{"--se"}, usage_status},  // no value
        {{"--usersx"}, usage_status},
        {{"--"}, std::nullopt},
        {{"-x"}, usage_status},
        {{"-xh"}, usage_status},  // -x comes first
        {{"--he=x"}, usage_status},
        {{"--bogus", "--help"}, usage_status},
        {{"--he"}, 0},
        {{"--h"}, 0},
        {{"--vers"}, 0},
        {{"-hV"}, 0},
        {{"-Vh"}, 0},
        {{"-hx"}, 0},  // -h acts before -x is met
        {{"DIR", "-h"}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"prog"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.empty() ? "" : c.args.front() + " ...");
        CommandLine line;
        EXPECT_EQ(read_command_line("prog", args, options, "help\n", line), c.status);
        if (c.status) continue;
        EXPECT_EQ(line.options, c.read);
        EXPECT_EQ(line.operands, c.operands);
    }
}

TEST(CommandLine, NumbersAreDigitsAlone) {
    struct Number {
        const char* text;
        std::optional<int64_t> value;
    };
    for (const Number& n :
         {Number{"5", 5}, Number{"0", 0}, Number{"007", 7}, Number{"100", 100}, Number{"101", {}},
          Number{" 5", {}}, Number{"5 ", {}}, Number{"+5", {}}, Number{"-0", {}}, Number{"", {}},
          Number{"5x", {}}, Number{"0x5", {}}, Number{"99999999999999999999", {}}}) {
        EXPECT_EQ(decimal_number(n.text, 0, 100), n.value) << "'" << n.text << "'";
    }
    EXPECT_EQ(decimal_number("4294967295", 0, 4294967295LL), 4294967295LL);
}

}  // namespace
}  // namespace relevel
