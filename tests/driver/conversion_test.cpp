// The conversion pass: the live display, the rewrite of matching records only, the summary,
// records of odd length, signals and file-layer failures.
#include <gtest/gtest.h>

#include <csignal>

#include "driver_run.h"
#include "wcdata/layouts.h"

namespace relevel::testing {
namespace {

using fakes::UserSpec;
using Names = std::vector<std::string>;

const std::string guest_field = std::string("\x05GUEST     ");

// The user file as it must be after the pass: the level field of each record in `changed`
// replaced by the new level's field, every other byte as before.
fakes::Bytes with_new_level(fakes::Bytes file, std::size_t r, std::initializer_list<std::size_t> changed,
                            const std::string& field = guest_field) {
    for (std::size_t n : changed)
        std::copy(field.begin(), field.end(),
                  file.begin() + static_cast<std::ptrdiff_t>(n * r + allusers_layout::level_offset));
    return file;
}

using Colours = std::pair<int, int>;
Colours colours(const Cell& c) { return {c.foreground, c.background}; }

struct ConversionRun : DriverRun {
    explicit ConversionRun(std::vector<UserSpec> users, std::size_t record_length = 256) {
        fakes::BbsSpec spec = standard_bbs(std::move(users));
        spec.allusers.record_length = record_length;
        add_bbs(spec);
        before = user_bytes();
        type({"preview", "guest"});
    }
    fakes::Bytes before;
};

TEST(Conversion, RewritesOnlyActiveRecordsWhoseLevelIsTheOldNameByteForByte) {
    ConversionRun run({
        {.name = "ALICE", .level = "PREVIEW"},                      // 1 rewritten
        {.name = "NOBODY", .name_length = 0, .level = "PREVIEW"},   // 2 no name: no level
        {.name = "BOB", .level = "preview"},                        // 3 other case
        {.status = 1, .name = "ZED", .level = "PREVIEW"},           // 4 inactive
        {.status = -1, .name = "YVES", .level = "PREVIEW"},         // 5 inactive
        {.name = "CAROL", .name_length = 30, .level = "PREVIEW"},   // 6 rewritten, blank name
        {.name = "DAVE", .level = "PREVIEW", .level_length = 11},   // 7 level too long: empty
        {.name = "ERIN", .level = "PREVIEW "},                      // 8 trailing space counted
        {.name = "EVE", .level = "PREVIEW"},                        // 9 rewritten
    });
    // A partial record at the end is neither shown nor changed.
    run.dos.bytes(user_file) += std::string(200, 'P');
    run.before = run.user_bytes();

    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.user_bytes(), with_new_level(run.before, 256, {1, 6, 9}));
    EXPECT_EQ(run.state.modified_count, 3);
    EXPECT_EQ(run.dos.calls_of("write"), 3);
    EXPECT_EQ(run.dos.open_count(), 0);
    EXPECT_EQ(run.text_on(18), "3 user records modified.");
}

TEST(Conversion, ScreenSetUpAndLiveDisplayWithTails) {
    ConversionRun run({
        {.name = "ABCDEFGHIJKLMNOPQRSTUVWXY", .level = "REGULAR"},  // 25 characters
        {.status = 7, .name = "INACTIVE", .level = "IGNORED"},
        {.name = "BOB", .level = "X"},
        {.name = "NONAME", .name_length = 0, .level = "SYSOP"},
    });
    // What rows 12 and 14 show from column 34 each time a user record is read.
    std::vector<std::pair<std::string, std::string>> shown;
    int reads = 0;
    run.dos.before_call = [&](std::string_view service) {
        if (service == "read" && run.state.error_context == "ERROR reading ALLUSERS.DAT" &&
            ++reads > 1)
            shown.emplace_back(run.row(12, 34, 78), run.row(14, 34, 78));
    };
    EXPECT_EQ(run.run(), 0);

    auto line = [](const std::string& s) { return s + std::string(45 - s.size(), ' '); };
    const std::vector<std::pair<std::string, std::string>> want = {
        {line(""), line("")},                                                // record 1
        {line("ABCDEFGHIJKLMNOPQRSTUVWXY"), line("REGULAR")},                // record 2
        {line("ABCDEFGHIJKLMNOPQRSTUVWXY"), line("REGULAR")},                // record 3
        {line("BOB"), line("X")},                                            // record 4
        {line(""), line("")},                                                // end
    };
    EXPECT_EQ(shown, want);

    EXPECT_EQ(run.text_on(8), "Converting PREVIEW to GUEST");
    EXPECT_EQ(run.text_on(10), "Scanning Wildcat! User database for changes");
    EXPECT_EQ(run.row(12, 18, 33), "     User Name: ");
    EXPECT_EQ(run.row(14, 18, 33), "Security Level: ");
    for (int r : {7, 9, 11, 13, 15, 16, 17, 19, 20, 21, 22})
        EXPECT_EQ(run.text_on(r), "") << "row " << r;
    EXPECT_EQ(colours(run.console.screen.cell(12, 23)), Colours(14, 1));  // label
    EXPECT_EQ(colours(run.console.screen.cell(12, 34)), Colours(11, 1));  // value
    EXPECT_EQ(colours(run.console.screen.cell(8, 40)), Colours(14, 1));   // heading
    // The tails are printed in the value colour: 30 columns for the name, the longest level
    // shown (REGULAR) and 10 spaces; beyond them the rows keep the colour of the blanking.
    for (int col = 34; col <= 64; ++col)
        EXPECT_EQ(colours(run.console.screen.cell(12, col)), Colours(col <= 63 ? 11 : 14, 1)) << col;
    for (int col = 34; col <= 51; ++col)
        EXPECT_EQ(colours(run.console.screen.cell(14, col)), Colours(col <= 50 ? 11 : 14, 1)) << col;
    EXPECT_EQ(run.console.key_checks, 10);  // the 1-second wait before the pass
}

struct SummaryCase {
    const char* name;
    std::vector<UserSpec> users;
    std::optional<std::size_t> size;  // the user file cut to this size
    const char* row18;                // exactly as centred, leading space included
    bool wcrepair;
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, CountTextAndReminder) {
    const SummaryCase& c = GetParam();
    ConversionRun run(c.users);
    if (c.size) run.dos.bytes(user_file).resize(*c.size);

    EXPECT_EQ(run.run(), 0);
    const std::string text = c.row18;
    int start = 40 - static_cast<int>(text.size()) / 2;
    EXPECT_EQ(run.row(18, start, start + static_cast<int>(text.size()) - 1), text);
    EXPECT_EQ(run.row(18, 2, start - 1), std::string(static_cast<std::size_t>(start - 2), ' '));
    EXPECT_EQ(run.text_on(20),
              c.wcrepair ? "IMPORTANT: You MUST run WCREPAIR to correct USER record KEYS" : "");
    EXPECT_EQ(colours(run.console.screen.cell(18, 40)), Colours(14, 1));
    EXPECT_EQ(run.console.screen.row(), 24);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, Summary,
    ::testing::Values(
        SummaryCase{"HeaderOnly", {}, std::nullopt, "NO user records matched PREVIEW", false},
        // An empty file reads its record length as 8224 and holds no record.
        SummaryCase{"EmptyFile", {}, 0, "NO user records matched PREVIEW", false},
        SummaryCase{"NoneMatch", {{.level = "GUEST"}, {.level = "SYSOP"}}, std::nullopt,
                    "NO user records matched PREVIEW", false},
        SummaryCase{"One", {{.level = "GUEST"}, {.level = "PREVIEW"}}, std::nullopt,
                    " 1 user record modified.", true},
        SummaryCase{"Many", {{.level = "PREVIEW"}, {.level = "PREVIEW"}, {.level = "PREVIEW"}},
                    std::nullopt, " 3 user records modified.", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A record length that cannot hold the level field leaves the file alone.
class ShortRecords : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ShortRecords, RefusedAfterTheHeaderWithNothingWritten) {
    const std::size_t length = GetParam();
    ConversionRun run({{.level = "PREVIEW"}, {.level = "PREVIEW"}}, length);
    int user_reads = 0;
    run.dos.before_call = [&](std::string_view service) {
        if (service == "read" && run.state.error_context == "ERROR reading ALLUSERS.DAT") ++user_reads;
    };

    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.text_on(22),
              "ALLUSERS.DAT record length " + std::to_string(length) + " is too short -- nothing done.");
    EXPECT_EQ(user_reads, 1);  // the header only
    EXPECT_EQ(run.dos.calls_of("write"), 0);
    EXPECT_EQ(run.dos.open_count(), 0);
    EXPECT_EQ(run.state.open_handle, 0);
    EXPECT_EQ(run.user_bytes(), run.before);
    EXPECT_EQ(run.text_on(18), "");
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortRecords, ::testing::Values(0, 1, 100, 134));

TEST(Conversion, ShortestWholeRecordIsConverted) {
    ConversionRun run({{.level = "PREVIEW"}, {.level = "REGULAR"}}, allusers_layout::shortest_record);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.user_bytes(), with_new_level(run.before, 135, {1}));
}

TEST(Conversion, VisitsEveryRecordBeyond32767) {
    std::vector<UserSpec> users(32770, UserSpec{.name = "U", .level = "REGULAR"});
    for (std::size_t n : {1, 32767, 32768, 32770}) users[n - 1].level = "PREVIEW";
    ConversionRun run(std::move(users), 135);

    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.state.record_number, 32771);
    EXPECT_EQ(run.text_on(18), "4 user records modified.");
    EXPECT_EQ(run.user_bytes(), with_new_level(run.before, 135, {1, 32767, 32768, 32770}));
}

