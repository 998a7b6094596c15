// Glyphscatter through the real host and module: the worked examples, the
// character walk's limits, the draw order, and the three dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "glyphscatter/glyphscatter.h"
#include "host/core/core.h"
#include "host/core/text_stream.h"
#include "host/host.h"

namespace amb::host {
namespace {

using glyphscatter::GlyphscatterParams;
using Action = ScriptDriver::Action;

// Drives the filter end to end: each test puts styled text into the host's document, answers the
// filter's dialogs through a driver, and compares the text's styles, the document or the kept
// parameter record with worked values. A fixed list of actions goes through runScript; a test that
// must look at a dialog while it is open uses callbacks and runWith. The record outlives a run, so
// a later run in the same test opens with what the earlier one accepted. Tests that loop over
// cases dispose of their text before the next pass.
constexpr int32_t kOkItem = 1;

// Runs a handler per dialog resource; a dialog left open is confirmed with OK.
class CallbackDriver : public DialogDriver {
public:
    // Keyed by dialog resource id. Pressing a button that opens another dialog inside one handler
    // calls run again for that dialog, so handlers nest and the inner one finishes before the
    // outer press returns.
    std::map<int32_t, std::function<void(DialogModel&)>> handlers;
    // A dialog without a handler is accepted at once. The isOpen test matters because a handler
    // may have pressed OK or Cancel itself, and then there is nothing left to confirm.
    void run(DialogModel& dialog) override {
        auto it = handlers.find(dialog.resourceId());
        if (it != handlers.end()) it->second(dialog);
        if (dialog.isOpen()) dialog.press(kOkItem);
    }
};

// In the main dialog, 1 is OK, 2 Cancel, 27 Randomise and 30 Reset, while 28 opens kFill and 29
// opens kLimits. Its attributes come as switch, amount and mode: 4, 5, 7 for size, 8, 9, 11 for
// shift, 12, 13, 15 for tracking, 16, 17, 19 and 20, 21, 23 for the two scales. Items 1xx belong
// to kFill and 2xx to kLimits.
constexpr int32_t kMain = 16100, kFill = 16200, kLimits = 16300;

class GlyphscatterTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.loadPluginFolder(AMB_PLUGIN_DIR);
        filter = host.findFilter("glyphscatter");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use filter
        // without checking it again.
        ASSERT_NE(filter, nullptr);
        layer = doc().addLayer("Layer 1");
        // A fixed seed makes the random modes repeat from run to run, so a test that expects two
        // sets of draws to differ cannot fail by chance.
        host.core().setSeed(7);
    }

    Document& doc() { return host.core().document(); }

    // A selected text with black process fill, no stroke colour (grey 0) and a
    // stroke width of 1.
    Art* addText(const std::string& chars, ArtType type = kTextArt) {
        Art* art = doc().addArt(layer, type);
        doc().setText(art, chars);
        TextStorage* t = doc().editText(art);
        // An empty text has no character 0 to read a style from, so it starts from a default
        // style, and the write below is skipped for it.
        PathStyle ps = t->empty() ? PathStyle{} : t->paintStyleAt(0);
        ps.fillPaint = 1;
        ps.fill.color = Color{};
        ps.fill.color.kind = kFourColor;
        ps.fill.color.c[3] = 1.0f;
        ps.strokePaint = 0;
        ps.stroke.color = Color{};
        // The stroke has the four-colour kind although its paint is off, so the CMYK model applies
        // to it once a test turns stroke on; a colour of another kind would be left alone.
        ps.stroke.color.kind = kFourColor;
        ps.stroke.width = 1.0f;
        if (!t->empty()) t->setPaintStyle(0, t->size(), ps);
        doc().setSelected(art, true);
        return art;
    }

    // Plays the actions in order, each going to the dialog open at that moment. A script need not
    // end with OK, since the main dialog is accepted when the actions run out. A driver error
    // fails the test here, apart from the filter's own result.
    ErrorCode runScript(std::vector<Action> actions) {
        ScriptDriver driver(std::move(actions));
        host.setDriver(&driver);
        const ErrorCode result = host.runFilter(*filter);
        EXPECT_EQ(driver.error(), "");
        // The driver is a local of this function, so the host must let go of it before the return;
        // otherwise it would keep a pointer to a dead object.
        host.setDriver(nullptr);
        return result;
    }

    // Takes the driver from the caller, so one driver can serve several runs with its handlers
    // replaced in between. The host forgets it after each run.
    ErrorCode runWith(CallbackDriver& driver) {
        host.setDriver(&driver);
        const ErrorCode result = host.runFilter(*filter);
        host.setDriver(nullptr);
        return result;
    }

