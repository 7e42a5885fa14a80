#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>

#include "app/startup.h"
#include "calc/number_text.h"
#include "datafile/datafile_fixture.h"
#include "dates/dates.h"
#include "entry/data_entry.h"
#include "program/control.h"
#include "record_view/field_editor.h"
#include "support/at_wait.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::FieldSpec;
using testing::Records;

std::string Rec(std::string text) {
    text.resize(10, ' ');
    return text;
}

struct DataEntryTest : testing::DatafileTest {
    bool Closed = false;  // the screen went back to the opening menu

    // Opens T with `records` and runs the data entry screen until the keys run out.
    void Run(const std::string& records, const std::string& script,
             const std::vector<FieldSpec>& fields = testing::TwoFields,
             const std::vector<std::string>& macros = {}) {
        Closed = false;
        Make(fields, &records, script, macros);
        try {
            Closed = RunDatafiles(*P) == Next::OpeningMenu;
        } catch (const platform::ScriptEnded&) {
        }
    }
    std::string Row(int row) const { return TextAt(*P, row, 1, 80); }
    int CursorRow() const { return P->Screen.Frame.CursorRow; }
    int CursorCol() const { return P->Screen.Frame.CursorCol; }
    bool Highlighted(int row, int col) const { return CellAt(*P, row, col).Attr == P->Settings.HighlightAttr; }
};

TEST_F(DataEntryTest, EmptyDatafileShowsTheNewRecordNumberedOne) {
    Run("", "");
    EXPECT_EQ(TextAt(*P, 25, 1, 28), " F10 - Menu  ESC - Exit file");
    EXPECT_EQ(TextAt(*P, 25, 61, 1), "T");
    EXPECT_EQ(TextAt(*P, 25, 73, 8), " 1      ");
    EXPECT_EQ(TextAt(*P, 3, 5, 11), "NAME:      ");
    EXPECT_TRUE(Highlighted(3, 5));   // the current field's label
    EXPECT_FALSE(Highlighted(4, 5));
    EXPECT_EQ(TextAt(*P, 23, 1, 12), "Name please ");
    EXPECT_TRUE(Highlighted(23, 1));
    EXPECT_EQ(TextAt(*P, 24, 1, 19), "List/Text/Numeric  ");
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorCol(), 10);
    EXPECT_FALSE(Closed);
}

// Three fields on row 3 and 5, the middle one of width 0.
const std::vector<FieldSpec> WithHidden = {
    {"A:", 4, 3, 1, "first"}, {"B:", 0, 3, 20, "hidden"}, {"C:", 4, 5, 1, "last"}};

TEST_F(DataEntryTest, EnterTabAndArrowsMoveBetweenFieldsWithWrapAround) {
    struct Case {
        const char* Keys;
        int Row, Col;  // the cursor afterwards
        const char* Prompt;
    } cases[] = {
        {"{Enter}", 5, 3, "last"},              // the width-0 field is passed over
        {"{Enter}{Enter}", 3, 3, "first"},      // after the last comes the first
        {"{Tab}", 5, 3, "last"},                // before the first comes the last
        {"{Tab}{Tab}", 3, 3, "first"},
        {"{Right}{Right}{Right}", 3, 6, "first"},
        {"{Right}{Right}{Right}{Right}", 5, 3, "last"},  // past the end: the next field
        {"{Left}", 5, 6, "last"},               // before the start: the previous field's last character
        {"{Enter}{Home}", 3, 3, "first"},
    };
    for (const auto& c : cases) {
        Run("", c.Keys, WithHidden);
        EXPECT_EQ(CursorRow(), c.Row) << c.Keys;
        EXPECT_EQ(CursorCol(), c.Col) << c.Keys;
        EXPECT_EQ(TextAt(*P, 23, 1, 6).substr(0, std::string(c.Prompt).size()), c.Prompt) << c.Keys;
    }
}

