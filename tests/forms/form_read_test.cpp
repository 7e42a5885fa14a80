/*
 * Checks how a form file becomes text ready for filling: its bytes turned into code page 437 with
 * CR LF line ends, FORM: directives replaced by the text they name, FIELD: lines moved into a list
 * of variables, and placeholders brought to one spelling. The first tests call each step alone on
 * strings, with a map standing in for files on disk. The ReadFormTest cases then run ReadForm over
 * real files, on a headless console fed by a key script, and look at the resulting text, the
 * screen and the status note. Both levels hold the size limits, since a form can include itself.
 */
#include "forms/form_read.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "datafile/datafile_fixture.h"
#include "support/at_wait.h"
#include "support/file_faults.h"

namespace vora {
namespace {

// Byte 26 has to go before line ends are judged: in "A, 26, CR, 26, LF, B" the CR and LF become
// neighbours and count as one line end. Treating the LF as a lone one would give CR CR LF.
TEST(FormFileText, HandWrittenFilesKeepCrLf) {
    const struct {
        const char* What;
        std::string Bytes;
        std::string Text;
        // Counts characters, not bytes: the three bytes of the euro sign give one "?" and a count
        // of 1.
        int Unmapped;
    } cases[] = {
        {"CR LF kept", "A\r\nB\r\n", "A\r\nB\r\n", 0},
        {"LF alone becomes CR LF", "A\nB\n", "A\r\nB\r\n", 0},
        {"no last line end stays so", "A\nB", "A\r\nB", 0},
        {"every byte 26 removed", "A\x1A\r\x1A\nB\x1A\x1A", "A\r\nB", 0},
        {"form feeds pass", "A\r\n\x0C\r\n", "A\r\n\x0C\r\n", 0},
        {"UTF-8 read as code page 437", "Caf\xC3\xA9 \xE2\x94\x80\n", "Caf\x82 \xC4\r\n", 0},
        {"byte-order mark dropped", "\xEF\xBB\xBFHi\n", "Hi\r\n", 0},
        {"characters beyond code page 437 become ?", "5 \xE2\x82\xAC\n", "5 ?\r\n", 1},
        {"other bytes are code page 437 already", "Caf\x82\r\n", "Caf\x82\r\n", 0},
    };
    for (const auto& c : cases) {
        int unmapped = 0;
        EXPECT_EQ(FormFileText(c.Bytes, unmapped), c.Text) << c.What;
        EXPECT_EQ(unmapped, c.Unmapped) << c.What;
    }
}

TEST(FormPlaceholders, RewrittenInPlaceInAllThreeForms) {
    const struct {
        std::string Text;
        std::string Rewritten;
    } cases[] = {
        {"<Name> {Name} [Name]", "[NAME] [NAME] [NAME]"},
        {"<name}", "[NAME]"},                  // any opening, any closing
        {"a < b <City>", "a < b [CITY]"},      // a later opening starts it anew
        {"x > y <Nam", "x > y <Nam"},          // unmatched: as written
        {"[!name] [$date]", "[!NAME] [$DATE]"},
        {"<two\r\nlines>", "[TWO\r\nLINES]"},  // a run may cross a line end
    };
    for (const auto& c : cases) {
        std::string text = c.Text;
        RewritePlaceholders(text);
        EXPECT_EQ(text, c.Rewritten) << c.Text;
    }
}

// A directive counts only at the start of a line, and its whole line goes, line end included, so
// no blank line is left behind. Names and placeholders come out in capitals and outer blanks are
// dropped: " total = [price]*[qty] " gives TOTAL and [PRICE]*[QTY].
TEST(FormVariables, FieldLinesTakenOutInOrder) {
    std::string text =
        "Top\r\nFIELD: total = [price]*[qty] \r\nMiddle FIELD: not at the start\r\nFIELD:DUE=$DATE:[$DATE]+30\r\n"
        "FIELD: ODD\r\nEnd\r\nFIELD: LAST = 1";
    std::vector<FormVariable> vars;
    CollectFormVariables(text, vars);
    EXPECT_EQ(text, "Top\r\nMiddle FIELD: not at the start\r\nEnd\r\n");
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0].Name, "TOTAL");
    EXPECT_EQ(vars[0].Expression, "[PRICE]*[QTY]");
    EXPECT_EQ(vars[1].Name, "DUE");
    EXPECT_EQ(vars[1].Expression, "$DATE:[$DATE]+30");
    EXPECT_EQ(vars[2].Name, "ODD");  // no "=": a name without an expression
    EXPECT_EQ(vars[2].Expression, "");
    EXPECT_EQ(vars[3].Name, "LAST");  // at the very end, without a line end
    EXPECT_EQ(vars[3].Expression, "1");
}