TEST(Conversion, SignalDuringARecordTakesEffectAfterItsWriteBack) {
    ConversionRun run({{.level = "PREVIEW"}, {.level = "PREVIEW"}, {.level = "PREVIEW"}});
    int user_reads = 0;
    run.dos.before_call = [&](std::string_view service) {
        if (service == "read" && run.state.error_context == "ERROR reading ALLUSERS.DAT" &&
            ++user_reads == 3)  // header, record 1, record 2
            run.signals.pending = SIGINT;
    };

    EXPECT_EQ(run.run(), 128 + SIGINT);
    EXPECT_EQ(run.user_bytes(), with_new_level(run.before, 256, {1, 2}));
    EXPECT_EQ(user_reads, 3);
    EXPECT_EQ(run.dos.open_count(), 0);
}

// A signal in the middle of the pass leaves the account of what was done where the
// summary goes, in its colours (the mapped 15 on 0): the records modified before it, to
// run again, and WCREPAIR once a record changed; the record shown last stays.
TEST(Conversion, SignalInThePassTellsWhatWasDone) {
    struct Case {
        int reads_before_signal;  // of the user file: the header, then records
        int modified;
        std::string row18, row20;
    };
    const Case cases[] = {
        {2, 0, "NO user records modified before the run was interrupted.",
         "Run RELEVEL again with the same answers."},
        {3, 1, "1 user record modified before the run was interrupted.",
         "Run RELEVEL again with the same answers, then you MUST run WCREPAIR"},
        {4, 2, "2 user records modified before the run was interrupted.",
         "Run RELEVEL again with the same answers, then you MUST run WCREPAIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modified);
        ConversionRun run({{.name = "ANN", .level = "GUEST"}, {.name = "BEN", .level = "PREVIEW"},
                           {.name = "CID", .level = "PREVIEW"}, {.name = "DOT", .level = "PREVIEW"}});
        int user_reads = 0;
        run.dos.before_call = [&](std::string_view service) {
            if (service == "read" && run.state.error_context == "ERROR reading ALLUSERS.DAT" &&
                ++user_reads == c.reads_before_signal)
                run.signals.pending = SIGINT;
        };
        EXPECT_EQ(run.run(), 128 + SIGINT);
        EXPECT_EQ(run.state.modified_count, c.modified);
        EXPECT_EQ(run.text_on(18), c.row18);
        EXPECT_EQ(run.text_on(20), c.row20);
        EXPECT_EQ(run.text_on(22), "");
        EXPECT_EQ(colours(run.console.screen.cell(18, 40)), Colours(14, 1));
        EXPECT_EQ(colours(run.console.screen.cell(20, 40)), Colours(14, 1));
        EXPECT_NE(run.text_on(12).find(c.modified == 0 ? "ANN" : c.modified == 1 ? "BEN" : "CID"),
                  std::string::npos);
        // Centred as show_message centres, the count with its leading space.
        const std::string shown = (c.modified == 0 ? "" : " ") + c.row18;
        EXPECT_EQ(run.row(18, static_cast<int>(40 - shown.size() / 2),
                          static_cast<int>(39 + (shown.size() + 1) / 2)),
                  shown);
    }
}

// The display may wait (a stalled terminal) and the program may stop (Ctrl-Z) only where
// the console is given the chance: once at the head of each record, never between a
// record's read and its write-back, when another program may change the record.
TEST(Conversion, TheDisplayCatchesUpOnlyBetweenRecords) {
    ConversionRun run({{.level = "PREVIEW"}, {.level = "GUEST"}, {.level = "PREVIEW"}});
    // r read, w write, | present_due, p any present since the last event.
    std::string events;
    int presents = 0;
    auto note = [&](char event) {
        if (run.console.presents != presents) events += 'p';
        presents = run.console.presents;
        events += event;
    };
    run.dos.before_call = [&](std::string_view service) {
        if (run.state.error_context != "ERROR reading ALLUSERS.DAT") return;
        if (service == "read") note('r');
        if (service == "write") note('w');
    };
    run.console.on_present_due = [&] { note('|'); };

    EXPECT_EQ(run.run(), 0);
    // The header, records 1 to 3, then the end of the file.
    EXPECT_EQ(events, "pr|rw|r|rw|r");
    EXPECT_EQ(run.user_bytes(), with_new_level(run.before, 256, {1, 3}));
}

TEST(Conversion, SignalDuringTheWaitBeforeThePassWritesNothing) {
    ConversionRun run({{.level = "PREVIEW"}});
    run.console.on_key_check = [] { throw SignalEnd{SIGTERM}; };
    EXPECT_EQ(run.run(), 128 + SIGTERM);
    EXPECT_EQ(run.dos.calls_of("write"), 0);
    EXPECT_EQ(run.user_bytes(), run.before);
}

TEST(Conversion, ReadOnlyUserFileEndsInTheECodeReport) {
    ConversionRun run({{.level = "PREVIEW"}});
    run.dos.files.at(user_file).attributes |= fakes::attr::read_only;
    EXPECT_EQ(run.run(), 2);
    EXPECT_EQ(run.text_on(22), "ECode error: 261, Element: 0");
    EXPECT_EQ(run.user_bytes(), run.before);
    EXPECT_EQ(run.text_on(18), "");
}

TEST(Conversion, FailedWriteLeavesEarlierRecordsRewrittenAndShowsNoSummary) {
    ConversionRun run({{.level = "PREVIEW"}, {.level = "PREVIEW"}, {.level = "PREVIEW"}});
    int writes = 0;
    run.dos.before_call = [&](std::string_view service) {
        if (service == "write" && ++writes == 2) run.dos.handles.clear();  // handle now invalid
    };
    EXPECT_EQ(run.run(), 2);
    EXPECT_EQ(run.text_on(22), "ECode error: 262, Element: 0");
    EXPECT_EQ(run.user_bytes(), with_new_level(run.before, 256, {1}));
    EXPECT_EQ(run.state.modified_count, 1);
    EXPECT_EQ(run.text_on(18), "");
    EXPECT_EQ(run.text_on(20), "");
}

}  // namespace
}  // namespace relevel::testing