TEST_F(DataEntryTest, StatusLineOfAShorterFieldLeavesNoTailOfTheLast) {
    const std::vector<FieldSpec> fields = {{"@#AMOUNT:", 6, 3, 5, ""}, {"NAME:", 6, 4, 5, ""}};
    Run("", "", fields);
    EXPECT_EQ(TextAt(*P, 24, 1, 26), "List/Total/Text/Numeric   ");
    Run("", "{Enter}", fields);
    EXPECT_EQ(TextAt(*P, 24, 1, 26), "    /Text/Numeric         ");
}

TEST_F(DataEntryTest, UpAndDownMoveAcrossRows) {
    // Row 3: A, B; row 5: C; row 7: D, E.
    const std::vector<FieldSpec> grid = {{"A:", 2, 3, 1, "A"},  {"B:", 2, 3, 30, "B"}, {"C:", 2, 5, 1, "C"},
                                         {"D:", 2, 7, 1, "D"}, {"E:", 2, 7, 30, "E"}};
    struct Case {
        const char* Keys;
        const char* Prompt;
    } cases[] = {
        {"{Down}", "C"},                  // from A
        {"{Enter}{Down}", "C"},           // from B
        {"{Down}{Down}", "D"},
        {"{Down}{Down}{Down}", "A"},      // below the bottom row: field 1
        {"{Up}", "D"},                    // above the top row: the first field of the bottom row
        {"{Down}{Down}{Enter}{Up}", "C"}, // from E
        {"{Down}{Up}", "A"},              // the first field of the row above
    };
    for (const auto& c : cases) {
        Run("", c.Keys, grid);
        EXPECT_EQ(TextAt(*P, 23, 1, 1), c.Prompt) << c.Keys;
    }
    const std::vector<FieldSpec> oneRow = {{"A:", 2, 3, 1, "A"}, {"B:", 2, 3, 30, "B"}};
    for (const char* keys : {"{Enter}{Up}", "{Enter}{Down}"}) {
        Run("", keys, oneRow);
        EXPECT_EQ(TextAt(*P, 23, 1, 1), "B") << keys;
    }
}

TEST_F(DataEntryTest, PagingWrapsAroundTheRecords) {
    struct Case {
        const char* Keys;
        const char* Shown;
        const char* Number;
    } cases[] = {
        {"{PgDn}", "R1    ", " 1 "},
        {"{PgDn}{PgDn}{PgDn}{PgDn}", "R1    ", " 1 "},  // next from the last shows record 1
        {"{PgUp}", "R3    ", " 3 "},
        {"{PgDn}{PgUp}", "R3    ", " 3 "},          // previous from record 1 shows the last
        {"{PgDn}{F5}", "      ", " 4 "},            // a new, empty record
    };
    for (const auto& c : cases) {
        Run(Records(3), c.Keys);
        EXPECT_EQ(TextAt(*P, 3, 10, 6), c.Shown) << c.Keys;
        EXPECT_EQ(TextAt(*P, 25, 73, 3), c.Number) << c.Keys;
    }
}

TEST_F(DataEntryTest, DeletingRecordThreeOfTenShowsFormerRecordTen) {
    Run(Records(10), "{PgDn}{PgDn}{PgDn}{C-F5}y{Enter}");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "R10   ");
    EXPECT_EQ(TextAt(*P, 25, 73, 3), " 3 ");
    EXPECT_EQ(File(), Records(2) + Rec("R10") + Records(9).substr(30));
    EXPECT_EQ(P->Records.NextRecordNumber, 10);
}

