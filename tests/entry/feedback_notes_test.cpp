// The notes on the status line that say what a command did: shown while the
// next key is awaited, gone with that key, which then does what it always does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/startup.h"
#include "datafile/datafile_fixture.h"
#include "program/control.h"
#include "search/two_field_records.h"
#include "support/at_wait.h"
#include "ui/keys.h"
#include "ui/note_text.h"

namespace vora::testing {
namespace {

struct FeedbackNotesTest : DatafileTest {
    // Opens T on the data entry screen, runs `checks` while it waits after
    // the keys of `script`, then leaves with `closing` (by default Esc and yes
    // to closing the file).
    void Run(const std::string& script, const std::function<void()>& checks,
             const std::string& closing = "{Esc}{Enter}") {
        Make(TwoFields, &TwoFieldFile, script);
        P->Settings.SaveDir = "OUT/";
        std::filesystem::create_directories("OUT");
        AtScriptEnd waiting(*Console, closing, checks);
        EXPECT_EQ(RunDatafiles(*P), Next::OpeningMenu);
    }
    std::string Note() const {
        std::string note = TextAt(*P, 24, StatusNoteColumn, 80 - StatusNoteColumn + 1);
        note.erase(note.find_last_not_of(' ') + 1);
        return note;
    }
};

TEST_F(FeedbackNotesTest, EachCommandSaysWhatItDid) {
    WriteBytes("CUST.SCR", ScreenFileText({{"NAME:", 6, 3, 5, ""}}));
    WriteBytes("CUST.QBX", "OLD   ");
    const struct {
        const char* What;
        std::string Keys;
        std::string Note;
    } cases[] = {
        {"F1 on a stored record", "{PgDn}{PgDn}X{F1}", "Record 2 saved"},
        {"F1 on the new record", "NEW{F1}", "Record 5 saved"},
        {"Alt-F3", "{F3}smith{Enter}{A-F3}", "Search cleared"},
        {"Alt-F7, the record", "{PgDn}{A-F7}{Enter}{C-Right}ONE.CSV{Enter}", "1 record exported to OUT/ONE.CSV"},
        {"Alt-F7, the matches", "{F3}smith{Enter}{A-F7}A{Enter}{C-Right}ALL.CSV{Enter}",
         "2 records exported to OUT/ALL.CSV"},
        {"a transfer", "{PgDn}{S-F7}CUST.SCR{Enter}", "Sent to CUST as record 2"},
        {"the key after a note", "NEW{F1}{Right}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Run(c.Keys, [&] { EXPECT_EQ(Note(), c.Note); });
    }
    EXPECT_EQ(ReadBytes("OUT/ALL.CSV"), "\"SMITH\",\"BOST\"\r\n\"SMITHY\",\"ROME\"\r\n");
    EXPECT_EQ(ReadBytes("CUST.QBX"), "OLD   SMITH ");

    // The note takes no key: what comes after it is typed as always.
    const auto typed = [&] {
        EXPECT_EQ(TextAt(*P, 3, 10, 6), "Q     ");
        EXPECT_EQ(Note(), "");
    };
    Run("NEW{F1}{F5}Q", typed, "{Esc}n{Enter}{Enter}");  // not saved, closed
}

TEST_F(FeedbackNotesTest, FailuresGiveNoNoteOfSuccess) {
    // The name is asked again: given up, then the file closed.
    const auto noNote = [&] { EXPECT_EQ(Note(), ""); };
    Run("{PgDn}{A-F7}{Enter}{C-Right}NO/SUCH/DIR/X.CSV{Enter}{Enter}", noNote, "{Esc}{Esc}{Enter}");
}

TEST(NoteNaming, LongNamesKeepTheirEnd) {
    EXPECT_EQ(NoteNaming("Report saved to ", "OUT/R.TXT"), "Report saved to OUT/R.TXT");
    const std::string deep = "/home/someone/a/rather/long/path/to/the/reports/REPORT.TXT";
    const std::string note = NoteNaming("Report saved to ", deep);
    EXPECT_EQ(note.size(), 55u);
    EXPECT_EQ(note.substr(0, 19), "Report saved to ...");
    EXPECT_EQ(note.substr(note.size() - 10), "REPORT.TXT");
    EXPECT_EQ(NoteNaming("Sent to ", "CUST", " as record 7"), "Sent to CUST as record 7");
}

}  // namespace
}  // namespace vora::testing