    // The record is reached through a handle, a pointer to a pointer, and is null until the filter
    // has made one. The result points at the live record, so a test that needs the earlier values
    // must copy them before the next run.
    GlyphscatterParams* record() { return filter->record ? static_cast<GlyphscatterParams*>(*filter->record) : nullptr; }

    // Collects one style field for every character in text order, whatever order the filter
    // visited them in. The field is chosen by member pointer, for example &CharStyle::size.
    static std::vector<float> column(const Art* art, float CharStyle::*member) {
        std::vector<float> out;
        for (size_t i = 0; i < art->text()->size(); ++i) out.push_back(art->text()->charStyleAt(i).*member);
        return out;
    }

    // Size, shift and tracking off: a base for testing one attribute.
    static std::vector<Action> attributesOff() {
        // These three switches are on by default, so a test of one attribute has to turn the
        // others off; otherwise their draws and changes would mix into the result.
        return {ScriptDriver::set(4, "0"), ScriptDriver::set(8, "0"), ScriptDriver::set(12, "0")};
    }

    static std::vector<Action> join(std::vector<Action> a, const std::vector<Action>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    Host host;
    FilterEntry* filter = nullptr;
    Layer* layer = nullptr;
};

TEST_F(GlyphscatterTest, DownhillPulseOnShift) {
    for (const char* reverse : {"0", "1"}) {
        SCOPED_TRACE(std::string("reverse ") + reverse);
        Art* art = addText("abcde");
        // Item 8 comes twice: attributesOff clears it and this later action sets it again. Mode 6
        // multiplies the amount 2 by a counter running 1, 2, 3, and item 223 is cleared in the
        // limits dialog.
        auto script = join(attributesOff(), {ScriptDriver::set(8, "1"), ScriptDriver::set(9, "2"),
                                             ScriptDriver::set(11, "6"), ScriptDriver::set(25, "3"),
                                             ScriptDriver::set(24, reverse), ScriptDriver::press(29),
                                             ScriptDriver::set(223, "0"), ScriptDriver::press(1)});
        ASSERT_EQ(runScript(script), kNoErr);
        // The counter follows the walk, which starts at the last character: e gets 1 x 2 = 2, d 4,
        // c 6, then it wraps and b gets 2 and a 4. Reverse changes the position number, not this
        // order, so both passes expect the same list.
        EXPECT_EQ(column(art, &CharStyle::baselineShift), (std::vector<float>{4, 2, 6, 4, 2}));
        // Every stream and match list is given back; only the record stays with the host.
        EXPECT_EQ(text::openStreamCount(), 0u);
        EXPECT_EQ(host.core().memory().outstandingHandles(), 1u) << host.core().memory().describeOutstanding();
        // The text is still selected; left in place, it would be walked again in the next pass.
        doc().disposeArt(art);
    }
}

TEST_F(GlyphscatterTest, PositionOnSizeWithLimits) {
    for (const auto& [reverse, expected] : std::vector<std::pair<const char*, std::vector<float>>>{
             {"0", {3, 10, 20, 30, 40}}, {"1", {40, 30, 20, 10, 3}}}) {
        SCOPED_TRACE(std::string("reverse ") + reverse);
        Art* art = addText("abcde");
        // Mode 2 multiplies the amount by the position k, counted from 0. Clearing 222 makes the
        // result replace the character's size instead of being added to it.
        auto script = join(attributesOff(), {ScriptDriver::set(4, "1"), ScriptDriver::set(5, "10"),
                                             ScriptDriver::set(7, "2"), ScriptDriver::set(24, reverse),
                                             ScriptDriver::press(29), ScriptDriver::set(222, "0"),
                                             ScriptDriver::press(1)});
        ASSERT_EQ(runScript(script), kNoErr);
        // With amount 10, k = 0 gives 0, which the lower limit raises to 3, and k = 1 to 4 give 10
        // to 40. Reverse counts k from the last character, so the same values appear mirrored.
        EXPECT_EQ(column(art, &CharStyle::size), expected);
        doc().disposeArt(art);
    }
}

TEST_F(GlyphscatterTest, LimitsEnteredReversedAreOrderedPerRun) {
    Art* art = addText("abcdefgh");
    auto script = join(attributesOff(), {ScriptDriver::set(4, "1"), ScriptDriver::set(5, "100"),
                                         ScriptDriver::set(7, "2"), ScriptDriver::press(29),
                                         ScriptDriver::set(202, "50"), ScriptDriver::set(203, "10"),
                                         ScriptDriver::set(222, "0"), ScriptDriver::press(1)});
    ASSERT_EQ(runScript(script), kNoErr);
    // The values before limiting are 0, 100, 200 and so on up to 700. Limits entered as 50 and 10
    // work as the range 10 to 50, so the first character rises to 10 and the others drop to 50.
    EXPECT_EQ(column(art, &CharStyle::size), (std::vector<float>{10, 50, 50, 50, 50, 50, 50, 50}));
    EXPECT_EQ(record()->sizeMin, 50.0f);  // the record keeps them as entered
    EXPECT_EQ(record()->sizeMax, 10.0f);
}

TEST_F(GlyphscatterTest, AccumulateAcrossOnHorizontalScale) {
    Art* art = addText("abcd");
    auto script = join(attributesOff(), {ScriptDriver::set(16, "1"), ScriptDriver::set(17, "50"),
                                         ScriptDriver::set(19, "2")});
    ASSERT_EQ(runScript(script), kNoErr);
    // The result is added to the existing scale of 100. The last character is visited first and
    // takes +50, giving 150; the other three take -50, giving 50.
    EXPECT_EQ(column(art, &CharStyle::horizontalScale), (std::vector<float>{50, 50, 50, 150}));
}

TEST_F(GlyphscatterTest, FillGradientAndTarget) {
    struct Case {
        const char* text;
        const char* mode;
        const char* cyan;
        const char* reverse;
        std::vector<float> expected;
    };
    // Entered percentages become fractions, so 10 is 0.1. Mode 1 adds (k + 1) times the amount:
    // 0.1 on the first character and 0.5 on the fifth. Mode 12 moves each channel toward the
    // entered value by (k + 1) / n, so cyan goes from 0 to 1 over four characters in steps of
    // 0.25.
    const Case cases[] = {
        {"abcde", "1", "10", "0", {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}},
        {"abcde", "1", "10", "1", {0.5f, 0.4f, 0.3f, 0.2f, 0.1f}},
        {"abcd", "12", "100", "0", {0.25f, 0.5f, 0.75f, 1.0f}},
        {"abc", "1", "-10", "0", {-0.1f, -0.2f, -0.3f}},  // below 0 goes to the host as computed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + " reverse " + c.reverse);
        Art* art = addText(c.text);
        auto script = join(attributesOff(),
                           {ScriptDriver::set(24, c.reverse), ScriptDriver::press(28), ScriptDriver::set(103, "1"),
                            ScriptDriver::set(104, c.mode), ScriptDriver::set(105, c.cyan), ScriptDriver::set(107, "0"),
                            ScriptDriver::set(109, "0"), ScriptDriver::set(111, "0"), ScriptDriver::press(1)});
        ASSERT_EQ(runScript(script), kNoErr);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const Color& col = art->text()->paintStyleAt(i).fill.color;
            EXPECT_NEAR(col.c[0], c.expected[i], 1e-6) << "character " << i;
            EXPECT_EQ(col.c[1], 0.0f);
            // Black entered 0: kept at 1 by the gradient, moved toward 0 by the target.
            const float black = std::string(c.mode) == "1" ? 1.0f : 1.0f - static_cast<float>(i + 1) / 4.0f;
            EXPECT_NEAR(col.c[3], black, 1e-6) << "character " << i;
        }
        doc().disposeArt(art);
    }
}