TEST_F(DataEntryTest, AChangeFromOutsideIsSeenOnceTheCacheExpires) {
    Run(Records(3), "{PgDn}");
    testing::WriteBytes("T.QBX", Rec("OUTSIDE") + Records(3).substr(10));
    struct Step {
        const char* Keys;
        const char* Shown;
    } steps[] = {{"{PgDn}{PgUp}", "R1    "}, {"{Wait 29}{PgDn}{PgUp}", "R1    "}, {"{Wait 2}{PgDn}{PgUp}", "OUTSID"}};
    for (const auto& s : steps) {
        std::vector<platform::ScriptStep> more;
        platform::ScriptError err;
        ASSERT_TRUE(platform::ParseKeyScript(s.Keys, more, err));
        Console->AddSteps(more);
        try {
            DataEntryScreen(*P);
        } catch (const platform::ScriptEnded&) {
        }
        EXPECT_EQ(TextAt(*P, 3, 10, 6), s.Shown) << s.Keys;
    }
}

TEST_F(DataEntryTest, FailedSaveKeepsTheValuesAndTheDatafileOpen) {
    Make(testing::TwoFields, nullptr, "X{F1}{Enter}{Esc}{Enter}{Enter}");
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, true);
    // Still editing: leaving without saving closes it.
    testing::AtScriptEnd editing(*Console, "{Esc}n{Enter}{Enter}", [&] {
        EXPECT_EQ(File(), "");
        EXPECT_EQ(P->Fields.At(1).Value, "X     ");  // neither F1 nor the save on Esc lost the typing
        EXPECT_FALSE(P->Records.RecordClean);
        EXPECT_TRUE(P->Records.File.IsOpen());
    });
    EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
}

TEST_F(DataEntryTest, OpenNewDatafileFromThePicker) {
    testing::WriteBytes("U.SCR", testing::ScreenFileText({{"OTHER:", 5, 6, 2, "other"}}));
    testing::WriteBytes("U.QBX", "HELLO");
    Run(Records(1), "{S-F10}{Down}{Enter}");
    EXPECT_EQ(TextAt(*P, 25, 61, 2), "U ");
    EXPECT_EQ(TextAt(*P, 6, 8, 5), "     ");  // the new record of U
    EXPECT_EQ(TextAt(*P, 25, 73, 3), " 2 ");
    EXPECT_EQ(TextAt(*P, 3, 5, 5), "     ");  // T's screen is gone

    // Esc to the save question keeps T open with its edits.
    Run(Records(1), "{PgDn}X{S-F10}{Down}{Enter}{Esc}");
    EXPECT_EQ(TextAt(*P, 25, 61, 2), "T ");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "X1    ");
    EXPECT_EQ(std::filesystem::current_path(), Dir);
}