// Files by name, as ResolveIncludes asks for them.
struct Files {
    // A member may share its class's name only while the class declares no constructor, so the map
    // is filled by assignment after construction.
    std::map<std::string, std::string> Files;
    // Counts every request, found or not, so that a test can bound the work done.
    int Loads = 0;
    IncludedForm operator()(const std::string& name) {
        ++Loads;
        IncludedForm f;
        if (auto it = Files.find(name); it != Files.end()) {
            f.Kind = IncludedForm::Kind::Found;
            f.Text = it->second;
        }
        // For an unknown name this is still the default IncludedForm, which the "missing" case
        // expects to end as "not found" in the text.
        return f;
    }
};

// The search must look again from before the inserted text: "FOR" followed by TAIL.FRM's
// "M:HEAD.FRM" spells a new directive, which in turn becomes "Head". A missing file is written
// into the text and does not make the call fail.
TEST(FormIncludes, ResolvedAgainAndAgain) {
    const struct {
        const char* What;
        std::string Text;
        std::string Resolved;
    } cases[] = {
        {"in place of the directive, up to the CR", "a FORM:HEAD.FRM\r\nb", "a Head\r\nb"},
        {"nested", "FORM:NEST.FRM\r\n", "<Head\r\n>\r\n"},
        {"missing", "x FORM:NONE.FRM \r\n", "x NONE.FRM not found\r\n"},
        {"empty file", "[FORM:EMPTY.FRM\r\n]", "[\r\n]"},
        {"the name runs to the line end", "<FORM:HEAD.FRM>\r\n", "<HEAD.FRM> not found\r\n"},
        {"to the end of the text", "FORM:HEAD.FRM", "Head"},
        {"included text resolved too", "FOR FORM:PART.FRM\r\n", "FOR Head\r\n"},
        {"a directive made by the join", "FORFORM:TAIL.FRM\r\n", "Head\r\n"},
    };
    for (const auto& c : cases) {
        Files files;
        files.Files = {{"HEAD.FRM", "Head"},
                       {"EMPTY.FRM", ""},
                       {"PART.FRM", "FORM:HEAD.FRM"},
                       {"NEST.FRM", "<FORM:HEAD.FRM\r\n>"},
                       {"TAIL.FRM", "M:HEAD.FRM"}};
        std::string text = c.Text;
        EXPECT_TRUE(ResolveIncludes(text, std::ref(files))) << c.What;
        EXPECT_EQ(text, c.Resolved) << c.What;
    }
}

// Two limits are needed. The growing form adds 8 characters a round and could be stopped by its
// size, but the last case replaces 13 characters with the same 13, so only the count of loads can
// end it.
TEST(FormIncludes, FormsIncludingThemselvesEndTooLong) {
    const struct {
        const char* What;
        std::map<std::string, std::string> Files;
    } cases[] = {
        {"growing", {{"SELF.FRM", "Line\r\nFORM:SELF.FRM\r\n"}}},
        {"two forms in turn", {{"SELF.FRM", "A\r\nFORM:B.FRM\r\n"}, {"B.FRM", "B\r\nFORM:SELF.FRM\r\n"}}},
        {"not growing at all", {{"SELF.FRM", "FORM:SELF.FRM"}}},
    };
    for (const auto& c : cases) {
        Files files;
        files.Files = c.Files;
        std::string text = "FORM:SELF.FRM";
        // std::ref keeps the count in this object even if the callable is copied on the way.
        EXPECT_FALSE(ResolveIncludes(text, std::ref(files))) << c.What;
        EXPECT_LE(files.Loads, MaxFormIncludes) << c.What;
        EXPECT_LE(text.size(), MaxFormText) << c.What;
    }
    // A file too long to take in stops at once.
    std::string text = "FORM:BIG.FRM";
    EXPECT_FALSE(ResolveIncludes(text, [](const std::string&) { return IncludedForm{IncludedForm::Kind::TooLong, ""}; }));
}