// The walk counts characters, however many bytes each takes: the k-th
// character gets the k-th value, and the target is reached on the last.
TEST_F(GlyphscatterTest, SequencesGoByCharacterNotByte) {
    // Seven characters in eleven bytes. A hex escape swallows every hex digit that follows it, so
    // the letter after \xA9 has to be one that is not a hex digit, as x is.
    const std::string text = "Caf\xC3\xA9\xE2\x80\x93\xCE\xA9x";  // Cafe acute, en dash, Omega, x
    Art* art = addText(text);
    auto sizes = join(attributesOff(), {ScriptDriver::set(4, "1"), ScriptDriver::set(5, "10"),
                                        ScriptDriver::set(7, "2"), ScriptDriver::press(29),
                                        ScriptDriver::set(222, "0"), ScriptDriver::press(1)});
    ASSERT_EQ(runScript(sizes), kNoErr);
    EXPECT_EQ(art->text()->text(), text);
    // The seventh character has k = 6 and gets 60. Counting bytes would put it at k = 10 and give
    // 100.
    EXPECT_EQ(column(art, &CharStyle::size), (std::vector<float>{3, 10, 20, 30, 40, 50, 60}));
    doc().disposeArt(art);

    art = addText("Caf\xC3\xA9");
    auto target = join(attributesOff(), {ScriptDriver::press(28), ScriptDriver::set(103, "1"),
                                         ScriptDriver::set(104, "12"), ScriptDriver::set(105, "100"),
                                         ScriptDriver::set(107, "0"), ScriptDriver::set(109, "0"),
                                         ScriptDriver::set(111, "0"), ScriptDriver::press(1)});
    ASSERT_EQ(runScript(target), kNoErr);
    // Four characters although the string has five bytes. The target mode divides by this count,
    // so the steps are 0.25 and the last character reaches the full 1.
    ASSERT_EQ(art->text()->size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(art->text()->paintStyleAt(i).fill.color.c[0], 0.25f * static_cast<float>(i + 1), 1e-6) << i;
}

TEST_F(GlyphscatterTest, OneCharacterText) {
    Art* art = addText("x");
    for (const char* reverse : {"0", "1"}) {
        auto script = join(attributesOff(), {ScriptDriver::set(4, "1"), ScriptDriver::set(5, "10"),
                                             ScriptDriver::set(7, "2"), ScriptDriver::set(24, reverse),
                                             ScriptDriver::press(29), ScriptDriver::set(222, "0"),
                                             ScriptDriver::press(1)});
        // The second pass reuses the same text, now at size 3. That does no harm, because with 222
        // cleared the old size does not enter the result.
        ASSERT_EQ(runScript(script), kNoErr);
        EXPECT_EQ(column(art, &CharStyle::size), (std::vector<float>{3}));  // k = 0: V = 0, then the limit
    }
}

TEST_F(GlyphscatterTest, AtMostTenThousandCharactersPerText) {
    const size_t length = 10050;
    for (const char* reverse : {"0", "1"}) {
        SCOPED_TRACE(std::string("reverse ") + reverse);
        Art* art = addText(std::string(length, 'm'));
        auto script = join(attributesOff(), {ScriptDriver::set(4, "1"), ScriptDriver::set(5, "10"),
                                             ScriptDriver::set(7, "1"), ScriptDriver::set(24, reverse),
                                             ScriptDriver::press(29), ScriptDriver::set(222, "0"),
                                             ScriptDriver::press(1)});
        ASSERT_EQ(runScript(script), kNoErr);
        const std::vector<float> sizes = column(art, &CharStyle::size);
        // Without reverse the first 10000 characters are changed; with it the last 10000, which
        // start at index 10050 - 10000 = 50. Mode 1 gives each of them size 10, while the rest
        // keep their starting size of 12.
        const size_t firstDone = reverse[0] == '0' ? 0 : length - 10000;
        size_t changed = 0;
        for (size_t i = 0; i < length; ++i) {
            const bool inRange = i >= firstDone && i < firstDone + 10000;
            if (sizes[i] == 10.0f) ++changed;
            if (inRange != (sizes[i] == 10.0f)) {
                ADD_FAILURE() << "character " << i << " has size " << sizes[i];
                // Stops at the first wrong character, so a shifted range does not print thousands
                // of failures. The count checked below is then incomplete.
                break;
            }
        }
        EXPECT_EQ(changed, 10000u);
        doc().disposeArt(art);
    }
}

TEST_F(GlyphscatterTest, DrawsInTheStatedOrder) {
    Art* art = addText("q");
    CallbackDriver driver;
    driver.handlers[kMain] = [&](DialogModel& d) {
        // Must come first: with Preview on, the changes that follow could run the filter and use
        // up draws before OK.
        d.setValue(3, "0");  // no previews: the go step takes the scripted draws
        d.setValue(5, "10");
        d.setValue(9, "10");
        d.setValue(13, "10");
        d.setValue(16, "1");
        d.setValue(17, "100");
        d.setValue(20, "1");
        d.setValue(21, "100");
        d.press(29);
        d.press(28);
        // Set after both option dialogs have closed and just before OK, so the go step takes the
        // first draw. With one character, each attribute or channel uses one draw, fourteen in
        // all.
        host.core().setScriptedRandom({0.5f, 0.2f, 0.3f, 0.4f, 0.6f,   // size, shift, tracking, h, v
                                       0.1f, 0.2f, 0.3f, 0.4f,         // fill c, m, y, k
                                       0.5f, 0.6f, 0.7f, 0.8f,         // stroke c, m, y, k
                                       0.9f});                         // weight
        d.press(kOkItem);
    };
    // Clearing 222 makes size 0.5 x 10 = 5 rather than 12 + 5. The other attributes are still
    // added to what the character has, so horizontal scale becomes 100 + 0.4 x 100 = 140.
    driver.handlers[kLimits] = [](DialogModel& d) { d.setValue(222, "0"); };
    driver.handlers[kFill] = [](DialogModel& d) {
        d.setValue(103, "1");
        d.setValue(104, "6");
        for (int id : {105, 107, 109, 111}) d.setValue(id, "10");
        d.setValue(113, "1");
        d.setValue(114, "6");
        for (int id : {115, 117, 119, 121}) d.setValue(id, "20");
        d.setValue(123, "1");
        d.setValue(124, "5");
        d.setValue(125, "2");
    };
    ASSERT_EQ(runWith(driver), kNoErr);
    const CharStyle& cs = art->text()->charStyleAt(0);
    EXPECT_FLOAT_EQ(cs.size, 5.0f);
    EXPECT_FLOAT_EQ(cs.baselineShift, 2.0f);
    EXPECT_FLOAT_EQ(cs.tracking, 3.0f);
    EXPECT_FLOAT_EQ(cs.horizontalScale, 140.0f);
    EXPECT_FLOAT_EQ(cs.verticalScale, 160.0f);
    const PathStyle& ps = art->text()->paintStyleAt(0);
    // Mode 6 adds draw times amount to each channel: cyan 0 + 0.1 x 0.1 = 0.01, and black, which
    // starts at 1, 1 + 0.4 x 0.1 = 1.04. The sum is not cut off at 1.
    const float fill[4] = {0.01f, 0.02f, 0.03f, 1.04f};
    const float stroke[4] = {0.1f, 0.12f, 0.14f, 0.16f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(ps.fill.color.c[i], fill[i]) << i;
        EXPECT_FLOAT_EQ(ps.stroke.color.c[i], stroke[i]) << i;
    }
    EXPECT_EQ(ps.strokePaint, 1);
    // The width starts at 1 and gains 0.9 x 2 = 1.8.
    EXPECT_FLOAT_EQ(ps.stroke.width, 2.8f);
}

TEST_F(GlyphscatterTest, ColourOfAnotherKindThanTheModelIsKept) {
    Art* art = addText("ab");
    TextStorage* t = doc().editText(art);
    PathStyle rgb = t->paintStyleAt(1);
    rgb.fillPaint = 0;
    rgb.fill.color = Color{};
    rgb.fill.color.kind = kThreeColor;
    rgb.fill.color.c[0] = 0.25f;
    // The second argument is a count, so this changes the character at index 1 and leaves the
    // first one four-colour.
    t->setPaintStyle(1, 1, rgb);
    auto script = join(attributesOff(), {ScriptDriver::press(28), ScriptDriver::set(103, "1"),
                                         ScriptDriver::set(104, "0"), ScriptDriver::set(105, "50"),
                                         ScriptDriver::press(1)});
    ASSERT_EQ(runScript(script), kNoErr);
    EXPECT_FLOAT_EQ(art->text()->paintStyleAt(0).fill.color.c[0], 0.5f);  // CMYK: entered cyan added
    const PathStyle& second = art->text()->paintStyleAt(1);
    EXPECT_EQ(second.fillPaint, 1);                 // the paint flag is still set
    EXPECT_EQ(second.fill.color.c[0], 0.25f);       // the RGB colour is left as it was
}

TEST_F(GlyphscatterTest, WeightWithoutStrokeColourSetsStrokePaint) {
    Art* art = addText("abc");
    auto script = join(attributesOff(), {ScriptDriver::press(28), ScriptDriver::set(123, "1"),
                                         ScriptDriver::set(124, "10"), ScriptDriver::set(125, "0"),
                                         ScriptDriver::press(1)});
    ASSERT_EQ(runScript(script), kNoErr);
    // Stroke paint starts at 0 in addText, and no stroke colour is switched on in the script, so
    // the weight setting alone must have turned it on. The width is 1 x 0 = 0.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(art->text()->paintStyleAt(i).strokePaint, 1);
        EXPECT_EQ(art->text()->paintStyleAt(i).stroke.width, 0.0f);  // multiplied by 0
    }
}