TEST_F(DataEntryTest, OpeningDatafilesInARowNeverNestsTheLoop) {
    testing::WriteBytes("U.SCR", testing::ScreenFileText({{"OTHER:", 5, 6, 2, "other"}}));
    testing::WriteBytes("U.QBX", "HELLO");
    std::string script;
    for (int i = 0; i < 50; ++i) script += "{S-F10}{Down}{Enter}";
    // The frame of the innermost routine waiting for a key: the same depth
    // after every opening when each data entry loop returns before the next.
    std::vector<uintptr_t> frames;
    std::vector<std::string> shown;  // the datafile's name on the bottom line at each wait
    Make(testing::TwoFields, nullptr, script + "{Esc}{Enter}");  // then closed
    Console->OnWait([&](const platform::Frame& f) {
        frames.push_back(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
        shown.push_back({static_cast<char>(f.at(25, 61).Ch), static_cast<char>(f.at(25, 62).Ch)});
    });
    EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
    ASSERT_EQ(shown.size(), 152u);
    EXPECT_EQ(shown[150], "U ");  // waiting for the Esc after the last opening
    ASSERT_GE(frames.size(), 100u);
    const auto [low, high] = std::minmax_element(frames.begin(), frames.end());
    EXPECT_LT(*high - *low, 4096u) << "the stack grew with every datafile opened";
}

TEST_F(DataEntryTest, DatafileWithoutRecordBytesIsRefused) {
    Run("", "{Enter}", {{"A:", 0, 3, 1, ""}, {"B:", 0, 4, 1, ""}});
    EXPECT_TRUE(Closed);
    EXPECT_TRUE(Console->Finished());  // the message was shown and answered
    EXPECT_FALSE(P->Records.File.IsOpen());
}

TEST_F(DataEntryTest, ModeTextOfCalculatedAndDateFields) {
    testing::WriteBytes("T.CAL", "NAME:\r\nCITY: + 1\r\nEOB\r\nCITY:\r\nDATE\r\nEOB\r\n");
    struct Case {
        const char* Keys;
        const char* Status;
    } cases[] = {
        {"", "List/Calculate on "},
        {"X", "List/Calculate on "},       // typing changes the mode at the next redraw
        {"X{Home}", "List/Calculate off"},
        {"X{S-F2}{Home}", "List/Calculate on "},  // with Autocalc on
        {"{Enter}", "List/   MM/DD/YYYY"},  // a date field shows the date form
    };
    for (const auto& c : cases) {
        Run("", c.Keys);
        EXPECT_EQ(TextAt(*P, 24, 1, 18), c.Status) << c.Keys;
    }
}

// NAME: (6) and WHEN: (10), a date field: records of 16 bytes.
const std::vector<FieldSpec> DatedFields = {{"NAME:", 6, 3, 5, "Name"}, {"WHEN:", 10, 4, 5, "Date"}};

std::string Dated(std::string name, const std::string& when) {
    name.resize(6, ' ');
    std::string w = when;
    w.resize(10, ' ');
    return name + w;
}

struct DateFieldTest : DataEntryTest {
    // Leaving an unchanged record, and a changed one without saving it.
    inline static const std::string Unchanged = "{Esc}{Enter}";
    inline static const std::string Changed = "{Esc}n{Enter}{Enter}";
    // Runs `checks` on the data entry screen once it has read `script`, then
    // leaves it with `closing`, the keys a user would press from there.
    void RunDated(const std::string& records, const std::string& script, const std::function<void()>& checks,
                  const std::string& closing = Unchanged, const std::string& form = "MM/DD/YYYY",
                  const char* now = nullptr) {
        Make(DatedFields, &records, script);
        if (now) P->Clock = platform::Clock(true, now);
        testing::WriteBytes("T.CAL", "WHEN:\r\nDATE\r\nEOB\r\n");
        P->Settings.DateForm = form;
        testing::AtScriptEnd entry(*Console, closing, checks);
        EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
    }
    std::string When() const { return TextAt(*P, 4, 10, 10); }
    bool AskedToSave() const { return Row(11).find("Save this record") != std::string::npos; }
};

TEST_F(DateFieldTest, AStoredDateThatDoesNotFitTheFormatIsShownAndKeptAsStored) {
    const std::string file = Dated("R1", "03/14/2025") + Dated("R2", "");
    struct Case {
        const char* Keys;
        bool Misfit;          // the status line says the value does not fit
        const char* Closing;  // the keys that leave the screen from there
    } cases[] = {
        {"{PgDn}{Enter}", true, "{Esc}{Enter}"},
        {"{PgDn}{Enter}{Enter}", false, "{Esc}{Enter}"},         // left again: unchanged
        {"{PgDn}{Enter}{A-F2}", true, "{Esc}n{Enter}{Enter}"},  // calculating leaves it too
        {"{PgDn}{Enter}{Right}{Left}{Enter}", false, "{Esc}{Enter}"},
    };
    for (const auto& c : cases) {
        RunDated(file, c.Keys, [&] {
            EXPECT_EQ(When(), "03/14/2025") << c.Keys;
            EXPECT_EQ(P->Fields.At(2).Value, "03/14/2025") << c.Keys;
            EXPECT_EQ(Row(24).find("Not in the date format: left as it is") != std::string::npos, c.Misfit)
                << c.Keys << "\n" << Row(24);
        }, c.Closing, "DD/MM/YYYY");
    }
    // Nothing was changed, so nothing is asked, and the file stays as it was.
    RunDated(file, "{PgDn}{Enter}{Enter}{PgDn}", [&] {
        EXPECT_FALSE(AskedToSave());
        EXPECT_EQ(TextAt(*P, 3, 10, 6), "R2    ");
        EXPECT_EQ(File(), file);
    }, Unchanged, "DD/MM/YYYY");
    // The same after the format is changed from the menu, as a user would.
    RunDated(file, "{F10}m{End}{Enter}dd/mm/yyyy{Enter}{Esc}{Esc}{PgDn}{Enter}{Enter}{PgDn}", [&] {
        EXPECT_EQ(P->Settings.DateForm, "DD/MM/YYYY");
        EXPECT_FALSE(AskedToSave());
        EXPECT_EQ(File(), file);
    });
    // A date that fits the format shows no remark.
    RunDated(file, "{PgDn}{Enter}",
             [&] { EXPECT_EQ(Row(24).find("Not in the date format"), std::string::npos) << Row(24); });
}

TEST_F(DateFieldTest, ADateIsRewrittenOnlyOnceTheUserHasChangedIt) {
    const std::string file = Dated("R1", "1/5/90") + Dated("R2", "");
    // Passing over the field rewrites nothing and asks nothing.
    RunDated(file, "{PgDn}{Enter}{Enter}", [&] {
        EXPECT_EQ(When(), "1/5/90    ");
        EXPECT_TRUE(P->Records.RecordClean);
    });
    RunDated(file, "{PgDn}{Enter}{Enter}{PgDn}", [&] {
        EXPECT_FALSE(AskedToSave());
        EXPECT_EQ(File(), file);
    });
    // Typed over, it is normalised on leaving, and the record is unsaved.
    RunDated(file, "{PgDn}{Enter}{C-Y}2/3/91{Enter}", [&] {
        EXPECT_EQ(When(), "02/03/1991");
        EXPECT_FALSE(P->Records.RecordClean);
    }, Changed);
    RunDated(file, "{PgDn}{Enter}{C-Y}2/3/91{Enter}{PgDn}{Enter}",
             [&] { EXPECT_EQ(File(), Dated("R1", "02/03/1991") + Dated("R2", "")); });
    // Typed, but no date in the format: left as typed.
    RunDated(file, "{PgDn}{Enter}{C-Y}2/30/91{Enter}", [&] { EXPECT_EQ(When(), "2/30/91   "); }, Changed);
}

// A two-digit year typed today means this century up to ten years ahead.
TEST_F(DateFieldTest, ATypedTwoDigitYearTakesTheCenturyOfToday) {
    struct Case {
        const char* Typed;
        const char* Form;
        const char* Shown;
    } cases[] = {
        {"1/5/26", "MM/DD/YYYY", "01/05/2026"}, {"1/5/37", "MM/DD/YYYY", "01/05/2037"},
        {"1/5/38", "MM/DD/YYYY", "01/05/1938"}, {"1/5/2038", "MM/DD/YYYY", "01/05/2038"},
        {"5-1-26", "DD-MM-YY", "05-01-26  "},
    };
    for (const Case& c : cases) {
        RunDated(Dated("R1", "") + Dated("R2", ""), std::string("{PgDn}{Enter}") + c.Typed + "{Enter}{F1}", [&] {
            EXPECT_EQ(When(), c.Shown) << c.Typed;
            EXPECT_EQ(File().substr(6, 10), c.Shown) << c.Typed;
        }, Unchanged, c.Form, "2027-01-01T09:00:00");
    }
}

TEST_F(DataEntryTest, DeleteAnsweredNoKeepsTheEdits) {
    Run(Records(2), "{PgDn}X{C-F5}{Enter}");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "X1    ");
    EXPECT_EQ(P->Fields.At(1).Value, "X1    ");
    EXPECT_FALSE(P->Records.RecordClean);
    EXPECT_EQ(File(), Records(2));
    Run(Records(2), "{PgDn}X{C-F5}{Enter}{PgDn}");  // still unsaved: leaving asks
    EXPECT_NE(Row(11).find("Save this record ? (Y/n)"), std::string::npos) << Row(11);
}

