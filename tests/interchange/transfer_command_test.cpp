#include <gtest/gtest.h>

#include <cerrno>

#include "datafile/datafile_fixture.h"
#include "interchange/transfer.h"
#include "platform/files.h"
#include "record_view/record_screen.h"
#include "support/file_faults.h"

namespace vora {
namespace {

using testing::FieldSpec;
using testing::ReadBytes;
using testing::ScreenFileText;
using testing::WriteBytes;

std::string Pad(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The open datafile T: NAME: (10), ZIP: (5), PHONE: (8).
const std::vector<FieldSpec> kSource = {
    {"NAME:", 10, 3, 5, "name"}, {"ZIP:", 5, 4, 5, "zip"}, {"PHONE:", 8, 5, 5, "phone"}};
// The target CUST: NAME: (10), CITY: (12), ZIP: (5).
const std::vector<FieldSpec> kCust = {{"NAME:", 10, 3, 5, ""}, {"CITY:", 12, 4, 5, ""}, {"ZIP:", 5, 5, 5, ""}};
// The record SMITH / 12345 / 555-1234 arrives in CUST as:
const std::string kSmithInCust = Pad("SMITH", 10) + Pad("", 12) + Pad("12345", 5);

struct TransferTest : testing::DatafileTest {
    using Command = Next (*)(Program&);

    // Opens T with `records` and puts SMITH / 12345 / 555-1234 on screen as
    // the new record, unsaved.
    void OpenSource(const std::string& records, const std::string& script,
                    const std::vector<FieldSpec>& fields = kSource) {
        Open(records, script, fields);
        RecordState& r = p->records;
        r.CurrentRecord = r.NextRecordNumber;
        const char* values[] = {"SMITH", "12345", "555-1234", "", "", ""};
        for (int i = 1; i <= p->fields.FieldCount; ++i)
            p->fields.At(i).Value = Pad(values[std::min(i - 1, 5)], static_cast<size_t>(p->fields.At(i).Width));
        r.RecordClean = false;
        DrawRecordScreen(*p);
    }
    // Runs the command; the script must hold every key it asks for.
    Next Run(Command command) {
        try {
            return command(*p);
        } catch (const platform::ScriptEnded&) {
            ADD_FAILURE() << "the command asked for more keys";
            return Next::OpeningMenu;
        }
    }
    std::string Screen(int row) const { return TextAt(*p, row, 1, 80); }
};

TEST_F(TransferTest, ShiftF7AndF7WithoutTransferFileMatchFieldsByName) {
    struct Case {
        const char* what;
        Command command;
    } cases[] = {{"Shift-F7", TransferSelectCommand}, {"F7 without NAME.XFR", TransferCommand}};
    for (const auto& c : cases) {
        WriteBytes("CUST.SCR", ScreenFileText(kCust));
        std::filesystem::remove("CUST.QBX");
        OpenSource("", "{Enter}");  // the picker lists CUST first
        auto values = [&] {
            std::vector<std::string> v;
            for (const FieldDef& f : p->fields.Fields()) v.push_back(f.Value);
            return v;
        };
        const std::vector<std::string> before = values();
        const std::string row3 = Screen(3), row4 = Screen(4);

        EXPECT_EQ(Run(c.command), Next::Stay) << c.what;
        EXPECT_EQ(ReadBytes("CUST.QBX"), kSmithInCust) << c.what;  // CITY blank, PHONE not carried
        EXPECT_TRUE(console->Finished()) << c.what;
        EXPECT_EQ(console->bells(), 0) << c.what;
        // The record on screen is as it was, still unsaved, and T has no record yet.
        EXPECT_EQ(values(), before) << c.what;
        EXPECT_FALSE(p->records.RecordClean) << c.what;
        EXPECT_EQ(p->records.NextRecordNumber, 1) << c.what;
        EXPECT_EQ(Screen(3).substr(0, 20), row3.substr(0, 20)) << c.what;
        EXPECT_EQ(Screen(4).substr(0, 20), row4.substr(0, 20)) << c.what;
        EXPECT_EQ(p->entry.CurrentField, 1) << c.what;
        EXPECT_EQ(std::filesystem::current_path(), dir) << c.what;
        EXPECT_EQ(p->transfer.TransferDir, dir.string() + "/") << c.what;
    }
}

// A target typed at the picker (F10) is found with or without an extension
// of its files.
TEST_F(TransferTest, ShiftF7TakesATypedTarget) {
    for (const char* keys : {"{F10}cust{Enter}", "{F10}cust.scr{Enter}", "{F10}CUST.QBX{Enter}"}) {
        SCOPED_TRACE(keys);
        WriteBytes("CUST.SCR", ScreenFileText(kCust));
        WriteBytes("CUST.QBX", "");
        OpenSource("", keys);
        EXPECT_EQ(Run(TransferSelectCommand), Next::Stay);
        EXPECT_EQ(ReadBytes("CUST.QBX"), kSmithInCust);
        EXPECT_TRUE(console->Finished());
        EXPECT_EQ(console->bells(), 0);
        EXPECT_FALSE(std::filesystem::exists("CUST.SCR.QBX"));
    }
}

TEST_F(TransferTest, TransferFilePairsDecideWhatGoesWhere) {
    struct Case {
        const char* what;
        std::string xfr;
        std::vector<FieldSpec> target;
        std::string record;
    } cases[] = {
        {"pairs", "CUST\r\nPHONE:,CITY:\r\nNAME:,NAME:\r\n", kCust,
         Pad("SMITH", 10) + Pad("555-1234", 12) + Pad("", 5)},
        {"no pairs: by name", "CUST\r\n", kCust, kSmithInCust},
        {"names match nothing: a blank record", "CUST\nFAX:,NAME:\nNAME:,NOTE:\n", kCust, Pad("", 27)},
        {"target marks and case ignored", "\"CUST\"\n\"name:\",\"Name:\"\nzip:,zip:\n",
         {{"@NAME:", 10, 3, 5, ""}, {"#CITY:", 12, 4, 5, ""}, {"@#ZIP:", 5, 5, 5, ""}}, kSmithInCust},
        {"one source into two targets, cut and padded", "CUST\nNAME:,SHORT:\nNAME:,LONG:\n",
         {{"SHORT:", 3, 3, 5, ""}, {"LONG:", 14, 4, 5, ""}}, "SMI" + Pad("SMITH", 14)},
        {"last source in field order wins", "CUST\nZIP:,NAME:\nNAME:,NAME:\nPHONE:,NAME:\n", kCust,
         Pad("555-1234", 10) + Pad("", 17)},
        {"last of two same-named targets wins", "CUST\nZIP:,A:\n",
         {{"A:", 4, 3, 5, ""}, {"a:", 6, 4, 5, ""}}, Pad("", 4) + Pad("12345", 6)},
        {"extension of the target dropped", "cust.scr\n", kCust, kSmithInCust},
    };
    for (const auto& c : cases) {
        WriteBytes("T.XFR", c.xfr);
        WriteBytes("CUST.SCR", ScreenFileText(c.target));
        std::filesystem::remove("CUST.QBX");
        OpenSource("", "");  // no key: no picker
        Run(TransferCommand);
        EXPECT_EQ(ReadBytes("CUST.QBX"), c.record) << c.what;
        EXPECT_EQ(console->bells(), 0) << c.what;
    }
}

TEST_F(TransferTest, WidthsAreCutAndPadded) {
    // A 30-wide source field into fields of 20 and 40.
    const std::string value = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    WriteBytes("W.SCR", ScreenFileText({{"SHORT:", 20, 3, 5, ""}, {"LONG:", 40, 4, 5, ""}}));
    WriteBytes("T.XFR", "W\nWIDE:,SHORT:\nWIDE:,LONG:\n");
    OpenSource("", "", {{"WIDE:", 30, 3, 5, ""}, {"OTHER:", 2, 4, 5, ""}});
    p->fields.At(1).Value = value;
    Run(TransferCommand);
    EXPECT_EQ(ReadBytes("W.QBX"), value.substr(0, 20) + value + std::string(10, ' '));
}

TEST_F(TransferTest, HandWrittenTransferFileWithSubdirectoryAndUtf8) {
    std::filesystem::create_directory("sub");
    // A field named STRAßE: in code page 437; the TransferFile says it in UTF-8.
    WriteBytes("sub/ADDR.SCR", ScreenFileText({{"STRA\xE1" "E:", 10, 3, 5, ""}, {"ZIP:", 5, 4, 5, ""}}));
    WriteBytes("T.XFR", "SUB\\ADDR\nname:,stra\xC3\x9F" "e:\nzip:,zip:");  // LF only, no last line end
    OpenSource("", "");
    Run(TransferCommand);
    EXPECT_EQ(ReadBytes("sub/ADDR.QBX"), Pad("SMITH", 10) + "12345");
    EXPECT_EQ(console->bells(), 0);
    EXPECT_EQ(Screen(23), Pad("name", 80));  // nothing to tell
}

TEST_F(TransferTest, IgnoredPairsAndUnknownCharactersAreToldOnThePromptRow) {
    WriteBytes("CUST.SCR", ScreenFileText(kCust));
    // Four pairs for three fields: the fourth, which would fill CITY, is not read.
    WriteBytes("T.XFR", "CUST\nNAME:,NAME:\nFAX:,NAME:\nFAX:,NAME:\nPHONE:,CITY:\n");
    OpenSource("", "");
    Run(TransferCommand);
    EXPECT_EQ(ReadBytes("CUST.QBX"), Pad("SMITH", 27));
    EXPECT_EQ(Screen(23), Pad("T.XFR: only the first 3 pairs used, one per field", 80));
    EXPECT_TRUE(console->Finished());  // the note waits for no key

    WriteBytes("T.XFR", "CUST\nNAME:,NAME:\n\xE2\x82\xAC,\xE2\x82\xAC\n");
    OpenSource("", "");
    Run(TransferCommand);
    EXPECT_EQ(Screen(23), Pad("T.XFR: 2 characters not in code page 437 read as \"?\"", 80));
}

TEST_F(TransferTest, FileErrorsBeepAndOfferThePicker) {
    struct Case {
        const char* what;
        std::string screenFile;  // ZZ.SCR; empty: none
        std::string records;     // ZZ.QBX as it stands
    } cases[] = {
        {"missing datafile", "", ""},
        {"broken ScreenFile", "3500,\"X\",1,1,2\r\n\"A:\",5,3,5,\"\"\r\n", "AAAAA"},
        {"field count 0", "0\r\n", ""},
        {"record length 0", ScreenFileText({{"A:", 0, 3, 5, ""}, {"B:", 0, 4, 5, ""}}), ""},
        {"RecordFile full", ScreenFileText({{"A:", 1, 3, 5, ""}}), std::string(MaxRecords, 'X')},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("ZZ.SCR");
        std::filesystem::remove("ZZ.QBX");
        if (!c.screenFile.empty()) WriteBytes("ZZ.SCR", c.screenFile);
        if (!c.records.empty()) WriteBytes("ZZ.QBX", c.records);
        WriteBytes("T.XFR", "ZZ\n");
        WriteBytes("CUST.SCR", ScreenFileText(kCust));
        std::filesystem::remove("CUST.QBX");
        OpenSource("", "{Enter}");  // the picker after the beep: CUST
        Run(TransferCommand);
        EXPECT_EQ(console->bells(), 1) << c.what;
        EXPECT_TRUE(console->Finished()) << c.what;
        EXPECT_EQ(ReadBytes("CUST.QBX"), kSmithInCust) << c.what;
        // The broken target is left as it was.
        EXPECT_EQ(std::filesystem::exists("ZZ.QBX"), !c.records.empty()) << c.what;
        if (!c.records.empty()) {
            EXPECT_EQ(ReadBytes("ZZ.QBX"), c.records) << c.what;
        }
    }
}

TEST_F(TransferTest, FailedWriteLeavesTheTargetAsItWasAndAsksAgain) {
    WriteBytes("CUST.SCR", ScreenFileText(kCust));
    WriteBytes("CUST.QBX", kSmithInCust);
    // A failed write, then Esc at the picker ends the transfer.
    OpenSource("", "{Enter}{Esc}");
    platform::InjectFault(platform::FileOp::Write, 1, ENOSPC, false);
    Run(TransferSelectCommand);
    EXPECT_EQ(console->bells(), 1);
    EXPECT_TRUE(console->Finished());
    EXPECT_EQ(ReadBytes("CUST.QBX"), kSmithInCust);
    EXPECT_EQ(p->fields.At(1).Value, Pad("SMITH", 10));
}

TEST_F(TransferTest, EscAtThePickerTransfersNothing) {
    WriteBytes("CUST.SCR", ScreenFileText(kCust));
    OpenSource("", "{Esc}");
    EXPECT_EQ(Run(TransferSelectCommand), Next::Stay);
    EXPECT_FALSE(std::filesystem::exists("CUST.QBX"));
    EXPECT_EQ(console->bells(), 0);
    EXPECT_TRUE(p->transfer.TransferDir.empty());
}

TEST_F(TransferTest, RecordGoesIntoTheFirstEmptyPlaceOfTheTarget) {
    const std::string r1 = Pad("ONE", 27), r2 = Pad("TWO", 27);
    const std::string blank(27, ' '), nul(27, '\0');
    std::string mixed = blank;
    mixed[3] = '\0';
    struct Case {
        const char* what;
        std::string before;
        int number;
        std::string after;
    } cases[] = {
        {"empty", "", 1, kSmithInCust},
        {"appended", r1 + r2, 3, r1 + r2 + kSmithInCust},
        {"first of three trailing blank records", r1 + r2 + blank + mixed + nul, 3, r1 + r2 + kSmithInCust},
        {"a blank record inside stays", r1 + blank + r2 + blank, 4, r1 + blank + r2 + kSmithInCust},
        {"partial last record", r1 + r2 + "\x1A" "PART", 3, r1 + r2 + kSmithInCust},
        {"shorter than one record", "PART", 1, kSmithInCust},
        {"all blank", blank + blank, 1, kSmithInCust},
    };
    for (const auto& c : cases) {
        WriteBytes("CUST.QBX", c.before);
        EXPECT_EQ(AppendTransferRecord("CUST", kSmithInCust), c.number) << c.what;
        EXPECT_EQ(ReadBytes("CUST.QBX"), c.after) << c.what;
    }
    std::filesystem::remove("CUST.QBX");
    EXPECT_EQ(AppendTransferRecord("CUST", kSmithInCust), 1);  // created when missing
    EXPECT_EQ(ReadBytes("CUST.QBX"), kSmithInCust);
}

TEST_F(TransferTest, PartialLastRecordOfTheTargetIsCutNotShifted) {
    WriteBytes("CUST.SCR", ScreenFileText(kCust));
    const std::string r1 = Pad("ONE", 27);
    WriteBytes("CUST.QBX", r1 + "\x1A");
    OpenSource("", "{Enter}");
    Run(TransferSelectCommand);
    EXPECT_EQ(ReadBytes("CUST.QBX"), r1 + kSmithInCust);
}

TEST_F(TransferTest, TransferIntoTheOpenDatafileShowsUpAtOnce) {
    const std::string r1 = Pad("ANN", 23), r2 = Pad("BOB", 23);
    const std::string smith = Pad("SMITH", 10) + Pad("12345", 5) + Pad("555-1234", 8);

    // From the new record: the copy is record 3, and the screen still shows
    // the unsaved new record, now numbered 4.
    OpenSource(r1 + r2, "{Enter}");  // the picker lists T alone
    Run(TransferSelectCommand);
    EXPECT_EQ(File(), r1 + r2 + smith);
    EXPECT_EQ(p->records.NextRecordNumber, 4);
    EXPECT_EQ(p->records.CurrentRecord, 4);
    EXPECT_EQ(TextAt(*p, 25, 73, 3), " 4 ");
    EXPECT_FALSE(p->records.RecordClean);
    EXPECT_EQ(p->fields.At(1).Value, Pad("SMITH", 10));
    EXPECT_EQ(GetRecord(*p, 3), smith);
    // Saving it afterwards adds a record instead of overwriting the copy.
    ASSERT_TRUE(SaveRecord(*p));
    EXPECT_EQ(File(), r1 + r2 + smith + smith);

    // From a stored record with unsaved edits: it stays the record on screen.
    OpenSource(r1 + r2, "{Enter}");
    p->records.CurrentRecord = 1;
    p->records.StoredRecord = r1;
    Run(TransferSelectCommand);
    EXPECT_EQ(File(), r1 + r2 + smith);
    EXPECT_EQ(p->records.CurrentRecord, 1);
    EXPECT_EQ(p->records.NextRecordNumber, 4);
    EXPECT_FALSE(p->records.RecordClean);
    EXPECT_EQ(p->fields.At(1).Value, Pad("SMITH", 10));
}

TEST_F(TransferTest, PickedDirectoryIsRememberedForTheNextPick) {
    std::filesystem::create_directory("SUB");
    WriteBytes("SUB/CUST.SCR", ScreenFileText(kCust));
    // Here the picker lists T, then ../ and SUB/: into SUB, then CUST.
    OpenSource("", "{Down}{Down}{Enter}{Enter}");
    Run(TransferSelectCommand);
    EXPECT_EQ(ReadBytes("SUB/CUST.QBX"), kSmithInCust);
    EXPECT_EQ(std::filesystem::current_path(), dir);

    // The next picker starts in SUB, where CUST comes first.
    std::vector<platform::ScriptStep> steps;
    platform::ScriptError err;
    ASSERT_TRUE(platform::ParseKeyScript("{Enter}", steps, err));
    console->AddSteps(steps);
    Run(TransferSelectCommand);
    EXPECT_EQ(ReadBytes("SUB/CUST.QBX"), kSmithInCust + kSmithInCust);
    EXPECT_EQ(std::filesystem::current_path(), dir);
    EXPECT_EQ(console->bells(), 0);
}

}  // namespace
}  // namespace vora
