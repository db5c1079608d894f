// The rename dialogue: normalising typed names, the level search, refusals and exits.
#include <gtest/gtest.h>

#include "driver/rename_dialogue.h"
#include "driver_run.h"

namespace relevel::testing {
namespace {

using Names = std::vector<std::string>;
using Tones = std::vector<std::pair<int, int>>;
const Tones level_tones = {{660, 2}, {440, 2}};

TEST(NormaliseLevelName, UpperCasesAToZOnlyThenTrimsSpacesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  oldname  ", "OLDNAME"},
        {"mIxEd 9z", "MIXED 9Z"},
        {"   ", ""},
        {"", ""},
        {"\tab \t", "\tAB \t"},        // tabs are not trimmed
        {" \x84x\x94 ", "\x84X\x94"},  // CP437 letters stay as they are
    };
    for (const auto& [typed, want] : cases) EXPECT_EQ(normalise_level_name(typed), want) << typed;
}

TEST(FindLevel, SearchesLevelCountPlusOneSlotsByteForByte) {
    DriverRun run;
    run.state.level_names[0] = "GUEST";
    run.state.level_names[1] = "sysop";
    run.state.level_count = 2;
    run.state.level_names[3] = "HIDDEN";  // beyond the searched slots
    EXPECT_EQ(find_level(run.state, "GUEST"), 0);
    EXPECT_EQ(find_level(run.state, "sysop"), 1);
    EXPECT_EQ(find_level(run.state, ""), 2);  // the spare empty slot
    EXPECT_EQ(find_level(run.state, "SYSOP"), std::nullopt);
    EXPECT_EQ(find_level(run.state, "GUEST "), std::nullopt);
    EXPECT_EQ(find_level(run.state, "HIDDEN"), std::nullopt);

    run.state.level_count = max_level_index;
    run.state.level_names[200] = "LAST";
    EXPECT_EQ(find_level(run.state, "LAST"), 200);
}

// Answers that end the run: the message on its row after the tones (if any), nothing opened
// beyond the two configuration files.
struct EndCase {
    const char* name;
    Names levels;
    Names typed;
    int row;
    const char* text;
    Tones tones;
    int key_checks;  // 20 per 2-second wait
    std::vector<LineFault> faults = {};  // of the lines typed, in order
};

class DialogueEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(DialogueEnd, MessageRowTonesAndWaits) {
    const EndCase& c = GetParam();
    DriverRun run;
    fakes::BbsSpec spec = standard_bbs({{.name = "JOHN DOE", .level = "PREVIEW"}});
    spec.seclevel = level_list(c.levels);
    run.add_bbs(spec);
    const fakes::Bytes before = run.user_bytes();
    run.type(c.typed);
    run.console.faults.assign(c.faults.begin(), c.faults.end());
    std::vector<std::string> row_at_tone;
    run.tones.on_play = [&](int) { row_at_tone.push_back(run.text_on(c.row)); };

    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.text_on(c.row), c.text);
    EXPECT_EQ(run.tones.tones, c.tones);
    for (const auto& r : row_at_tone) EXPECT_EQ(r, "") << "the tones sound before the text";
    EXPECT_EQ(run.console.key_checks, c.key_checks);
    EXPECT_EQ(run.opened(), (Names{"MAKEWILD.DAT", "SECLEVEL.DAT"}));
    EXPECT_EQ(run.user_bytes(), before);
}

const Names levels = {"NEWUSER", "GUEST", "REGULAR", "SYSOP", "OLD ONE", "NEW LEVEL", "guest2"};

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueEnd,
    ::testing::Values(
        EndCase{"EmptyOld", levels, {""}, 12, "No level specified -- nothing done.", {}, 20},
        EndCase{"SpacesOnlyOld", levels, {"    "}, 12, "No level specified -- nothing done.", {}, 20},
        EndCase{"OldStillValid", levels, {" sysop "}, 12,
                "SYSOP - still a valid level -- run MAKEWILD first", level_tones, 20},
        // The list test comes before the space test.
        EndCase{"OldStillValidWithSpace", levels, {"old one"}, 12,
                "OLD ONE - still a valid level -- run MAKEWILD first", level_tones, 20},
        EndCase{"NewNotValid", levels, {"preview", "nosuch"}, 14,
                "New level is not valid - RUN MAKEWILD FIRST.", level_tones, 40},
        EndCase{"NewTooLongIsNotValid", levels, {"preview", "ABCDEFGHIJK"}, 14,
                "New level is not valid - RUN MAKEWILD FIRST.", level_tones, 40},
        // The typed name is upper-cased, the stored one is not.
        EndCase{"NewStoredInLowerCase", levels, {"preview", "guest2"}, 14,
                "New level is not valid - RUN MAKEWILD FIRST.", level_tones, 40},
        EndCase{"NewEmpty", levels, {"preview", ""}, 14, "No level specified -- nothing done.", {},
                20},
        EndCase{"NoLevelsNewNotValid", {}, {"preview", "guest"}, 14,
                "New level is not valid - RUN MAKEWILD FIRST.", level_tones, 40},
        EndCase{"NoLevelsNewEmpty", {}, {"preview", "  "}, 14,
                "No level specified -- nothing done.", {}, 20},
        // A line the console could not take whole: what was taken of it is not looked for.
        EndCase{"NewCutShortIsNotValid", levels, {"preview", "sysop"}, 14,
                "New level is not valid - RUN MAKEWILD FIRST.", level_tones, 40,
                {LineFault::none, LineFault::too_long}},
        EndCase{"NewWithACharacterNotTakenIsNotValid", levels, {"preview", "sysop"}, 14,
                "New level is not valid - RUN MAKEWILD FIRST.", level_tones, 40,
                {LineFault::none, LineFault::unreadable}},
        EndCase{"NewCutToNothingIsNotValid", levels, {"preview", ""}, 14,
                "New level is not valid - RUN MAKEWILD FIRST.", level_tones, 40,
                {LineFault::none, LineFault::unreadable}}),
    [](const auto& info) { return std::string(info.param.name); });