// A record file holding the most records there can be offers no new record.
TEST_F(DataEntryTest, AFullFileNeverShowsARecordBeyondTheLast) {
    Run(Records(MaxRecords - 1), "NEW{F1}{Enter}{F5}");  // the last one stored, its message answered
    EXPECT_EQ(File().size(), static_cast<size_t>(MaxRecords) * 10);
    EXPECT_EQ(TextAt(*P, 25, 73, 8), " 32767  ");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "NEW   ");
    EXPECT_NE(Row(24).find("Maximum file size is 32,767 records."), std::string::npos) << Row(24);

    Run(Records(MaxRecords), "");  // opened full: its last record
    EXPECT_EQ(TextAt(*P, 25, 73, 8), " 32767  ");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "R32767");
    Run(Records(MaxRecords), "{F5}{PgDn}");
    EXPECT_EQ(TextAt(*P, 25, 73, 8), " 1      ");
}

TEST_F(DataEntryTest, DeleteOnTheNewRecordDoesNothing) {
    Run(Records(2), "{C-F5}");
    EXPECT_EQ(File(), Records(2));
    EXPECT_EQ(TextAt(*P, 25, 73, 3), " 3 ");
}

TEST_F(DataEntryTest, EscWithChangesAsksToSaveAndThenToClose) {
    Run(Records(1), "{PgDn}X{Esc}{Enter}n{Enter}");  // save: yes; close: no
    EXPECT_FALSE(Closed);
    EXPECT_EQ(File(), Rec("X1"));
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "X1    ");  // editing goes on
    EXPECT_TRUE(P->Records.File.IsOpen());

    Run(Records(1), "{PgDn}X{Esc}n{Enter}{Enter}");  // save: no; close: yes
    EXPECT_TRUE(Closed);
    EXPECT_EQ(File(), Records(1));

    Run(Records(1), "{Esc}");  // nothing to save: only the close question
    EXPECT_FALSE(Closed);
    EXPECT_NE(Row(11).find("Close T file ? (Y/n)"), std::string::npos);
}