TEST_F(GlyphscatterTest, EverythingOffRewritesCharactersUnchanged) {
    addText("Hello, type");
    // A deep comparison needs a copy taken before the run, since the filter writes into the live
    // document.
    auto before = doc().clone();
    ASSERT_EQ(runScript(attributesOff()), kNoErr);
    std::string why;
    EXPECT_TRUE(doc().equals(*before, false, &why)) << why;
}

TEST_F(GlyphscatterTest, EveryTextObjectWalkedOnceEmptyOnesSkipped) {
    Art* text = addText("ab");
    Art* run = addText("cd", kTextRunArt);
    Art* onPath = addText("ef", kTextPathArt);
    Art* empty = addText("");
    auto script = join(attributesOff(), {ScriptDriver::set(4, "1"), ScriptDriver::set(5, "5"),
                                         ScriptDriver::set(7, "1")});
    ASSERT_EQ(runScript(script), kNoErr);
    // Each kind of text object gets 12 + 5 = 17 once. A text walked twice would show 22.
    for (Art* art : {text, run, onPath}) EXPECT_EQ(column(art, &CharStyle::size), (std::vector<float>{17, 17}));
    EXPECT_TRUE(empty->text()->empty());
    EXPECT_TRUE(empty->selected());
}

TEST_F(GlyphscatterTest, NothingSelected) {
    Art* art = addText("abc");
    doc().setSelected(art, false);
    // The document now holds an unselected text and a path, so there is no selected text for the
    // filter to work on.
    doc().addArt(layer, kPathArt);
    EXPECT_EQ(runScript({}), kBadSelectionErr);
}

