// The ambrel command line end to end with the real Kinkwell module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "host/core/document.h"
#include "host/svg/svg_io.h"

namespace fs = std::filesystem;
using namespace amb;
using namespace amb::host;

namespace {

// One folder per test: ctest runs the tests of this program in parallel.
fs::path tmpDir() {
    return fs::path(AMB_BINARY_DIR) / "cli-test" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

struct CliRun {
    int code;
    std::string err;
};

CliRun ambrel(const std::string& args) {
    fs::create_directories(tmpDir());
    std::string errFile = (tmpDir() / "stderr.txt").string();
    std::string cmd = std::string(AMB_BINARY_DIR) + "/ambrel --plugins " + AMB_PLUGIN_DIR + " " + args + " 2>" + errFile +
                      " >" + (tmpDir() / "stdout.txt").string();
    int rc = std::system(cmd.c_str());
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return {WEXITSTATUS(rc), ss.str()};
}

std::string write(const std::string& name, const std::string& text) {
    fs::create_directories(tmpDir());
    std::string p = (tmpDir() / name).string();
    std::ofstream(p) << text;
    return p;
}

// Two curved paths, every handle off its anchor.
const char* kArt =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100pt\" height=\"100pt\" viewBox=\"0 0 100 100\">"
    "<path id=\"a\" d=\"M10 10 C20 0 30 0 40 10 C50 20 50 30 40 40 C30 50 20 50 10 40\"/>"
    "<path id=\"b\" d=\"M60 60 C70 50 80 50 90 60\"/></svg>";

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<PathSegment> segments(const std::string& file, const std::string& id) {
    Document doc;
    auto src = svg::readSvgFile(file, doc);
    Art* a = doc.findById(id);
    return a ? a->segments() : std::vector<PathSegment>{};
}

bool onAnchor(const PathSegment& s) {
    return s.in.h == s.p.h && s.in.v == s.p.v && s.out.h == s.p.h && s.out.v == s.p.v;
}

}  // namespace

TEST(AmbrelCli, DefaultsPullEveryHandleOntoItsAnchor) {
    std::string in = write("art.svg", kArt), out = (tmpDir() / "out.svg").string();
    fs::remove(out);
    CliRun r = ambrel("apply kinkwell " + in + " -o " + out + " --png " + (tmpDir() / "out.png").string() + " --width 64");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* id : {"a", "b"})
        for (const PathSegment& s : segments(out, id)) EXPECT_TRUE(onAnchor(s)) << id;
    EXPECT_GT(fs::file_size(tmpDir() / "out.png"), 0u);
}

TEST(AmbrelCli, SkipPatternSelectionPresetAndRepeat) {
    std::string in = write("art.svg", kArt), out = (tmpDir() / "skip.svg").string();
    // Process 1, skip 1: points 0 and 2 change, 1 and 3 keep their handles; only #a is selected.
    std::string preset = (tmpDir() / "skip.preset").string();
    CliRun r = ambrel("apply Kinkwell... " + in + " -o " + out + " --select '#a' --set 4=1 --set 5=1 --save-preset " + preset);
    ASSERT_EQ(r.code, 0) << r.err;
    auto s = segments(out, "a");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(onAnchor(s[0]));
    EXPECT_FALSE(onAnchor(s[1]));
    EXPECT_TRUE(onAnchor(s[2]));
    EXPECT_FALSE(onAnchor(s[3]));
    EXPECT_FALSE(onAnchor(segments(out, "b")[0]));
    // The preset replays the same actions.
    std::string again = (tmpDir() / "preset.svg").string();
    ASSERT_EQ(ambrel("apply amb_kinkwell " + in + " -o " + again + " --select '#a' --preset " + preset).code, 0);
    auto p = segments(again, "a");
    for (size_t i = 0; i < s.size(); ++i) EXPECT_TRUE(sameBits(s[i], p[i])) << i;
    // 200 % twice more (linked) quadruples... from 200 %: each run doubles the reach.
    std::string rep = (tmpDir() / "repeat.svg").string();
    ASSERT_EQ(ambrel("apply kinkwell " + in + " -o " + rep + " --set 16=1 --set 8=200 --repeat 2").code, 0);
    auto orig = segments(in, "b"), tripled = segments(rep, "b");
    EXPECT_NEAR(tripled[0].out.h - tripled[0].p.h, 8 * (orig[0].out.h - orig[0].p.h), 1e-3);
}

TEST(AmbrelCli, CancelWritesTheDocumentUnchanged) {
    std::string in = write("art.svg", kArt), out = (tmpDir() / "cancel.svg").string();
    CliRun r = ambrel("apply kinkwell " + in + " -o " + out + " --set 8=50 --cancel");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("cancelled"), std::string::npos);
    auto a = segments(in, "a"), b = segments(out, "a");
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(sameBits(a[i], b[i]));
}