TEST_F(DataEntryTest, SaveQuestionBeforeLeavingTheRecord) {
    struct Case {
        const char* Keys;
        std::string File;
        const char* Shown;
    } cases[] = {
        {"{PgDn}X{PgDn}{Enter}", Rec("X1") + Rec("R2"), "R2    "},  // "Y": saved, then moved
        {"{PgDn}X{PgDn}n{Enter}", Records(2), "R2    "},          // "N": moved without saving
        {"{PgDn}X{PgDn}{Esc}", Records(2), "X1    "},             // Esc: the command is cancelled
    };
    for (const auto& c : cases) {
        Run(Records(2), c.Keys);
        EXPECT_EQ(File(), c.File) << c.Keys;
        EXPECT_EQ(TextAt(*P, 3, 10, 6), c.Shown) << c.Keys;
    }
}

TEST_F(DataEntryTest, EscAtTheSaveQuestionGoesBackToEditing) {
    Run(Records(1), "{PgDn}X{Esc}{Esc}Z");
    EXPECT_FALSE(Closed);
    EXPECT_EQ(Row(11).find("Close T file"), std::string::npos) << Row(11);
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "XZ    ");  // typing goes on where it was
    EXPECT_FALSE(P->Records.RecordClean);
    EXPECT_EQ(File(), Records(1));
}

TEST_F(DataEntryTest, MacroOnF1TakesTheRecordAsClean) {
    Run(Records(2), "{PgDn}X{PgDn}", testing::TwoFields, {std::string(1, '\x3B') + "abc"});
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "R2    ");  // moved on without a question
    EXPECT_EQ(File(), Records(2));

    Run(Records(2), "{PgDn}X{PgDn}", testing::TwoFields, {std::string(1, '\x3C') + "abc"});  // bound to F2
    EXPECT_NE(Row(11).find("Save this record ? (Y/n)"), std::string::npos);
}