TEST_F(GlyphscatterTest, OkKeepsThePreviewShown) {
    addText("randomised");
    std::unique_ptr<Document> shown;
    CallbackDriver driver;
    driver.handlers[kMain] = [&](DialogModel& d) {
        d.setValue(5, "50");
        auto first = doc().clone();
        d.press(27);  // Randomise: new draws
        // The random size mode is on by default, so new draws must change the text. This also
        // makes the final comparison meaningful: an OK that drew again would not match the preview
        // that was copied.
        EXPECT_FALSE(doc().equals(*first));
        shown = doc().clone();
        d.press(kOkItem);
    };
    ASSERT_EQ(runWith(driver), kNoErr);
    ASSERT_TRUE(shown);
    std::string why;
    EXPECT_TRUE(doc().equals(*shown, false, &why)) << why;
}

TEST_F(GlyphscatterTest, PreviewOffLeavesTheDocumentUntilOk) {
    Art* art = addText("abc");
    // Accepted with Preview off and every attribute off: the text stays as it was.
    ASSERT_EQ(runScript(join({ScriptDriver::set(3, "0")}, attributesOff())), kNoErr);
    auto before = doc().clone();
    CallbackDriver driver;
    driver.handlers[kMain] = [&](DialogModel& d) {
        d.setValue(4, "1");
        d.setValue(5, "60");
        d.setValue(7, "1");
        EXPECT_TRUE(doc().equals(*before));  // nothing shown while Preview is off
        d.press(kOkItem);
    };
    ASSERT_EQ(runWith(driver), kNoErr);
    // 12 + 60 = 72 for each character. The amount is added once, at OK, as nothing was applied
    // while the dialog was open.
    EXPECT_EQ(column(art, &CharStyle::size), (std::vector<float>{72, 72, 72}));  // the go step ran once more
}