struct ReadFormTest : testing::DatafileTest {
    // Reads the form on the keys of `script`; `atFirstWait` runs while it
    // waits for its first key.
    bool Read(const std::string& path, FormText& form, const std::string& script = "",
              const std::function<void()>& atFirstWait = nullptr) {
        Make(testing::TwoFields, nullptr, script);
        std::optional<testing::AtWait> shown;
        // Make has to come first, as the hook attaches to the console. The optional lives until
        // ReadForm has returned, so the check can still run during the read.
        if (atFirstWait) shown.emplace(*Console, 1, atFirstWait);
        return ReadForm(*P, path, form);
    }
    bool Shows(const std::string& text) const {
        // Rows are searched one at a time, so text broken across two rows is not found.
        for (int r = 1; r <= 25; ++r)
            if (TextAt(*P, r, 1, 80).find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ReadFormTest, IncludesFromTheFormsDirectoryOrADrive) {
    std::filesystem::create_directories("FORMS");
    std::filesystem::create_directories("OTHER");
    // The lower-case head.frm must find HEAD.FRM, even where the file system tells case apart.
    testing::WriteBytes("FORMS/MAIN.FRM", "FORM:head.frm\nFORM:X:\\FOOT.FRM\nFIELD: N = 1\n<n>");
    testing::WriteBytes("FORMS/HEAD.FRM", "Head\n");
    testing::WriteBytes("OTHER/FOOT.FRM", "Foot");
    platform::SetDriveTableForTesting("X=" + (Dir / "OTHER").string());
    FormText form;
    std::filesystem::current_path("/");  // a name without a drive is the form's directory's, not the current one's
    EXPECT_TRUE(Read((Dir / "FORMS/MAIN.FRM").string(), form));
    // The checks above are EXPECT, not ASSERT, so a failed read still reaches the restoring of the
    // directory and the drive table, which later tests in this process would otherwise inherit.
    std::filesystem::current_path(Dir);
    platform::SetDriveTableForTesting(std::nullopt);
    // The form's last line stays without a line end; the included file keeps its own.
    EXPECT_EQ(form.Text, "Head\r\n\r\nFoot\r\n[N]");
    ASSERT_EQ(form.Variables.size(), 1u);
    EXPECT_TRUE(Shows("head.frm"));  // each name listed as it is read
    EXPECT_TRUE(Shows("X:\\FOOT.FRM"));
}

// The limit is inclusive: MaxFormText characters pass and one more is refused. SELF.FRM is tiny on
// disk and becomes too long only through its includes.
TEST_F(ReadFormTest, TooLongFormsAreRefused) {
    testing::WriteBytes("SELF.FRM", "Line\r\nFORM:SELF.FRM\r\n");
    testing::WriteBytes("BIG.FRM", std::string(MaxFormText + 1, 'x'));
    testing::WriteBytes("FITS.FRM", std::string(MaxFormText, 'x'));
    for (const char* name : {"SELF.FRM", "BIG.FRM"}) {
        FormText form;
        // The message is looked for while it waits for its key, before {Enter} answers it.
        EXPECT_FALSE(Read(name, form, "{Enter}", [&] { EXPECT_TRUE(Shows("Form is too long !")) << name; })) << name;
        EXPECT_TRUE(Console->Finished()) << name;  // the message took its key
    }
    FormText form;
    EXPECT_TRUE(Read("FITS.FRM", form));
    EXPECT_EQ(form.Text.size(), MaxFormText);  // nothing added
}

TEST_F(ReadFormTest, CharactersOutsideCodePage437AreNoted) {
    testing::WriteBytes("EURO.FRM", "Price \xE2\x82\xAC\xE2\x82\xAC\n");
    FormText form;
    EXPECT_TRUE(Read("EURO.FRM", form));
    EXPECT_EQ(form.Text, "Price ??\r\n");
    // The note is the user's only sign here that the text was altered, as the read itself
    // succeeds.
    EXPECT_NE(P->Keys.Note.find("2 characters not in code page 437"), std::string::npos);
}

}  // namespace
}  // namespace vora