TEST_F(DataEntryTest, F1SavesANewRecordAndKeepsShowingIt) {
    Run(Records(1), "NEW{Enter}TOWN{F1}");
    EXPECT_EQ(File(), Records(1) + Rec("NEW   TOWN"));
    EXPECT_EQ(TextAt(*P, 25, 73, 3), " 2 ");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "NEW   ");
    EXPECT_EQ(CursorRow(), 3);  // back at field 1
    EXPECT_TRUE(P->Records.RecordClean);
}

TEST_F(DataEntryTest, RestoreAndCopy) {
    Run(Records(2), "{PgDn}XY{S-F1}");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "R1    ");  // edits replaced by the stored values
    EXPECT_EQ(File(), Records(2));
    EXPECT_TRUE(P->Records.RecordClean);  // what is shown is what is stored
    Run(Records(2), "{PgDn}XY{S-F1}{PgDn}");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "R2    ");  // moved on without a question
    Run(Records(2), "XY{S-F1}");  // the new record: blank again
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "      ");
    EXPECT_TRUE(P->Records.RecordClean);

    Run(Records(2), "{PgDn}X{C-F1}");
    EXPECT_EQ(File(), Records(2) + Rec("X1"));
    EXPECT_EQ(TextAt(*P, 25, 73, 3), " 3 ");
    EXPECT_EQ(TextAt(*P, 3, 10, 6), "X1    ");
}

TEST_F(DataEntryTest, FieldEditingKeys) {
    struct Case {
        const char* Keys;
        const char* Value;  // field 1 (width 6) afterwards
        int Offset;         // the cursor offset afterwards
    } cases[] = {
        {"AB", "AB    ", 2},
        {"ABC{Left}{Left}{Ins}X", "AXBC  ", 2},
        {"ABCDEF{Home}{Ins}XY", "XYABCD", 2},
        {"ABC{BS}", "AB    ", 2},
        {"{BS}", "      ", 0},
        {"ABC{Home}{Del}", "BC    ", 0},
        {"ABC{C-Y}", "      ", 0},
        {"{C-T}", "12:00:", 6},
        {"ABCDEFG", "ABCDEF", 6},
        {"\xFA" "A", "      ", 0},  // character 250 is Enter inside the loop: field 2, then "A" there
    };
    for (const auto& c : cases) {
        Run("", c.Keys);
        EXPECT_EQ(P->Fields.At(1).Value, c.Value) << c.Keys;
        if (P->Entry.CurrentField == 1) {
            EXPECT_EQ(P->Entry.CursorOffset, c.Offset) << c.Keys;
        }
        EXPECT_EQ(TextAt(*P, 3, 10, 6), P->Fields.At(1).Value) << c.Keys;
    }
    Run("", "ABCDEFG");
    EXPECT_EQ(Console->bells(), 1);  // typing past the end beeps
}

// Symbols typed as text share their codes with control keys; they go into
// the field as characters, while the control keys themselves still act.
TEST_F(DataEntryTest, SymbolsTypedAsTextAreCharacters) {
    struct Case {
        const char* Keys;
        std::string Value;  // field 1 (width 6) afterwards
    } cases[] = {
        {"x\u00b6y", "x\x14y   "},                       // ¶ has the code of Ctrl-T (the time)
        {"\u00a7", "\x15     "},                         // §, Shift-3 on a German keyboard
        {"\u263a\u2665\u2022\u25d8", "\x01\x03\x07\x08  "},  // ☺ ♥ • ◘: Ctrl-A, Ctrl-C, Ctrl-G, Backspace
        {"a\u2190b", "a\x1b" "b   "},                     // ←: Esc's code
        {"a\u266ab", "a\x0d" "b   "},                     // ♪: Enter's
        {"a\u25cbb", "a\x09" "b   "},                     // ○: Tab's
        {"\u2666\u2193\u2663", "\x04\x19\x05   "},          // ♦ ↓ ♣: Ctrl-D (the date), Ctrl-Y (clear), Ctrl-E
        {"AB{C-T}", "12:00:"},                           // Ctrl-T itself still inserts the time
        {"AB\x14", "12:00:"},                            // and so does its control byte in a script
        {"AB{C-Y}", "      "},
    };
    for (const Case& c : cases) {
        Run("", c.Keys);
        EXPECT_EQ(P->Fields.At(1).Value, c.Value) << c.Keys;
        EXPECT_EQ(TextAt(*P, 3, 10, 6), c.Value) << c.Keys;
        EXPECT_EQ(P->Entry.CurrentField, 1) << c.Keys;
        EXPECT_FALSE(Closed) << c.Keys;
        EXPECT_FALSE(P->Keys.MouseOn) << c.Keys;
        EXPECT_EQ(Console->bells(), 0) << c.Keys;
    }
}