TEST_F(GlyphscatterTest, CancelUndoesAllThreeDialogs) {
    addText("keep me");
    ASSERT_EQ(runScript({ScriptDriver::set(5, "7")}), kNoErr);  // a record with accepted values
    const GlyphscatterParams accepted = *record();
    auto before = doc().clone();
    // Both option dialogs are accepted with press(1) before press(2) cancels the main one, so
    // their changes have already been taken over and Cancel must undo them as well.
    auto script = std::vector<Action>{
        ScriptDriver::set(5, "40"),  ScriptDriver::set(7, "3"),    ScriptDriver::set(24, "1"),
        ScriptDriver::press(28),     ScriptDriver::set(103, "1"),  ScriptDriver::set(102, "1"),
        ScriptDriver::set(105, "99"), ScriptDriver::set(123, "1"), ScriptDriver::press(1),
        ScriptDriver::press(29),     ScriptDriver::set(202, "60"), ScriptDriver::set(224, "0"),
        ScriptDriver::press(1),      ScriptDriver::press(2)};
    EXPECT_EQ(runScript(script), kCanceledErr);
    std::string why;
    EXPECT_TRUE(doc().equals(*before, false, &why)) << why;
    // Compares the whole record byte by byte, not only the settings changed above, so remembered
    // dialog places are covered too.
    EXPECT_EQ(std::memcmp(record(), &accepted, sizeof accepted), 0);
}