TEST(AmbrelCli, BadInputFailsWithOneLineAndWritesNothing) {
    std::string in = write("art.svg", kArt);
    std::string bad = write("bad.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 Q\"/></svg>");
    std::string notSvg = write("note.svg", "<note/>");
    struct Case {
        std::string args, expect;
    };
    const std::string out = (tmpDir() / "never.svg").string();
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
        fs::remove(out);
        CliRun r = ambrel(c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(AmbrelCli, ListDialogInspectRender) {
    std::string in = write("art.svg", kArt);
    ASSERT_EQ(ambrel("list").code, 0);
    ASSERT_EQ(ambrel("dialog kinkwell").code, 0);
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
    CliRun r = ambrel("demo -o " + demo.string() + " --examples " + examples.string() + " --width 64");
    ASSERT_EQ(r.code, 0) << r.err;
    // The entries as the page lists them: "ambrel apply MODULE examples/EXAMPLE -o N-NAME.svg ...".
    const std::string page = readText(demo / "index.html");
    const std::regex entry("ambrel apply (\\S+) examples/(\\S+) -o (\\S+\\.svg)");
    std::map<std::string, std::string> unchanged;  // example -> the host's writing of it, no filter run
    std::map<std::string, std::string> firstWith;  // written text -> the entry that wrote it
    int entries = 0;
    for (std::sregex_iterator m(page.begin(), page.end(), entry), end; m != end; ++m) {
        const std::string module = (*m)[1], example = (*m)[2], out = (*m)[3];
        SCOPED_TRACE(out + " (" + module + " on " + example + ")");
        ++entries;
        if (!unchanged.count(example)) {
            Document doc;
            auto src = svg::readSvgFile((examples / example).string(), doc);
            unchanged[example] = svg::writeSvg(doc, src.get());
        }
        const std::string written = readText(demo / out);
        ASSERT_FALSE(written.empty());
        EXPECT_TRUE(written != unchanged[example]) << "the run leaves " << example << " as it was";
        auto [it, fresh] = firstWith.emplace(written, out);
        EXPECT_TRUE(fresh) << "the same file as " << it->second;
    }
    // Every run the demo reports was found on the page.
    std::smatch runs;
    const std::string said = readText(tmpDir() / "stdout.txt");
    ASSERT_TRUE(std::regex_search(said, runs, std::regex("demo: (\\d+) runs"))) << said;
    EXPECT_EQ(entries, std::stoi(runs[1]));
    EXPECT_GE(entries, 9);  // one or more per filter
    // With the studio built beside ambrel, each entry shows its filter's dialog too.
    if (fs::is_regular_file(fs::path(AMB_BINARY_DIR) / "ambrel-studio")) {
        const std::regex dialog("<img src=\"(dialogs-[^\"]+-dialog\\.png)\">");
        int dialogs = 0;
        for (std::sregex_iterator m(page.begin(), page.end(), dialog), end; m != end; ++m, ++dialogs)
            EXPECT_TRUE(fs::is_regular_file(demo / std::string((*m)[1]))) << (*m)[1];
        EXPECT_EQ(dialogs, entries);
    }
}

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
    for (const char* label : {"Switch", "", "Vertical", "Interval", "Pts", "", "Horizontal", "Interval", "Pts", "",
                              "Start Angle", "o"}) {
        const std::string line =
            *label ? "\n  item -1 text \"" + std::string(label) + "\"\n" : std::string("\n  item -1 etched-line \"\"\n");
        size_t found = tilecast.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "after " << at << " in\n" << tilecast;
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
    std::string preset = write("in.preset", "move 40,30\n8=50\n");
    std::string saved = (tmpDir() / "saved.preset").string();
    CliRun r = ambrel("apply kinkwell " + in + " -o " + out + " --preset " + preset + " --save-preset " + saved);
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream s(saved);
    std::stringstream text;
    text << s.rdbuf();
    EXPECT_EQ(text.str(), "move 40,30\n8=50\n");
    r = ambrel("apply kinkwell " + in + " -o " + out + " --set '8=50;9=1' --save-preset " + saved);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("cannot be saved in a preset"), std::string::npos) << r.err;
}

// Each command registers itself from its own file; --help lists them all in
// their places, whatever order the files are linked in.
TEST(AmbrelCli, HelpListsEveryCommandInItsPlace) {
    ASSERT_EQ(ambrel("--help").code, 0);
    const std::string help = lastStdout();
    size_t at = help.find("Subcommands:\n");
    ASSERT_NE(at, std::string::npos) << help;
    for (const char* command : {"list", "about", "dialog", "inspect", "apply", "render", "demo"}) {
        size_t found = help.find("\n  " + std::string(command) + " ", at);
        EXPECT_NE(found, std::string::npos) << command << " after " << at << " in\n" << help;
        if (found != std::string::npos) at = found + 1;
    }
}