// Refused answers: the refusal on its row with the tones, a 2-second wait, the prompt again.
struct RefusalCase {
    const char* name;
    Names typed;  // the last answer ends the run with "No level specified"
    int row;
    const char* refusal;
    std::vector<LineFault> faults = {};  // of the lines typed, in order
    std::vector<std::size_t> untaken = {};  // where the first line held what was not taken
};

class DialogueRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DialogueRefusal, ShownWithTonesThenAskedAgain) {
    const RefusalCase& c = GetParam();
    DriverRun run;
    fakes::BbsSpec spec = standard_bbs();
    spec.seclevel = level_list(levels);
    run.add_bbs(spec);
    run.type(c.typed);
    run.console.faults.assign(c.faults.begin(), c.faults.end());
    run.console.untaken.push_back(c.untaken);
    std::vector<std::string> row_at_tone;
    run.tones.on_play = [&](int) { row_at_tone.push_back(run.text_on(c.row)); };

    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.tones.tones, level_tones);
    EXPECT_EQ(row_at_tone, (Names{c.refusal, c.refusal}));
    EXPECT_EQ(run.console.key_checks, 40);  // the refusal's wait and the exit's
    EXPECT_TRUE(run.console.lines.empty()) << "asked again after the refusal";
    EXPECT_EQ(run.text_on(c.row), "No level specified -- nothing done.");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueRefusal,
    ::testing::Values(
        RefusalCase{"OldTooLong", {"abcdefghijk", ""}, 12,
                    "ABCDEFGHIJK << TOO LONG - Maximum is 10 characters."},
        RefusalCase{"OldTooLongWithSpace", {"abcde fghij", ""}, 12,
                    "ABCDE FGHIJ << TOO LONG - Maximum is 10 characters."},
        RefusalCase{"OldWithSpace", {"  a b  ", ""}, 12, "A B << CANNOT CONTAIN SPACES -- try again."},
        RefusalCase{"NewWithSpace", {"preview", "new level", ""}, 14,
                    "NEW LEVEL << CANNOT CONTAIN SPACES -- try again."},
        // A piped line longer than the console takes is too long, whatever was taken of
        // it: never the shorter name its start may be, nor an empty answer.
        RefusalCase{"OldCutShortIsTooLong", {"donor   ", ""}, 12,
                    "DONOR << TOO LONG - Maximum is 10 characters.", {LineFault::too_long}},
        RefusalCase{"OldCutToSpacesIsTooLong", {"      ", ""}, 12,
                    "<< TOO LONG - Maximum is 10 characters.", {LineFault::too_long}},
        // A character the console could not take: never the name without it, and a '?'
        // shows where each was.
        RefusalCase{"OldWithACharacterNotTaken", {"dnor", ""}, 12,
                    "D?NOR << A CHARACTER COULD NOT BE TAKEN -- try again.",
                    {LineFault::unreadable}, {1}},
        RefusalCase{"OldWithCharactersNotTakenAmongSpaces", {"  dnor ", ""}, 12,
                    "D?N?OR << A CHARACTER COULD NOT BE TAKEN -- try again.",
                    {LineFault::unreadable}, {3, 4}},
        RefusalCase{"OldOfCharactersNotTaken", {"", ""}, 12,
                    "?? << A CHARACTER COULD NOT BE TAKEN -- try again.", {LineFault::unreadable},
                    {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dialogue, PromptsInBrightWhiteAndTheOldAnswerStaysWhileTheNewIsAsked) {
    DriverRun run;
    run.type({"  preview ", "new level", "sysop"});
    fakes::BbsSpec spec = standard_bbs();
    spec.seclevel = level_list(levels);
    run.add_bbs(spec);
    std::vector<std::string> row10_at_read;
    run.console.on_read_line = [&] { row10_at_read.push_back(run.row(10, 20, 60)); };
    run.run();

    const std::string old_prompt = "Old security level to change: ";
    const std::string row10 = old_prompt + "  preview " + std::string(1, ' ');
    ASSERT_EQ(row10_at_read.size(), 3u);
    EXPECT_EQ(row10_at_read[0], old_prompt + std::string(11, ' '));
    EXPECT_EQ(row10_at_read[1], row10);
    EXPECT_EQ(row10_at_read[2], row10);  // kept through the new name's refusal
    const Cell& prompt = run.console.screen.cell(10, 20);
    EXPECT_EQ(prompt.foreground, 14);
    EXPECT_EQ(prompt.background, 1);

    EXPECT_EQ(run.state.old_level, "PREVIEW");
    EXPECT_EQ(run.state.new_level, "SYSOP");
    EXPECT_EQ(run.state.new_level_field, std::string("\x05SYSOP     "));
    EXPECT_EQ(run.state.new_level_field.size(), 11u);
}

TEST(Dialogue, NewPromptBeginsWithASpaceAtColumnTwenty) {
    DriverRun run;
    run.add_bbs(standard_bbs());
    run.type({"preview"});
    std::string row12;
    run.console.on_read_line = [&] { row12 = run.row(12, 20, 49); };
    run.run();
    EXPECT_EQ(row12, " New name for security level: ");
}

}  // namespace
}  // namespace relevel::testing