TEST_F(GlyphscatterTest, ColourModelSwitchKeepsBothSets) {
    addText("abc");
    CallbackDriver driver;
    driver.handlers[kMain] = [](DialogModel& d) { d.press(28); };
    driver.handlers[kFill] = [](DialogModel& d) {
        auto label = [&](int32_t id) { return d.item(id)->text; };
        EXPECT_EQ(label(127), "Cyan");
        EXPECT_EQ(label(130), "Black");
        EXPECT_EQ(label(134), "Black");
        d.setValue(105, "10");
        d.setValue(121, "-40");
        d.setValue(102, "1");
        EXPECT_EQ(label(127), "Red");
        EXPECT_EQ(label(129), "Blue");
        EXPECT_EQ(label(130), "");
        EXPECT_EQ(label(131), "Red");
        // These four items are the black rows of fill and stroke, field and slider, which RGB has
        // no use for.
        for (int32_t id : {111, 112, 121, 122}) EXPECT_FALSE(d.item(id)->visible) << id;
        EXPECT_TRUE(d.item(109)->visible);
        // The same field now shows the RGB set's own value, not the 10 typed for cyan. Each model
        // has its own stored amounts, and switching swaps which set the fields show.
        EXPECT_EQ(d.item(105)->value, 1.0);  // the stored RGB value
        EXPECT_EQ(d.item(106)->maxValue, 255.0);
        d.setValue(105, "200");
        d.setValue(102, "2");
        EXPECT_EQ(label(127), "Grey");
        EXPECT_EQ(label(128), "");
        EXPECT_FALSE(d.item(107)->visible);
        d.setValue(102, "0");
        EXPECT_EQ(label(128), "Magenta");
        EXPECT_TRUE(d.item(111)->visible);
        // Back in CMYK, the amounts typed before the two switches return, and the slider's maximum
        // goes from 255 back to 100.
        EXPECT_EQ(d.item(105)->value, 10.0);
        EXPECT_EQ(d.item(121)->value, -40.0);
        EXPECT_EQ(d.item(106)->maxValue, 100.0);
    };
    ASSERT_EQ(runWith(driver), kNoErr);
    EXPECT_EQ(record()->colourModel, 0);
    EXPECT_EQ(record()->fillCmyk[0], 10.0f);
    EXPECT_EQ(record()->strokeCmyk[3], -40.0f);
    EXPECT_EQ(record()->fillRgb[0], 200.0f);
    // Grey was shown but not edited, so it still has its starting value.
    EXPECT_EQ(record()->fillGrey, 1.0f);
}

TEST_F(GlyphscatterTest, OptionDialogsRunNoPreviewOnOpening) {
    addText("abc");
    CallbackDriver driver;
    int64_t redraws = 0;
    driver.handlers[kMain] = [&](DialogModel& d) {
        // Read once the main dialog is open, so redraws made before this point do not count. The
        // two option dialogs have no handlers and are accepted at once, so neither opening nor
        // accepting them unchanged may redraw.
        redraws = host.core().redrawCount();
        d.press(28);
        d.press(29);
        EXPECT_EQ(host.core().redrawCount(), redraws);
    };
    ASSERT_EQ(runWith(driver), kNoErr);
}

TEST_F(GlyphscatterTest, AllThreeDialogsReopenWhereTheyWere) {
    addText("abc");
    // Each move applies to the dialog open at that moment. The final OK is needed for the places
    // to be kept, as Cancel restores the record.
    ASSERT_EQ(runScript({ScriptDriver::move(100, 50), ScriptDriver::press(28), ScriptDriver::move(30, 40),
                         ScriptDriver::set(103, "1"), ScriptDriver::press(1), ScriptDriver::press(29),
                         ScriptDriver::move(60, 70), ScriptDriver::set(222, "0"), ScriptDriver::press(1)}),
              kNoErr);
    std::map<int32_t, IntRect> seen;
    CallbackDriver driver;
    driver.handlers[kMain] = [&](DialogModel& d) {
        seen[kMain] = d.bounds();
        d.press(28);
        d.press(29);
    };
    driver.handlers[kFill] = [&](DialogModel& d) { seen[kFill] = d.bounds(); };
    driver.handlers[kLimits] = [&](DialogModel& d) { seen[kLimits] = d.bounds(); };
    ASSERT_EQ(runWith(driver), kNoErr);
    EXPECT_EQ(seen[kMain].left, 100);
    EXPECT_EQ(seen[kMain].top, 50);
    EXPECT_EQ(seen[kFill].left, 30);
    EXPECT_EQ(seen[kFill].top, 40);
    EXPECT_EQ(seen[kLimits].left, 60);
    EXPECT_EQ(seen[kLimits].top, 70);
}

TEST_F(GlyphscatterTest, ResetRestoresEverySettingAndPreviews) {
    addText("abc");
    // A cancelled first run still leaves a record behind, holding the defaults, which gives the
    // later comparison its reference.
    ASSERT_EQ(runScript({ScriptDriver::press(2)}), kCanceledErr);  // first use: the defaults
    const GlyphscatterParams defaults = *record();
    CallbackDriver driver;
    driver.handlers[kMain] = [&](DialogModel& d) {
        d.setValue(15, "4");
        d.setValue(3, "0");
        d.setValue(25, "33");
        d.press(28);
        d.press(29);
        // Taken while Preview is off and after both option dialogs have closed, so an increase can
        // only come from Reset.
        const int64_t redraws = host.core().redrawCount();
        d.press(30);
        EXPECT_GT(host.core().redrawCount(), redraws);  // Preview is on again: a preview of the defaults
        const ItemModel* tracking = d.item(15);
        // A fatal assertion inside a lambda leaves only the lambda. Here it prevents indexing the
        // entries with a negative number; the driver would then confirm the dialog and the test
        // would go on.
        ASSERT_GE(tracking->activeEntry, 0);
        EXPECT_EQ(tracking->entries[tracking->activeEntry].text, " Random < Entered");
        EXPECT_EQ(d.item(3)->value, 1.0);
        EXPECT_EQ(d.item(26)->value, 10.0);
        d.press(kOkItem);
    };
    driver.handlers[kFill] = [](DialogModel& d) {
        d.setValue(102, "1");
        d.setValue(103, "1");
        d.setValue(113, "1");
    };
    driver.handlers[kLimits] = [](DialogModel& d) {
        d.setValue(202, "80");
        d.setValue(219, "5");
        d.setValue(226, "0");
    };
    ASSERT_EQ(runWith(driver), kNoErr);
    // Compares only the bytes before goMode, so the settings must stay ahead of that field in the
    // struct. What follows, such as the saved dialog places, is not restored by Reset.
    const size_t settings = offsetof(GlyphscatterParams, goMode);
    EXPECT_EQ(std::memcmp(record(), &defaults, settings), 0);
    EXPECT_EQ(record()->fillDialogBoundsSaved, 1);  // remembered places stay
}