TEST_F(DataEntryTest, TypingMakesTheRecordUnsavedAndMovingDoesNot) {
    Run(Records(1), "{PgDn}{Right}{Enter}{Ins}{Ins}");
    EXPECT_TRUE(P->Records.RecordClean);
    Run(Records(1), "{PgDn}{Del}");
    EXPECT_FALSE(P->Records.RecordClean);
}

TEST_F(DataEntryTest, CtrlNIncrementsThePreviousRecordsValue) {
    struct Case {
        std::string Records;
        const char* Keys;
        const char* Value;
    } cases[] = {
        {Rec(" 41") + Rec("-2.6"), "{C-N}", "-2    "},    // the new record: the last record's value rounded, + 1
        {Rec(" 41") + Rec("x"), "{PgDn}{PgDn}{C-N}", " 42   "},
        {Rec("R1") + Rec(" 41"), "{PgDn}{C-N}", "R1    "},  // record 1: nothing
        {Rec("R1"), "{C-N}", " 1    "},                     // no number gives 0
    };
    for (const auto& c : cases) {
        Run(c.Records, c.Keys);
        EXPECT_EQ(P->Fields.At(1).Value, c.Value) << c.Keys;
    }
}

TEST(FieldEditor, DateFormsForTheFieldWidthAndLeadingNumbers) {
    struct DateCase {
        const char* Form;
        int Width;
        const char* Text;
    } dates[] = {{"YYYY/MM/DD", 8, "91/03/14"},  // form longer than the field
                 {"YYYY/MM/DD", 10, "1991/03/14"},
                 {"DD.MM.YYYY", 12, "14.03.1991"}};
    for (const auto& c : dates) {
        int32_t day = DateToDayNumber("1991/03/14", "YYYY/MM/DD", 1991);
        EXPECT_EQ(FormatDayNumber(day, DateFormForWidth(c.Form, c.Width)), c.Text) << c.Form;
    }
    struct Case {
        const char* Text;
        double Value;
    } cases[] = {{"  12.5abc", 12.5}, {"-3", -3}, {"abc", 0}, {"", 0}, {"1E3", 1000}, {"1e", 1}, {"inf", 0},
                 {"0x10", 0}, {"+7", 7}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(static_cast<double>(ReadLeadingNumber(c.Text)), c.Value) << c.Text;
}

TEST_F(DataEntryTest, CtrlDWritesTodayInTheDateForm) {
    const std::vector<FieldSpec> dated = {{"WHEN:", 8, 3, 5, ""}, {"X:", 4, 4, 5, ""}};
    Run("", "AB{C-D}", dated);
    EXPECT_EQ(P->Fields.At(1).Value, "03/14/91");  // MM/DD/YYYY is longer than the field
    Run("", "{C-D}", {{"WHEN:", 12, 3, 5, ""}, {"X:", 4, 4, 5, ""}});
    EXPECT_EQ(P->Fields.At(1).Value, "03/14/1991  ");
}

}  // namespace
}  // namespace vora
