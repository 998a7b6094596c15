// The ambrel command line end to end with the real Kinkwell module.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/document.h"
#include "host/svg/svg_io.h"
#include "tests/svg/png_pixels.h"

namespace fs = std::filesystem;
using namespace amb;
using namespace amb::host;

namespace {

// One folder per test: ctest runs the tests of this program in parallel.
fs::path tmpDir() {
    // The folder takes its name from the running test, so this works only between a test's start
    // and its end: outside a test gtest has no current test info to give. Nothing empties the
    // folder, so files of an earlier run are still there, which is why tests remove an output
    // before they check whether it was written.
    return fs::path(AMB_BINARY_DIR) / "cli-test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The outcome of one run: the exit code and all that was written to stderr. Standard output is not
// held here; it stays in stdout.txt until the next run in the same test overwrites it.
struct CliRun {
    int code;
    std::string err;
};

// Runs the program through the shell and waits for it. The arguments are pasted into a command
// line, so callers can use quotes, "< file" and "$(...)", and must quote a "#id" themselves
// because a word that starts with # begins a shell comment. The paths are pasted unquoted too, so
// they must hold no blanks.
CliRun ambrel(const std::string& args) {
    // The folder has to exist before the shell opens the two redirections below; if it cannot open
    // them, it does not start the program at all.
    fs::create_directories(tmpDir());
    std::string errFile = (tmpDir() / "stderr.txt").string();
    // The redirections come after the arguments, so an input redirection inside args still works,
    // and with "-o -" the document itself lands in stdout.txt. Both files are truncated by each
    // run.
    std::string cmd = std::string(AMB_BINARY_DIR) + "/ambrel --plugins " + AMB_PLUGIN_DIR + " " + args + " 2>" + errFile +
                      " >" + (tmpDir() / "stdout.txt").string();
    int rc = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    // std::system returns a wait status, not the exit code: on Linux an exit with 64 comes back as
    // 64 * 256 = 16384, and WEXITSTATUS takes the 64 out again.
    return {WEXITSTATUS(rc), ss.str()};
}

// Puts an input file in the test's folder, replacing one of the same name, and returns its full
// path for use in a command line.
std::string write(const std::string& name, const std::string& text) {
    fs::create_directories(tmpDir());
    std::string p = (tmpDir() / name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a program started next reads the whole text.
    std::ofstream(p) << text;
    return p;
}

// Two curved paths, every handle off its anchor.
const char* kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\">"
    "<path id=\"a\" d=\"M10 10 C20 0 30 0 40 10 C50 20 50 30 40 40 C30 50 20 50 10 40\"/>"
    "<path id=\"b\" d=\"M60 60 C70 50 80 50 90 60\"/></svg>";

// Returns the bytes of a file unchanged. A file that cannot be opened gives an empty text and no
// error, so a caller that compares two files needs another check that they were written, such as
// the exit code.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads a file with the host's own SVG reader and returns the points of one path by value, so they
// outlive the document. An id that is not found gives an empty list; check the size before using
// an index.
std::vector<PathSegment> segments(const std::string& file, const std::string& id) {
    Document doc;
    auto src = svg::readSvgFile(file, doc);
    Art* a = doc.findById(id);
    return a ? a->segments() : std::vector<PathSegment>{};
}

// True when both handles lie on the point itself. The comparison is exact on purpose: a handle
// that was merely brought close to its anchor does not count.
bool onAnchor(const PathSegment& s) {
    return s.in.h == s.p.h && s.in.v == s.p.v && s.out.h == s.p.h && s.out.v == s.p.v;
}

}  // namespace

TEST(AmbrelCli, DefaultsPullEveryHandleOntoItsAnchor) {
    std::string in = write("art.svg", kArt), out = (tmpDir() / "out.svg").string();
    // An output left by an earlier run would satisfy the checks below even if this run wrote
    // nothing.
    fs::remove(out);
    CliRun r = ambrel("apply kinkwell " + in + " -o " + out + " --png " + (tmpDir() / "out.png").string() + " --width 64");
    ASSERT_EQ(r.code, 0) << r.err;
    // No parameter is set in this run, so what is checked here is the effect of the filter's
    // defaults on both paths of the drawing.
    for (const char* id : {"a", "b"})
        for (const PathSegment& s : segments(out, id)) EXPECT_TRUE(onAnchor(s)) << id;
    // Only the presence of the picture is checked: one run has to serve -o and --png together.
    EXPECT_GT(fs::file_size(tmpDir() / "out.png"), 0u);
}

TEST(AmbrelCli, SkipPatternSelectionPresetAndRepeat) {
    std::string in = write("art.svg", kArt), out = (tmpDir() / "skip.svg").string();
    // Process 1, skip 1: points 0 and 2 change, 1 and 3 keep their handles; only #a is selected.
    std::string preset = (tmpDir() / "skip.preset").string();
    // The filter is named by its menu title here, by its module name in the preset run below and
    // by the short name in the last one; all three must find the same filter. The quotes keep the
    // shell from taking #a as a comment.
    CliRun r = ambrel("apply Kinkwell... " + in + " -o " + out + " --select '#a' --set 4=1 --set 5=1 --save-preset " + preset);
    ASSERT_EQ(r.code, 0) << r.err;
    auto s = segments(out, "a");
    // Path a is one M and three C commands, so four points. The check must stop the test, as the
    // lines below use the indexes 0 to 3.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(onAnchor(s[0]));
    EXPECT_FALSE(onAnchor(s[1]));
    EXPECT_TRUE(onAnchor(s[2]));
    EXPECT_FALSE(onAnchor(s[3]));
    // Path b was not selected, so its first point still has its outgoing handle at 70,50, away
    // from the anchor at 60,60.
    EXPECT_FALSE(onAnchor(segments(out, "b")[0]));
    // The preset replays the same actions.
    std::string again = (tmpDir() / "preset.svg").string();
    // No --set is given here, so equal points show that the preset alone carried both settings of
    // the first run.
    ASSERT_EQ(ambrel("apply amb_kinkwell " + in + " -o " + again + " --select '#a' --preset " + preset).code, 0);
    auto p = segments(again, "a");
    for (size_t i = 0; i < s.size(); ++i) EXPECT_TRUE(sameBits(s[i], p[i])) << i;
    // 200 % twice more (linked) quadruples... from 200 %: each run doubles the reach.
    std::string rep = (tmpDir() / "repeat.svg").string();
    // Item 8 is the vertical reach of the outgoing handle and item 16 links the other reaches to
    // it, which is why the horizontal one checked below grows as well. --repeat 2 means two runs
    // after the first, three in all.
    ASSERT_EQ(ambrel("apply kinkwell " + in + " -o " + rep + " --set 16=1 --set 8=200 --repeat 2").code, 0);
    auto orig = segments(in, "b"), tripled = segments(rep, "b");
    // Three runs at 200 % give 2 * 2 * 2 = 8 times the reach. The first handle of b starts 10 to
    // the right of its anchor and must end 80 to the right; the tolerance covers the rounding of
    // the written numbers.
    EXPECT_NEAR(tripled[0].out.h - tripled[0].p.h, 8 * (orig[0].out.h - orig[0].p.h), 1e-3);
}

TEST(AmbrelCli, CancelWritesTheDocumentUnchanged) {
    std::string in = write("art.svg", kArt), out = (tmpDir() / "cancel.svg").string();
    // A value is set before the cancel so that there is something to drop: 50 % would move the
    // handles if it reached the file.
    CliRun r = ambrel("apply kinkwell " + in + " -o " + out + " --set 8=50 --cancel");
    // A cancelled run counts as a success: the code is 0, the output is written, and only the
    // message on stderr tells it from a normal run.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("cancelled"), std::string::npos);
    // Both files go through the same reader and are compared by their points, not by their text,
    // because the host may format a document differently from its source.
    auto a = segments(in, "a"), b = segments(out, "a");
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(sameBits(a[i], b[i]));
}

TEST(AmbrelCli, BadInputFailsWithOneLineAndWritesNothing) {
    std::string in = write("art.svg", kArt);
    std::string bad = write("bad.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"Q 1 2\"/></svg>");
    std::string notSvg = write("note.svg", "<note/>");
    // The arguments of one run and a piece of the message it must give on stderr.
    struct Case {
        std::string args, expect;
    };
    const std::string out = (tmpDir() / "never.svg").string();
    // Each case breaks one thing in a command that is otherwise valid. For the unknown filter the
    // expected text is a module name that the command does not contain, so the message has to list
    // the filters there are. For the malformed path it is the file name and line of the fault.
    const Case cases[] = {
        {"apply kinkwell " + (tmpDir() / "missing.svg").string() + " -o " + out, "cannot open"},
        {"apply kinkwell " + bad + " -o " + out, "bad.svg:1:"},
        {"apply kinkwell " + notSvg + " -o " + out, "not an SVG file"},
        {"apply frobnicate " + in + " -o " + out, "amb_kinkwell"},
        {"apply kinkwell " + in + " -o " + out + " --set 99=1", "no item 99"},
        {"apply kinkwell " + in + " -o " + out + " --set 8=abc", "8"},
        {"apply kinkwell " + in + " -o " + in, "refusing to overwrite"},
        {"apply kinkwell " + in + " -o " + out + " --select '#nope'", "nope"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // All cases share one output path, so a file written by one case would otherwise be blamed
        // on the next.
        fs::remove(out);
        CliRun r = ambrel(c.args);
        // Any failure will do here; the exact codes are checked in FailedRunsWriteNothing.
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(AmbrelCli, ListDialogInspectRender) {
    std::string in = write("art.svg", kArt);
    // Only the exit code is checked for this command; the wording of its output is tested in
    // ListAndInspectSpeakInWords.
    ASSERT_EQ(ambrel("list").code, 0);
    ASSERT_EQ(ambrel("dialog kinkwell").code, 0);
    // The output has to be read before the next run, which overwrites stdout.txt.
    std::ifstream d(tmpDir() / "stdout.txt");
    std::stringstream ds;
    ds << d.rdbuf();
    EXPECT_NE(ds.str().find("\"Kinked\""), std::string::npos);
    ASSERT_EQ(ambrel("inspect " + in).code, 0);
    std::ifstream j(tmpDir() / "stdout.txt");
    std::stringstream js;
    js << j.rdbuf();
    EXPECT_NE(js.str().find("\"id\":\"a\""), std::string::npos);
    ASSERT_EQ(ambrel("render " + in + " -o " + (tmpDir() / "r.png").string() + " --width 50").code, 0);
}

// Each demo entry shows a change: its written file differs from its example as
// the host writes it unchanged, and from every other entry's file.
TEST(AmbrelCli, EveryDemoEntryChangesItsExampleAndNoTwoEntriesAgree) {
    const fs::path demo = tmpDir() / "demo", examples = fs::path(AMB_SOURCE_DIR) / "examples";
    // One call makes the whole demo: a page and the files of its entries. The loop below takes the
    // commands from the page, so an entry added to the demo is tested without a change here.
    CliRun r = ambrel("demo -o " + demo.string() + " --examples " + examples.string() + " --width 64");
    ASSERT_EQ(r.code, 0) << r.err;
    // The entries as the page lists them: "ambrel apply MODULE examples/EXAMPLE -o N-NAME.svg ...".
    const std::string page = readText(demo / "index.html");
    // The three groups are the module, the example's file name and the output's file name. The
    // iterators made from this expression refer to it and to the page text, so both must live as
    // long as the loop.
    const std::regex entry("ambrel apply (\\S+) examples/(\\S+) -o (\\S+\\.svg)");
    std::map<std::string, std::string> unchanged;  // example -> the host's writing of it, no filter run
    std::map<std::string, std::string> firstWith;  // written text -> the entry that wrote it
    int entries = 0;
    for (std::sregex_iterator m(page.begin(), page.end(), entry), end; m != end; ++m) {
        const std::string module = (*m)[1], example = (*m)[2], out = (*m)[3];
        SCOPED_TRACE(out + " (" + module + " on " + example + ")");
        ++entries;
        // Several entries may use one example; it is read and written once and the text is kept
        // for the others.
        if (!unchanged.count(example)) {
            Document doc;
            auto src = svg::readSvgFile((examples / example).string(), doc);
            // The comparison is with the host's own writing of the example, not with the example
            // file. Otherwise a mere difference in formatting would pass for a change made by the
            // filter.
            unchanged[example] = svg::writeSvg(doc, src.get());
        }
        const std::string written = readText(demo / out);
        // A missing file reads as empty text, which differs from the example and would pass the
        // next check.
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(written != unchanged[example]) << "the run leaves " << example << " as it was";
        // The text is the key, so emplace fails when an earlier entry wrote the same file, and the
        // iterator it returns then leads to that entry's name for the message.
        auto [it, fresh] = firstWith.emplace(written, out);
        EXPECT_TRUE(fresh) << "the same file as " << it->second;
    }
    // Every run the demo reports was found on the page.
    std::smatch runs;
    // No run was started since the demo, so stdout.txt still holds its report. The text needs a
    // name because the match results point into it.
    const std::string said = readText(tmpDir() / "stdout.txt");
    ASSERT_TRUE(std::regex_search(said, runs, std::regex("demo: (\\d+) runs"))) << said;
    // Guards the pattern above: if the page's wording changed so that some commands no longer
    // matched, those entries would go unchecked without a sign.
    EXPECT_EQ(entries, std::stoi(runs[1]));
    // The equality alone would also hold for a demo with no runs at all.
    EXPECT_GE(entries, 9);  // one or more per filter
    // With the studio built beside ambrel, each entry shows its filter's dialog too.
    if (fs::is_regular_file(fs::path(AMB_BINARY_DIR) / "ambrel-studio")) {
        // One picture is expected for each entry, named in the page relative to the demo folder.
        // Without the studio program this whole block is skipped and the test can still pass.
        const std::regex dialog("<img src=\"(dialogs-[^\"]+-dialog\\.png)\">");
        int dialogs = 0;
        for (std::sregex_iterator m(page.begin(), page.end(), dialog), end; m != end; ++m, ++dialogs)
            EXPECT_TRUE(fs::is_regular_file(demo / std::string((*m)[1]))) << (*m)[1];
        EXPECT_EQ(dialogs, entries);
    }
}

// The standard output of the last run in this test. Call it before the next run; calling it twice
// in between gives the same text, as the failure messages do.
std::string lastStdout() {
    std::ifstream in(tmpDir() / "stdout.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The static texts and lines of a dialog mostly share the id -1; every one of
// them is printed, in template order.
TEST(AmbrelCli, AboutAndDialogPrintEveryTextOfTheTemplate) {
    ASSERT_EQ(ambrel("about kinkwell").code, 0);
    // The whole output is compared, so an item that is missing, added or out of order shows up.
    // Items with the id -1 cannot be told apart by id, only by their place and text.
    EXPECT_EQ(lastStdout(),
              "Ambrel Kinkwell Plug-in About\n"
              "1\tOK\n"
              "-1\tThis plug-in works with Adobe Illustrator 8. It is part of Ambrel Pack 2 from Ambrel Software, "
              "support@ambrel.example.\n"
              "-1\tAmbrel Kinkwell (c) 2000\n"
              "-1\tPlug-in: Kinkwell\n\tSet: Ambrel Pack 2\n\tVersion: 1.0.0.1\n\tCompany: Ambrel Software\n");

    ASSERT_EQ(ambrel("dialog tilecast").code, 0);
    const std::string tilecast = lastStdout();
    size_t at = 0;
    // The labels in template order; an empty one stands for an etched line. Some labels come
    // twice, so finding each somewhere in the output would not show that both are printed; the
    // search has to go forward from the last hit.
    for (const char* label : {"Switch", "", "Vertical", "Interval", "Pts", "", "Horizontal", "Interval", "Pts", "",
                              "Start Angle", "o"}) {
        const std::string line =
            *label ? "\n  item -1 text \"" + std::string(label) + "\"\n" : std::string("\n  item -1 etched-line \"\"\n");
        size_t found = tilecast.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "after " << at << " in\n" << tilecast;
        // Moves one character on, not past the whole line: the newline that ends one item is also
        // the newline that starts the next item's pattern. After a miss the position stays, so the
        // remaining labels are still looked for from the last hit.
        if (found != std::string::npos) at = found + 1;
    }

    ASSERT_EQ(ambrel("dialog kinkwell").code, 0);
    const std::string kinkwell = lastStdout();
    EXPECT_NE(kinkwell.find("\n  item -1 text \"Skip/Process\"\n"), std::string::npos) << kinkwell;
    EXPECT_NE(kinkwell.find("\n  item -1 etched-line \"\"\n"), std::string::npos) << kinkwell;
}

// A saved preset keeps every kind of action (a move of the dialog was saved as
// "press 0"), and a value the preset format cannot hold is refused, not cut.
TEST(AmbrelCli, SavedPresetKeepsMovesAndRefusesValuesItCannotHold) {
    std::string in = write("art.svg", kArt), out = (tmpDir() / "out.svg").string();
    // The preset mixes a move with a setting by item id. It has no filter line, so it is taken for
    // the filter named in the command.
    std::string preset = write("in.preset", "move 40,30\n8=50\n");
    std::string saved = (tmpDir() / "saved.preset").string();
    CliRun r = ambrel("apply kinkwell " + in + " -o " + out + " --preset " + preset + " --save-preset " + saved);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream s(saved);
    std::stringstream text;
    text << s.rdbuf();
    // The saved form adds the filter's module name and writes item 8 by its name; the move keeps
    // its place before the setting.
    EXPECT_EQ(text.str(), "filter amb_kinkwell\nmove 40,30\nout-v=50\n");
    // The shell's printf turns \n into a real line break, so item 8 gets the value "5", newline,
    // "0". A preset has one action per line, and such a value would read back as two lines.
    r = ambrel("apply kinkwell " + in + " -o " + out + " --set \"$(printf '8=5\\n0')\" --save-preset " + saved);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("cannot be saved in a preset"), std::string::npos) << r.err;
}

// Each command registers itself from its own file; --help lists them all in
// their places, whatever order the files are linked in.
TEST(AmbrelCli, HelpListsEveryCommandInItsPlace) {
    ASSERT_EQ(ambrel("--help").code, 0);
    const std::string help = lastStdout();
    // Starts at the heading, so a command's name in the text above the list does not count.
    size_t at = help.find("Subcommands:\n");
    ASSERT_NE(at, std::string::npos) << help;
    for (const char* command : {"list", "about", "dialog", "params", "inspect", "apply", "render", "demo",
                                "inkscape-extensions", "inkscape-run"}) {
        // The pattern needs a line start, two blanks and a blank after the name, so only the entry
        // itself matches and not the name within a description. Searching on from the last hit
        // checks the order too.
        size_t found = help.find("\n  " + std::string(command) + " ", at);
        EXPECT_NE(found, std::string::npos) << command << " after " << at << " in\n" << help;
        if (found != std::string::npos) at = found + 1;
    }
}

// Stackmount's copies of a rectangle with a bounding box gradient and of one
// with a gradient in user units draw as their originals, moved: the bottom
// layer's copy 130 pt to the right, the next layer's 65 pt right and 40 up.
TEST(AmbrelCli, CopiedGradientsDrawAsTheirOriginalsMoved) {
    // The first gradient is given relative to the shape and follows it by itself. The second is
    // fixed in page coordinates from x 20 to 120, so a copy moved without its gradient would be
    // plain black: a copied point at x 155 lies beyond the last stop.
    const std::string in = write(
        "grad.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400pt\" height=\"300pt\" viewBox=\"0 0 400 300\"><defs>"
        "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/><stop offset=\"1\" stop-color=\"#0000ff\"/>"
        "</linearGradient><linearGradient id=\"u\" gradientUnits=\"userSpaceOnUse\" x1=\"20\" x2=\"120\">"
        "<stop offset=\"0\" stop-color=\"#00ff00\"/><stop offset=\"1\" stop-color=\"#000000\"/></linearGradient></defs>"
        "<rect id=\"r\" x=\"20\" y=\"200\" width=\"100\" height=\"60\" fill=\"url(#g)\"/>"
        "<rect id=\"s\" x=\"20\" y=\"100\" width=\"100\" height=\"50\" fill=\"url(#u)\"/></svg>");
    const fs::path out = tmpDir() / "stack.svg", png = tmpDir() / "stack.png";
    // The page is 400 pt wide and drawn 400 pixels wide, so coordinates in the drawing serve as
    // pixel positions below.
    CliRun r = ambrel("apply stackmount " + in + " -o " + out.string() + " --png " + png.string() +
                      " --width 400 --select '#r,#s' --set 5=1 --set 7=130");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream file(png, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    const test::PngPixels pixels = test::decodePng(bytes);
    // Decoding that fails leaves no data, and the pixel reads below need it.
    ASSERT_NE(pixels.data, nullptr);
    // Rows 230 and 125 run through the middle of the two rectangles, and x goes from 25 to 115
    // within their 20 to 120. The pixel at 25,230, for example, is compared with those at 155,230
    // and 90,190, one in each copy.
    for (int row : {230, 125})
        for (int x = 25; x < 120; x += 10)
            for (auto [dx, dy] : {std::pair{130, 0}, std::pair{65, -40}}) {
                const auto original = pixels.rgb(x, row), copy = pixels.rgb(x + dx, row + dy);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(copy[c], original[c], 6) << "row " << row << ", x " << x << " moved by " << dx;
            }
}

// Glyphscatter's weight modes can make negative widths: the file written
// says no stroke in a way SVG allows and keeps the widths, so it can be
// inspected and filtered again.
TEST(AmbrelCli, NegativeStrokeWidthsSurviveTheirFile) {
    const std::string in = write(
        "type.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200pt\" height=\"100pt\" viewBox=\"0 0 200 100\">"
        "<text id=\"t\" x=\"10\" y=\"50\" style=\"font-size:20px;font-family:'DejaVu Sans';stroke:#000;"
        "stroke-width:0.75\">Abc</text></svg>");
    const std::string negative = (tmpDir() / "negative.svg").string(), again = (tmpDir() / "again.svg").string();
    // Collects the stroke widths from the JSON as text, in document order. The key with its quotes
    // and colon is 14 characters long, so the value starts at at + 14, and it ends at the next
    // comma or closing brace.
    auto widths = [](const std::string& json) {
        std::vector<std::string> out;
        for (size_t at = json.find("\"strokeWidth\":"); at != std::string::npos; at = json.find("\"strokeWidth\":", at + 1))
            out.push_back(json.substr(at + 14, json.find_first_of(",}", at) - at - 14));
        return out;
    };
    // Basic line weight: each character's width plus W.
    CliRun r = ambrel("apply glyphscatter " + in + " -o " + negative +
                      " --press 28 --set 123=1 --set 124=0 --set 125=-3.25 --press 1");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream file(negative);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // SVG does not allow a negative stroke-width, so the written style must not contain one; the
    // width has to be kept in another way for the inspection below to find it.
    EXPECT_EQ(text.find("stroke-width:-"), std::string::npos) << text;
    ASSERT_EQ(ambrel("inspect " + negative).code, 0);
    const std::vector<std::string> first = widths(lastStdout());
    // 0.75 + (-3.25) = -2.5, once for each of the letters A, b and c.
    EXPECT_EQ(std::count(first.begin(), first.end(), "-2.5"), 3) << lastStdout();  // one per character

    // The second run starts from the written file. Its result depends on the width read back: -2.5
    // + 1 = -1.5, where a file that had lost the width would give something else.
    r = ambrel("apply glyphscatter " + negative + " -o " + again +
               " --press 28 --set 123=1 --set 124=0 --set 125=1 --press 1");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(ambrel("inspect " + again).code, 0);
    const std::vector<std::string> second = widths(lastStdout());
    EXPECT_EQ(std::count(second.begin(), second.end(), "-1.5"), 3) << lastStdout();
}

// ---- Parameters by name ---------------------------------------------------------

const char* kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200pt\" height=\"200pt\" viewBox=\"0 0 200 200\">"
    "<path id=\"p\" d=\"M50 50 L150 50 L150 150 L50 150 Z\"/></svg>";

// A name, the label (any case, blanks around) and the item id set the same
// item; a choice takes its entry text without its blanks or its id.
TEST(AmbrelCli, NamesLabelsAndIdsSetTheSameItem) {
    const std::string in = write("art.svg", kArt);
    // One setting written in three ways; each way is run by itself and all must give the same
    // file.
    struct Case {
        std::string filter, a, b, c;
    };
    // The ids agree with the dialog tables: in Swellix item 9 is the bloat factor, item 4 the mode
    // popup, and entry 2 of that popup is Alternate Bloat.
    const Case cases[] = {
        {"swellix", "--set bloat-factor=60", "--set ' bLOAT factor =60'", "--set 9=60"},
        {"swellix", "--set 'bloat-mode=Alternate Bloat'", "--set 'bloat-mode=  alternate bloat'", "--set 4=2"},
        {"kinkwell", "--set out-v=150 --set link-out-in=on", "--set 'out (V)=150' --set 'Link Out/In=1'",
         "--set 8=150 --set 16=1"},
        // An item of the nested Post... dialog, by name and by the person's own steps.
        {"hexburrow", "--set twirl-factor=40 --set groups=3", "--set 'Twirl Factor=40' --set Groups=3",
         "--press 19 --set 47=40 --press 1 --set 4=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter + ": " + c.a);
        std::string written[3];
        int k = 0;
        for (const std::string& args : {c.a, c.b, c.c}) {
            const std::string out = (tmpDir() / ("out" + std::to_string(k) + ".svg")).string();
            // The seed is the same in each run, so a filter that draws random numbers draws the
            // same ones and only the settings can make the files differ.
            CliRun r = ambrel("apply " + c.filter + " " + in + " -o " + out + " --seed 3 " + args);
            ASSERT_EQ(r.code, 0) << args << ": " << r.err;
            written[k++] = readText(out);
        }
        EXPECT_EQ(written[0], written[1]);
        EXPECT_EQ(written[0], written[2]);
        const std::string plain = (tmpDir() / "plain.svg").string();
        ASSERT_EQ(ambrel("apply " + c.filter + " " + in + " -o " + plain + " --seed 3").code, 0);
        // Three spellings that were all ignored would give equal files as well, so the result must
        // also differ from a run with no setting.
        EXPECT_NE(written[0], readText(plain)) << "the setting changed nothing";
    }
}

// A value outside the range is clamped with a warning naming the item, the
// value and the bound; --strict refuses it and writes nothing.
TEST(AmbrelCli, ClampedValuesWarnAndStrictRefuses) {
    const std::string in = write("square.svg", kSquare), out = (tmpDir() / "out.svg").string();
    const std::string atMax = (tmpDir() / "max.svg").string();
    // The reference: a run at the maximum itself, 200 in Swellix's dialog table. A clamped 500
    // must give the same file.
    ASSERT_EQ(ambrel("apply swellix " + in + " -o " + atMax + " --set bloat-factor=200").code, 0);
    CliRun r = ambrel("apply swellix " + in + " -o " + out + " --set bloat-factor=500");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("warning: bloat-factor: 500 is above the maximum 200"), std::string::npos) << r.err;
    EXPECT_EQ(readText(out), readText(atMax));
    r = ambrel("apply swellix " + in + " -o " + out + " --set bloat-factor=100");
    // A value inside the range must leave stderr empty, so the warning above comes from the
    // clamping and not from setting the item as such.
    EXPECT_EQ(r.err, "");
    // The earlier runs wrote this file; without removing it the last check could not tell whether
    // the strict run did.
    fs::remove(out);
    r = ambrel("apply swellix " + in + " -o " + out + " --set repeats=-3 --strict");
    // An out-of-range value under --strict is a usage error, hence 64 and not the 1 of a bad file.
    // Repeats run from 0 to 20, so -3 breaks the lower bound.
    EXPECT_EQ(r.code, 64);
    EXPECT_NE(r.err.find("repeats: -3 is below the minimum 0"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

// A preset records its filter and the names; one for another filter is
// refused; an older preset (ids, ';') still loads for the filter given.
TEST(AmbrelCli, PresetsByNameForTheirOwnFilter) {
    const std::string in = write("square.svg", kSquare);
    const std::string a = (tmpDir() / "a.svg").string(), b = (tmpDir() / "b.svg").string();
    const std::string saved = (tmpDir() / "saved.preset").string();
    // Settings by id, by name with an entry text, and a button press by id are mixed on purpose:
    // the saved preset must bring them all to names. Item 22 is Randomise.
    CliRun r = ambrel("apply swellix " + in + " -o " + a + " --set 9=60 --set 'bloat-mode=Alternate Bloat' --press 22 "
                      "--seed 5 --save-preset " + saved);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readText(saved), "filter amb_swellix\nbloat-factor=60\nbloat-mode=Alternate Bloat\npress randomise\n");
    // The seed is repeated on the command line because the saved preset does not contain it, and
    // the press of Randomise has to draw the same values for the files to agree.
    ASSERT_EQ(ambrel("apply swellix " + in + " -o " + b + " --seed 5 --preset " + saved).code, 0);
    EXPECT_EQ(readText(a), readText(b));

    fs::remove(b);
    r = ambrel("apply kinkwell " + in + " -o " + b + " --preset " + saved);
    // A preset for another filter counts as bad input and gives 1, not the usage code 64.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the preset is for amb_swellix, not amb_kinkwell"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(b));

    // The older form: ids, actions separated by a semicolon and no filter line. It sets the factor
    // to 60 and the mode to entry 2, as the named run below does.
    const std::string old = write("old.preset", "9=60;4=2\n");
    ASSERT_EQ(ambrel("apply swellix " + in + " -o " + b + " --preset " + old).code, 0);
    ASSERT_EQ(ambrel("apply swellix " + in + " -o " + a + " --set bloat-factor=60 --set bloat-mode=2").code, 0);
    EXPECT_EQ(readText(a), readText(b));
}

// An unknown or ambiguous name is a usage error that lists close candidates.
TEST(AmbrelCli, UnknownAndAmbiguousNamesListCandidates) {
    const std::string in = write("square.svg", kSquare), out = (tmpDir() / "out.svg").string();
    // The arguments start with the filter's name; the loop puts the input and output after it and
    // the rest behind them.
    struct Case {
        std::string args, expect;
    };
    // In order: a misspelt name, a label that two items share, a misspelt button and the common
    // beginning of two names. The shared label and the shared beginning must list both items and
    // not pick one.
    const Case cases[] = {
        {"swellix --set bloat-facter=3", "no parameter \"bloat-facter\" (did you mean bloat-factor"},
        {"swellix --set 'Centre (x,y)=3'", "the label of centre-x, centre-y"},
        {"orbitel --press randomize", "did you mean randomise"},
        {"hexburrow --set twirl=3", "twirl-mode, twirl-factor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(out);
        // Splits at the first blank: "swellix --set x=3" becomes "apply swellix IN -o OUT --set
        // x=3". The second part keeps its leading blank, which separates it from the output path.
        CliRun r = ambrel("apply " + c.args.substr(0, c.args.find(' ')) + " " + in + " -o " + out +
                          c.args.substr(c.args.find(' ')));
        EXPECT_EQ(r.code, 64);
        // rfind with position 0 looks only at the start of the text, so this means "begins with".
        EXPECT_EQ(r.err.rfind("ambrel: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// params lists every dialog's items with what a person needs to set them.
TEST(AmbrelCli, ParamsListsNestedItemsAndWhatComesFromTheDrawing) {
    ASSERT_EQ(ambrel("params hexburrow").code, 0);
    const std::string text = lastStdout();
    // The first line is compared up to its newline with its range and value, the second heads a
    // nested dialog and names the button that opens it, and the third is an item of such a dialog.
    for (const char* line : {"\n  groups                    whole number   label \"Groups\"  2 to 40  value 10\n",
                             "\ndialog 16200 (opened by post)\n",
                             "\n  twirl-factor              number         label \"Twirl Factor\""}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    ASSERT_EQ(ambrel("params swellix --json").code, 0);
    const std::string json = lastStdout();
    // No drawing is given, yet the item has a value: the default centre is half the page's width,
    // so 100 means a page 200 wide. As it comes from the page, it is marked as depending on the
    // drawing.
    EXPECT_NE(json.find("{\"name\":\"centre-x\",\"label\":\"Centre (x,y)\",\"dialog\":16100,\"id\":13,\"openedBy\":null,"
                        "\"kind\":\"number\",\"min\":-2000,\"max\":2000,\"precision\":5,\"value\":100,"
                        "\"dependsOnDrawing\":true}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"name\":\"bloat-factor\",\"label\":\"Bloat Factor\""), std::string::npos);
    // The bloat factor's default is the constant 30, whatever the page, so it is marked as
    // independent of the drawing.
    EXPECT_NE(json.find("\"value\":30,\"dependsOnDrawing\":false}"), std::string::npos);
    // The popup's own text starts with a blank; the listing must give it without.
    EXPECT_NE(json.find("{\"id\":2,\"text\":\"Alternate Bloat\"}"), std::string::npos);
    // On a file: its page decides the centre.
    const std::string in = write("square.svg", kSquare);
    ASSERT_EQ(ambrel("params inverso " + in).code, 0);
    EXPECT_NE(lastStdout().find("label \"Cyan\""), std::string::npos) << lastStdout();
}

// ---- Files, pipes and writes ------------------------------------------------------

// "-" is standard input and output for apply, render and inspect.
TEST(AmbrelCli, DashIsStandardInputAndOutput) {
    const std::string in = write("art.svg", kArt), file = (tmpDir() / "file.svg").string();
    ASSERT_EQ(ambrel("apply kinkwell " + in + " -o " + file).code, 0);
    // The input redirection is part of the arguments and the helper adds its own for the two
    // outputs, so the shell sees all three.
    CliRun r = ambrel("apply kinkwell - -o - < " + in);
    ASSERT_EQ(r.code, 0) << r.err;
    // Standard output must hold the document byte for byte; any message mixed into it would break
    // the comparison.
    EXPECT_EQ(lastStdout(), readText(file));
    ASSERT_EQ(ambrel("inspect - < " + file).code, 0);
    EXPECT_NE(lastStdout().find("\"id\":\"a\""), std::string::npos);
    ASSERT_EQ(ambrel("render - -o - --width 40 < " + file).code, 0);
    // The eight bytes are the PNG signature. It contains a carriage return and newlines, so it
    // also shows that the bytes were not converted on their way out.
    EXPECT_EQ(lastStdout().substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// --in-place replaces the file a link names, keeping the link and the mode.
TEST(AmbrelCli, InPlaceKeepsModeAndLink) {
    const std::string in = write("art.svg", kArt), expected = (tmpDir() / "expected.svg").string();
    ASSERT_EQ(ambrel("apply kinkwell " + in + " -o " + expected).code, 0);
    // Read and write for the owner, read for the group, nothing for others. A newly created file
    // usually has other permissions, so a replacement that did not copy the mode would be noticed.
    fs::permissions(in, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = tmpDir() / "link.svg";
    // A link left by an earlier run would make create_symlink throw.
    fs::remove(link);
    // The target is relative, so it is resolved from the link's own folder, which is where art.svg
    // lies.
    fs::create_symlink("art.svg", link);
    CliRun r = ambrel("apply kinkwell " + link.string() + " --in-place");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(link));
    // Together with the check above: the link is still a link, and the file it names has the new
    // content.
    EXPECT_EQ(readText(in), readText(expected));
    EXPECT_EQ(fs::status(in).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Looks for names that start with a dot, the form a leftover temporary file would have here.
    for (const auto& e : fs::directory_iterator(tmpDir()))
        EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file is left: " << e.path();
}

// A run that fails writes nothing, whichever output failed; each bad input
// gives its message and its exit code.
TEST(AmbrelCli, FailedRunsWriteNothing) {
    const std::string in = write("art.svg", kArt);
    const std::string svg = (tmpDir() / "out.svg").string(), png = (tmpDir() / "out.png").string();
    const std::string missing = (tmpDir() / "no-such-folder").string();
    // As in the tests above, with the exact exit code added: 1 for bad input or a file error, 2
    // for a filter that refused, 64 for a usage error.
    struct Case {
        std::string args, expect;
        int code;
    };
    // The first two cases give one good output and one in a folder that does not exist, once each
    // way round. The good one must not appear either, whichever of the two is written first.
    const Case cases[] = {
        {"apply kinkwell " + in + " -o " + svg + " --png " + missing + "/x.png", "no-such-folder", 1},
        {"apply kinkwell " + in + " -o " + missing + "/x.svg --png " + png, "no-such-folder", 1},
        {"apply kinkwell " + tmpDir().string() + " -o " + svg + " --png " + png, "is a directory", 1},
        {"apply kinkwell " + in + " --in-place -o " + svg, "cannot be given with -o", 64},
        {"apply kinkwell " + in + " -o " + svg + " --bogus", "ambrel: ", 64},
        {"apply kinkwell " + in + " -o " + svg + " --width 0", "ambrel: --width", 64},
        {"apply kinkwell " + in + " -o - --png -", "only one of -o and --png", 64},
        {"apply swellix " + in + " -o " + svg + " --select none --png " + png, "failed with code", 2},
        // The values wait for a dialog that never opens: the refusal is what is told.
        {"apply swellix " + in + " -o " + svg + " --select none --set bloat-factor=60", "failed with code", 2},
    };
    // Read once before the loop and compared after each case, since one case asks for --in-place
    // and must leave the input as it was.
    const std::string before = readText(in);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(svg);
        fs::remove(png);
        CliRun r = ambrel(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err.rfind("ambrel: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(svg));
        EXPECT_FALSE(fs::exists(png));
        EXPECT_EQ(readText(in), before);
    }
    for (const auto& e : fs::directory_iterator(tmpDir()))
        EXPECT_NE(e.path().filename().string()[0], '.') << "a temporary file is left: " << e.path();
}

// ---- Conventions ------------------------------------------------------------------

// --help lists the exit codes and each option's default; --version answers.
TEST(AmbrelCli, HelpShowsExitCodesAndDefaultsAndVersionAnswers) {
    ASSERT_EQ(ambrel("--help").code, 0);
    const std::string help = lastStdout();
    for (const char* line : {"  0   success\n", "  1   bad input or a file error\n", "  2   a filter refused or failed\n",
                             "  64  a usage error (unknown option, bad value)\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    ASSERT_EQ(ambrel("apply --help").code, 0);
    const std::string apply = lastStdout();
    // The option's type, range and default are shown in one place: 1 to 20000, and 800 when it is
    // not given.
    EXPECT_NE(apply.find("--width INT:INT in [1 - 20000]=800"), std::string::npos) << apply;
    EXPECT_NE(apply.find("--select TEXT=all"), std::string::npos) << apply;
    EXPECT_NE(apply.find("--set bloat-factor=60"), std::string::npos) << "a named example";
    ASSERT_EQ(ambrel("--version").code, 0);
    // Only the beginning is compared, so a new version number needs no change here.
    EXPECT_EQ(lastStdout().rfind("ambrel ", 0), 0u) << lastStdout();
}

// list says each filter's menu condition in words, and as JSON; inspect names
// the art types and says its units once.
TEST(AmbrelCli, ListAndInspectSpeakInWords) {
    ASSERT_EQ(ambrel("list").code, 0);
    const std::string list = lastStdout();
    // The words come from the menu conditions in the filter's module row; Swellix's row asks for a
    // path in its fourth place.
    EXPECT_NE(list.find("title \"Glyphscatter...\"\tneeds selected text\n"), std::string::npos) << list;
    EXPECT_NE(list.find("title \"Swellix...\"\tneeds selected paths\n"), std::string::npos) << list;
    EXPECT_NE(list.find("title \"Hexburrow...\"\tneeds an editable current layer\n"), std::string::npos) << list;
    ASSERT_EQ(ambrel("list --json").code, 0);
    // The JSON gives the words and the seven raw codes side by side; the one in the fourth place
    // is the path condition.
    EXPECT_NE(lastStdout().find("\"title\":\"Kinkwell...\",\"condition\":\"needs selected paths\","
                                "\"conditionCodes\":[1,0,0,2,0,0,0]}"),
              std::string::npos)
        << lastStdout();
    const std::string in = write("mixed.svg",
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                 "<g id=\"g\"><path id=\"p\" d=\"M0 0 L10 10\"/></g>"
                                 "<path id=\"c\" d=\"M0 0 L10 0 L10 10 Z M2 2 L8 2 L8 8 Z\"/>"
                                 "<text id=\"t\" x=\"10\" y=\"50\">Hi</text></svg>");
    ASSERT_EQ(ambrel("inspect " + in).code, 0);
    const std::string doc = lastStdout();
    // Units and axis direction come once, at the head of the output, so a reader knows them before
    // the first coordinate. The y axis points up here, unlike in SVG.
    EXPECT_EQ(doc.rfind("{\"units\":\"pt\",\"axis\":\"y up", 0), 0u) << doc;
    // Each type is written as a word and as its code, so the pairs must match: 1 for a group, 2
    // for a path, 4 for text.
    for (const char* type : {"{\"type\":\"group\",\"typeCode\":1,\"id\":\"g\"", "{\"type\":\"path\",\"typeCode\":2,\"id\":\"p\"",
                             "\"type\":\"text\",\"typeCode\":4"})
        EXPECT_NE(doc.find(type), std::string::npos) << type << " in\n" << doc;
}

// A document whose JSON runs to megabytes is written piece by piece: every
// path once, in order, with its own points (the paths have 2 to 6 of them),
// and the text closed.
TEST(AmbrelCli, InspectWritesALargeDocumentWholeAndOnce) {
    constexpr int kPaths = 9000;
    // Gives 2 to 6 points: path 7, for example, has 7 % 5 + 2 = 4. The count varies between
    // neighbours so that points written under the wrong path are noticed.
    auto pointCount = [](int i) { return i % 5 + 2; };
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">";
    for (int i = 0; i < kPaths; ++i) {
        svg += "<path id=\"p" + std::to_string(i) + "\" d=\"M0 0 C1 2 3 4 5 6";
        // Starts at 2 because the M and the first C already make two points; each further C adds
        // one.
        for (int k = 2; k < pointCount(i); ++k) svg += " C7 8 9 10 11 " + std::to_string(k);
        svg += "\"/>";
    }
    ASSERT_EQ(ambrel("inspect " + write("large.svg", svg + "</svg>")).code, 0);
    const std::string doc = lastStdout();
    // Makes sure the document is large enough for the test to mean something: over 2 * 1024 * 1024
    // bytes.
    ASSERT_GT(doc.size(), size_t(2) << 20);
    EXPECT_EQ(doc.rfind("{\"units\":\"pt\"", 0), 0u);
    // The last eight characters close the nested lists and objects, so an output that was cut off
    // fails here.
    EXPECT_EQ(doc.substr(doc.size() - 8), "}]}]}]}\n");
    size_t at = 0;
    int seen = 0;
    // Goes from one path id to the next. The count of those seen is also the number expected next,
    // so a path that is missing, repeated or out of order fails at once.
    for (size_t next; (next = doc.find("\"id\":\"p", at)) != std::string::npos; at = next + 1, ++seen) {
        // The key and the p take 7 characters, the closing quote one more, plus the digits.
        // Comparing the quote as well keeps p1 from matching p10.
        ASSERT_EQ(doc.compare(next, 8 + std::to_string(seen).size(), "\"id\":\"p" + std::to_string(seen) + "\""), 0)
            << "path " << seen;
        // The part from this id up to the next one. For the last path the search finds nothing,
        // the length becomes very large, and substr cuts it at the end of the text.
        const std::string_view own = std::string_view(doc).substr(next, doc.find("\"id\":\"p", next + 1) - next);
        int points = 0;
        for (size_t q = own.find("{\"p\":"); q != std::string_view::npos; q = own.find("{\"p\":", q + 1)) ++points;
        ASSERT_EQ(points, pointCount(seen)) << "path " << seen;
    }
    EXPECT_EQ(seen, kPaths);
}

// ---- Batches and progress ---------------------------------------------------------

// A batch runs the dialog once and Go on each other file in a worker; the k-th
// file gets the seed N + k; a broken file is reported and the rest go on.
TEST(AmbrelCli, BatchWithOneBrokenFile) {
    std::string files;
    for (const char* name : {"a", "b", "c", "d"}) files += " " + write(std::string(name) + ".svg", kArt);
    const std::string broken = write("broken.svg", "<svg");
    const fs::path out = tmpDir() / "out";
    // Removes the results of an earlier run, so the files found below come from this batch.
    fs::remove_all(out);
    const std::string plain = (tmpDir() / "plain.svg").string();
    // The files count from 0 in the order given: a gets seed 7, b 8, c 9, d 10 and the broken one
    // 11. The random bloat makes the seed visible in the result, and two workers let files finish
    // out of order.
    CliRun r = ambrel("apply swellix " + files + " " + broken + " --out-dir " + out.string() +
                      " --set bloat-factor=60 --set random-bloat=20 --seed 7 -j 2");
    // One failed file makes the code 1 although the other four are written.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("ambrel: " + broken + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 of 5 files failed"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / "broken.svg"));
    for (const char* name : {"a", "b", "c", "d"}) EXPECT_TRUE(fs::exists(out / (std::string(name) + ".svg"))) << name;
    // Random bloat: each file its own seed, and the seed alone decides (c is file 2: 7 + 2 = 8 + 1).
    EXPECT_NE(readText(out / "b.svg"), readText(out / "c.svg"));
    const fs::path again = tmpDir() / "again";
    fs::remove_all(again);
    ASSERT_EQ(ambrel("apply swellix " + (tmpDir() / "a.svg").string() + " " + (tmpDir() / "c.svg").string() +
                     " --out-dir " + again.string() + " --set bloat-factor=60 --set random-bloat=20 --seed 8")
                  .code,
              0);
    // c is the third file of one batch and the second of the other, and gets the seed 9 in both.
    // Equal files show that neither its place nor its neighbours matter.
    EXPECT_EQ(readText(out / "c.svg"), readText(again / "c.svg"));
    // A batch needs a folder, and takes neither -o nor --png.
    for (const char* extra : {"", " --out-dir o -o x.svg", " --out-dir o --png x.png"}) {
        SCOPED_TRACE(extra);
        EXPECT_EQ(ambrel("apply swellix " + files + extra).code, 64);
    }
}

// The progress line shows on a terminal for work over a second, never when
// stderr is a file, never with --quiet.
TEST(AmbrelCli, ProgressLineOnATerminalOnly) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    // Sixty thousand small triangles: the work has to last over a second before a progress line is
    // due.
    std::string big = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">";
    for (int i = 0; i < 60000; ++i)
        big += "<path d=\"M" + std::to_string(i % 1000) + " " + std::to_string(i % 997) + " L" +
               std::to_string(i * 7 % 1000) + " 5 L9 " + std::to_string(i * 13 % 1000) + " Z\"/>";
    const std::string in = write("big.svg", big + "</svg>"), out = (tmpDir() / "out.svg").string();
    const std::string slow = std::string(AMB_BINARY_DIR) + "/ambrel --plugins " + AMB_PLUGIN_DIR + " apply swellix " +
                             in + " -o " + out + " --set repeats=20 --repeat 30";  // seconds on a fast machine
    const std::string seen = (tmpDir() / "terminal.txt").string();
    // Runs the command under script(1), which gives it a terminal, and returns all that appeared
    // there. The usual helper cannot be used, as it sends stderr to a file. The command goes
    // inside single quotes, so it must contain none.
    auto onTerminal = [&](const std::string& extra) {
        fs::remove(seen);
        // The options make script quiet, flush its output at once and return the command's own
        // exit code, which the next line checks. Its log goes to /dev/null; the terminal's output
        // is what reaches the file.
        std::string cmd = "script -qfec '" + slow + extra + "' /dev/null > " + seen;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return readText(seen);
    };
    // A carriage return and the code that clears to the end of the line: the progress line is
    // drawn over itself instead of adding lines.
    EXPECT_NE(onTerminal("").find("\r\033[Kambrel: Swellix..."), std::string::npos);
    // Stricter than it looks: a terminal normally turns each newline into carriage return and
    // newline, so a quiet run must not print an ordinary line either.
    EXPECT_EQ(onTerminal(" --quiet").find('\r'), std::string::npos);
    // The same kind of work with stderr in a file, where not one byte is expected. Fewer repeats
    // are enough for this.
    CliRun r = ambrel("apply swellix " + in + " -o " + out + " --set repeats=20 --repeat 6");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// Files as other programs write them, each through a run of Kinkwell that
// changes nothing (every handle at 100 %): the result draws as the original
// does, reads back as the same document, and keeps what writing back must.
TEST(AmbrelCli, OtherProgramsFilesSurviveANoOpRun) {
    const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"100\">";
    struct Case {
        const char* name;
        std::string svg;
        std::vector<std::string> warnings;  // on stderr, in order
        std::vector<std::string> kept;      // in the written file, in this order
        std::vector<std::string> never;     // not in it
    };
    // In the recovered case the d offset counts from 0, so 22 is the x after the last L. The file
    // has six faults but five warnings are written out; the sixth, the circle's stroke width, is
    // only counted in the last line.
    const Case cases[] = {
        {"entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\" [\n"
         "<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n<!ENTITY st \"#00a000\">\n"
         "<!ENTITY Rect \"<rect x='10' y='10' width='40' height='30' fill='&st;'/>\">\n]>\n"
         "<svg xmlns=\"&ns_svg;\" width=\"120\" height=\"100\">&Rect;"
         "<path d=\"M60 60 C70 40 90 40 100 60\" stroke=\"&st;\" stroke-width=\"4\" fill=\"none\"/></svg>",
         {},
         {"xmlns=\"http://www.w3.org/2000/svg\"", "fill='#00a000'"},
         {"&amp;", "&Rect;"}},
        {"units",
         open + "<rect x=\"1rem\" y=\"2vh\" width=\"40Q\" height=\"3ch\" fill=\"#c00\"/>"
                "<path d=\"M10 80 H110\" stroke=\"#000\" stroke-width=\"0.5rem\" stroke-dasharray=\"10% 1vw\"/></svg>",
         {},
         {"stroke-dasharray=\"10% 1vw\""},
         {}},
        {"recovered",
         open + "\n<g fill=\"#0000ff\">\n<path id=\"half\" d=\"M10 10 L50 10 L50 40 Lx 3\"/>\n"
                "<polygon points=\"60,10 100,10 100,40 70\"/>\n<rect x=\"10\" y=\"50\" width=\"30\" height=\"30\" "
                "fill=\"nonsense\" transform=\"spin(4)\"/>\n<rect x=\"60\" y=\"50\" width=\"wide\" height=\"5\"/>\n"
                "<circle cx=\"90\" cy=\"80\" r=\"10\" stroke=\"#000\" stroke-width=\"thick\"/></g></svg>",
         {"in.svg:3:1: <path id=\"half\">: d offset 22: expected a number for 'L', found 'x'; the path is drawn up to there",
          "in.svg:4:1: <polygon>: points: an odd number of coordinates; the last is left out",
          "in.svg:5:1: <rect>: transform \"spin(4)\" is not understood; it counts as not given",
          "in.svg:5:1: <rect>: paint \"nonsense\" is not understood; it counts as not given",
          "in.svg:6:1: <rect>: width \"wide\" is not a length; it counts as not given",
          "1 more warning in the same file"},
         {"d=\"M10 10 L50 10 L50 40 Lx 3\"", "fill=\"nonsense\""},
         {}},
        {"written-back",
         open + "<title>T</title><desc>D</desc><rect width=\"0\" height=\"5\"/><path d=\"\"/>"
                "<defs><filter id=\"f\"><feColorMatrix values=\"0 0 1 0 0\n0 1 0 0 0\n1 0 0 0 0\n0 0 0 1 0\"/></filter></defs>"
                "<circle cx=\"30\" cy=\"30\" r=\"20\" fill=\"#f00\" filter=\"url(#f)\"/>"
                "<path d=\"M60 60\n L100 60\n L100 90 Z\" fill=\"#080\" data-note=\"two&#10;lines\"/>"
                "<g><title>G</title><rect x=\"70\" y=\"10\" width=\"30\" height=\"0\"/><ellipse cx=\"80\" cy=\"20\" rx=\"15\" ry=\"8\"/></g></svg>",
         {},
         {"<title>T</title>", "<desc>D</desc>", "<rect width=\"0\" height=\"5\"/>", "<path d=\"\"/>",
          "values=\"0 0 1 0 0\n0 1 0 0 0\n", "d=\"M60 60\n L100 60\n L100 90 Z\"", "data-note=\"two&#10;lines\"",
          "<title>G</title>", "<rect x=\"70\" y=\"10\" width=\"30\" height=\"0\"/>", "<ellipse"},
         {" id=\"art", "&#10;0 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses the name in.svg, which is why the expected warnings begin with it.
        const std::string in = write("in.svg", c.svg);
        const fs::path out = tmpDir() / (std::string(c.name) + ".svg");
        // All four reaches are set because the filter's defaults would pull the handles onto their
        // points; at 100 % each handle stays where it is.
        CliRun r = ambrel("apply kinkwell " + in + " -o " + out.string() +
                          " --set in-h=100 --set in-v=100 --set out-h=100 --set out-v=100");
        ASSERT_EQ(r.code, 0) << r.err;
        // Warnings: one line each, in file order.
        size_t at = 0;
        for (const std::string& w : c.warnings) {
            const size_t found = r.err.find(w, at);
            EXPECT_NE(found, std::string::npos) << w << "\n" << r.err;
            if (found != std::string::npos) at = found;
        }
        if (c.warnings.empty()) {
            EXPECT_EQ(r.err, "");
        }
        const std::string written = readText(out);
        size_t from = 0;
        for (const std::string& k : c.kept) {
            const size_t found = written.find(k, from);
            EXPECT_NE(found, std::string::npos) << k << "\n" << written;
            // Goes on behind the text just found, so the kept pieces must appear in the given
            // order and may not overlap.
            if (found != std::string::npos) from = found + k.size();
        }
        for (const std::string& n : c.never) EXPECT_EQ(written.find(n), std::string::npos) << n << "\n" << written;
        // Drawn alike, pixel by pixel.
        const test::PngPixels a = test::decodePng(test::librsvgPng(c.svg, 240)),
                              b = test::decodePng(test::librsvgPng(written, 240));
        // Both pictures are drawn by librsvg and not by the host, so a fault shared by the host's
        // reader and writer cannot hide a difference.
        ASSERT_TRUE(a.data && b.data);
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        // The pixels of the first picture that are not white, and the pixels where the two
        // pictures differ.
        int painted = 0, off = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const auto p = a.rgb(x, y), q = b.rgb(x, y);
                painted += p != std::array<int, 3>{255, 255, 255};
                for (int k = 0; k < 3; ++k)
                    if (std::abs(p[k] - q[k]) > 8) {
                        ++off;
                        // A pixel counts once even if several of its channels differ by more than
                        // 8.
                        break;
                    }
            }
        // Two blank pictures would agree as well; this makes sure that something was drawn.
        EXPECT_GT(painted, 200);
        EXPECT_EQ(off, 0);
        // Read back: the same document.
        Document before, after;
        auto s1 = svg::readSvgFile(in, before);
        auto s2 = svg::readSvgFile(out.string(), after);
        std::string why;
        // Equal pictures are not enough: the document read back must have the same structure. On a
        // difference the reason is filled in for the message.
        EXPECT_TRUE(before.equals(after, false, &why)) << why << "\n" << written;
    }
}

// A file whose entities would expand without end is refused before it can
// take the memory, in one line, and nothing is written.
TEST(AmbrelCli, RunawayEntitiesAreRefused) {
    std::string t = "<!DOCTYPE svg [<!ENTITY l0 \"lol\">";
    // Each entity is ten times the one before: l0 has 3 characters, l7 has 30 million and l9 would
    // have 3 billion. The file itself stays tiny, so its size gives no warning.
    for (int i = 1; i <= 9; ++i) {
        t += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) t += "&l" + std::to_string(i - 1) + ";";
        t += "\">";
    }
    t += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n<desc>&l9;</desc><rect width=\"9\" height=\"9\"/></svg>";
    const std::string in = write("laughs.svg", t);
    const fs::path out = tmpDir() / "never.svg";
    CliRun r = ambrel("apply kinkwell " + in + " -o " + out.string());
    EXPECT_EQ(r.code, 1);
    // The place is that of the reference in the text: third line, seventh column, right after the
    // six characters of <desc>. The entity named is the one used there, not an inner one.
    EXPECT_NE(r.err.find("laughs.svg:3:7: entity &l9; expands past 32 MB (entities within entities): the file is refused"),
              std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(out));
}

// Text the reader keeps as it is, named in the selection: apply says why the
// filter did not reach it, when the filter works on text.
TEST(AmbrelCli, ApplySaysWhyKeptTextIsOutOfReach) {
    const std::string in = write(
        "kept.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
        "width=\"300\" height=\"200\"><defs><path id=\"p\" d=\"M10 100 L290 100\"/></defs>\n"
        "<g inkscape:groupmode=\"layer\" inkscape:label=\"Type\"><text id=\"ok\" x=\"10\" y=\"30\">Plain</text>\n"
        "<text id=\"onpath\"><textPath href=\"#p\">along</textPath></text>\n"
        "<text id=\"down\" x=\"20\" y=\"60\" style=\"writing-mode:tb\">down</text></g>\n"
        "<text id=\"outside\" x=\"10\" y=\"190\" rotate=\"30\">turned</text></svg>");
    const std::string out = (tmpDir() / "out.svg").string();
    // The layer holds one ordinary text beside the two that are kept, so the filter has something
    // to work on and the run succeeds with messages.
    CliRun r = ambrel("apply glyphscatter " + in + " -o " + out + " --select layer:Type");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("kept.svg:3:1: <text id=\"onpath\">: kept as it is, out of Glyphscatter's reach: it runs "
                         "along a path"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("<text id=\"down\">: kept as it is, out of Glyphscatter's reach: it is written vertically"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("outside"), std::string::npos) << r.err;  // not in the layer selected
    // Named alone: nothing the filter can take, and it says why.
    r = ambrel("apply glyphscatter " + in + " -o " + out + " --select '#outside'");
    // With only a kept text selected nothing is left for the filter, so it refuses with 2, and the
    // reason must still be told.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("<text id=\"outside\">: kept as it is, out of Glyphscatter's reach: its characters are "
                         "moved one by one (rotate)"),
              std::string::npos)
        << r.err;
    // A filter that takes no text says nothing of it.
    r = ambrel("apply swellix " + in + " -o " + out + " --select all");
    // All objects are selected here, the kept texts too, yet a filter for paths would not have
    // changed them anyway, so a message would only mislead.
    EXPECT_EQ(r.err.find("kept as it is"), std::string::npos) << r.err;
}