// The pulse is a whole number in an edit field of five decimal places: it
// shows as one, however it got there (init, its slider, typing, Reset).
TEST_F(GlyphscatterTest, PulseFieldShowsTheWholeNumberToFivePlaces) {
    addText("abc");
    CallbackDriver driver;
    std::vector<std::string> shown;
    driver.handlers[kMain] = [&](DialogModel& d) {
        auto pulse = [&] { return d.item(25)->text; };
        shown.push_back(pulse());
        shown.push_back(d.item(5)->text);  // a float field beside it: Size
        // Item 26 is the slider for the pulse field 25, and each must follow the other: here the
        // slider moves the field, below the field moves the slider.
        d.setValue(26, "33");
        shown.push_back(pulse());
        d.setValue(25, "7");
        shown.push_back(pulse());
        EXPECT_EQ(d.item(26)->value, 7.0);
        d.setValue(25, "99");  // clamped to 40
        shown.push_back(pulse());
        d.press(30);
        shown.push_back(pulse());
        // The handler ends without pressing OK, so the driver accepts the dialog and 12 reaches
        // the record.
        d.setValue(26, "12");
    };
    ASSERT_EQ(runWith(driver), kNoErr);
    EXPECT_EQ(shown, (std::vector<std::string>{"10.00000", "20.00000", "33.00000", "7.00000", "40.00000", "10.00000"}));
    EXPECT_EQ(record()->pulse, 12);
    // Reopened, the field shows the kept pulse.
    driver.handlers[kMain] = [&](DialogModel& d) { shown = {d.item(25)->text}; };
    ASSERT_EQ(runWith(driver), kNoErr);
    EXPECT_EQ(shown, (std::vector<std::string>{"12.00000"}));
}

TEST_F(GlyphscatterTest, PopupTextsAsListed) {
    addText("abc");
    CallbackDriver driver;
    std::vector<std::string> size, scale, fill, stroke, weight, model;
    // Entry order is what counts: the tests set a popup by index, and that index is the mode
    // number. Spaces at either end are part of the expected texts.
    auto texts = [](const ItemModel* item) {
        std::vector<std::string> out;
        for (const auto& e : item->entries) out.push_back(e.text);
        return out;
    };
    driver.handlers[kMain] = [&](DialogModel& d) {
        size = texts(d.item(7));
        scale = texts(d.item(23));
        d.press(28);
    };
    driver.handlers[kFill] = [&](DialogModel& d) {
        model = texts(d.item(102));
        fill = texts(d.item(104));
        stroke = texts(d.item(114));
        weight = texts(d.item(124));
    };
    ASSERT_EQ(runWith(driver), kNoErr);
    ASSERT_EQ(size.size(), 10u);
    EXPECT_EQ(size[2], " Apply position ");
    EXPECT_EQ(size[9], " Position Random");
    ASSERT_EQ(scale.size(), 9u);
    EXPECT_EQ(scale[3], " Accumulate Across Random < Entered ");
    EXPECT_EQ(model, (std::vector<std::string>{" CMYK", " RGB", " Greyscale"}));
    ASSERT_EQ(fill.size(), 13u);
    ASSERT_EQ(stroke.size(), 13u);
    // The fill and stroke lists are worded differently at entries 8 and 10, so one list cannot
    // stand in for the other.
    EXPECT_EQ(fill[8], " Basic Gradient Randomised (Use Black)");
    EXPECT_EQ(stroke[8], " Basic Gradient Randomised (use Entered Black)");
    EXPECT_EQ(fill[10], " Totally Random");
    EXPECT_EQ(stroke[10], " Totally randomised");
    ASSERT_EQ(weight.size(), 13u);
    EXPECT_EQ(weight[12], " Line Weight Either Way (copies)");
}

}  // namespace
}  // namespace amb::host
