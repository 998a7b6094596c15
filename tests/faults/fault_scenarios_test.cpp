// Every host call of a filter's main scenarios fails once: for each N from 1 to
// the number of calls a scenario makes that return an ErrorCode, the scenario
// runs again on a fresh host with call N failing, and the filter must end the
// way its error conventions say, free everything, and leave a document that
// the host's undo brings back. A second kind makes each MdMemory.newHandle
// succeed with a null handle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/adm/adm.h"
#include "host/core/core.h"
#include "host/core/document.h"
#include "host/core/text_stream.h"
#include "host/fault/fault.h"
#include "host/host.h"
#include "host/loader/module.h"

namespace amb {
namespace {

using host::fault::CallRecord;

constexpr ErrorCode kInjected = fourCC("FLT!");

// "AI Path Style Suite" -> "PathStyle", "ADM Basic Suite" -> "AdmBasic".
std::string shortSuite(const std::string& suite) {
    std::string s = suite;
    const std::string tail = " Suite";
    if (s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0)
        s.resize(s.size() - tail.size());
    std::string prefix;
    if (s.rfind("ADM ", 0) == 0) {
        prefix = "Adm";
        s = s.substr(4);
    } else if (s.rfind("AI ", 0) == 0 || s.rfind("SP ", 0) == 0) {
        s = s.substr(3);
    }
    std::string out = prefix;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

std::string keyOf(const CallRecord& r) { return shortSuite(r.suite) + "." + r.op; }

// The code as the error dialog shows it: a number, or four characters.
std::string shownCode(ErrorCode code) {
    const auto u = static_cast<uint32_t>(code);
    if ((u >> 16) == 0) return std::to_string(code);
    return {static_cast<char>(u >> 24), static_cast<char>(u >> 16), static_cast<char>(u >> 8), static_cast<char>(u)};
}

enum class Scenario { PreviewOk, PreviewOffOk, Cancel, Startup };

const char* scenarioName(Scenario s) {
    switch (s) {
        case Scenario::PreviewOk: return "PreviewOk";
        case Scenario::PreviewOffOk: return "PreviewOffOk";
        case Scenario::Cancel: return "Cancel";
        case Scenario::Startup: return "Startup";
    }
    return "?";
}

enum class Doc { Paths, Text, None };

struct FilterCase {
    const char* name;    // test name
    const char* module;  // "amb_kinkwell"
    // One change in the dialog: item and value, or "press" to press the item.
    std::vector<std::pair<int32_t, std::string>> change;
    Doc doc;
    // Effect operations whose failure ends a go run with the code, and those
    // whose result is not tested. Others are not pinned down either way.
    std::set<std::string> goChecked;
    std::set<std::string> goIgnored;
    // Operations made while the record is created whose error is returned.
    std::set<std::string> recordChecked;
    // Changes in a dialog opened from the parameters dialog, then OK.
    std::vector<std::pair<int32_t, std::string>> nested = {};
};

const std::set<std::string> kCopyChecked = {"Undo.undoChanges",      "MatchingArt.getMatchingArt", "Art.getArtBounds",
                                            "Art.getArtFirstChild",  "Art.getArtSibling",          "Art.duplicateArt",
                                            "TransformArt.transformArt"};
const std::set<std::string> kCopyIgnored = {"Art.getArtType", "Art.setArtUserAttr", "Document.redrawDocument",
                                            "PathStyle.getPathStyle", "PathStyle.setPathStyle", "Tag.setTag"};

std::set<std::string> with(std::set<std::string> s, std::initializer_list<const char*> more) {
    for (const char* m : more) s.insert(m);
    return s;
}
std::set<std::string> without(std::set<std::string> s, std::initializer_list<const char*> less) {
    for (const char* m : less) s.erase(m);
    return s;
}

const std::vector<FilterCase>& filterCases() {
    static const std::vector<FilterCase> cases = {
        {"Kinkwell", "amb_kinkwell", {{8, "50"}}, Doc::Paths,
         {"Undo.undoChanges", "MatchingArt.getMatchingArt", "Path.getPathSegmentCount", "Path.getPathSegments",
          "Path.setPathSegments"},
         {},
         {}},
        {"Inverso", "amb_inverso", {{7, "40"}}, Doc::Paths,
         {"Undo.undoChanges", "MatchingArt.getMatchingArt", "Path.getPathSegmentCount", "Tag.setTag"},
         {"PathStyle.getPathStyle", "PathStyle.setPathStyle"},
         {}},
        {"Tilecast", "amb_tilecast", {{8, "2"}, {13, "2"}}, Doc::Paths, with(kCopyChecked, {"Art.disposeArt"}),
         kCopyIgnored, {}},
        {"Orbitel", "amb_orbitel", {{8, "3"}}, Doc::Paths, with(kCopyChecked, {"Art.disposeArt"}), kCopyIgnored,
         {"Document.getDocumentSetup"}},
        {"Stackmount", "amb_stackmount", {{5, "2"}}, Doc::Paths, kCopyChecked,
         without(kCopyIgnored, {"Tag.setTag", "PathStyle.getPathStyle", "PathStyle.setPathStyle"}), {}},
        // The bounds of the first pass are not tested, those of the second are:
        // Art.getArtBounds is left open here.
        {"Strewfield", "amb_strewfield", {{4, "3"}}, Doc::Paths,
         with(without(kCopyChecked, {"Art.getArtBounds"}),
              {"Document.getDocumentSetup", "Layer.insertLayer", "Layer.setLayerTitle", "Tag.setTag", "Art.disposeArt"}),
         without(kCopyIgnored, {"Tag.setTag"}), {}},
        // With a new layer, random fill and, from the post-process dialog, a
        // bloat, a displacement and an alternate radius.
        {"Hexburrow", "amb_hexburrow", {{6, "120"}, {16, "1"}, {17, "1"}, {19, "press"}}, Doc::None,
         {"Undo.undoChanges", "Document.getDocumentSetup", "Layer.insertLayer", "Layer.setLayerTitle", "Art.newArt",
          "Path.setPathSegments", "Path.setPathClosed", "Path.getPathSegmentCount", "Path.getPathSegments",
          "Art.getArtBounds"},
         {"PathStyle.getPathStyle", "PathStyle.setPathStyle", "Document.redrawDocument"},
         {"Document.getDocumentSetup"},
         {{40, "200"}, {42, "50"}, {55, "20"}}},
        // Inside the character loop every result but the addressing seek's
        // 'SKSM' is ignored.
        {"Glyphscatter", "amb_glyphscatter", {{5, "10"}}, Doc::Text,
         {"Undo.undoChanges", "MatchingArt.getMatchingArt", "TextStream.isEmpty", "TextStream.newStream",
          "TextStream.disposeStream"},
         {"TextStream.seek", "TextStream.tell", "TextStream.readChars", "TextStream.deleteChars",
          "TextStream.writeChars", "TextStream.getCharStyle", "TextStream.setCharStyle", "TextStream.getPaintStyle",
          "TextStream.setPaintStyle", "Art.setArtUserAttr", "Document.redrawDocument"},
         {}},
        {"Swellix", "amb_swellix", {{8, "30"}}, Doc::Paths,
         {"Undo.undoChanges", "MatchingArt.getMatchingArt", "Art.getArtBounds", "Art.getArtFirstChild",
          "Art.getArtSibling", "Document.getDocumentSetup", "Path.getPathSegmentCount", "Path.getPathSegments",
          "Path.setPathSegments", "Tag.setTag"},
         {"Art.getArtType", "Art.setArtUserAttr", "Document.redrawDocument"},
         {"Document.getDocumentSetup"}},
    };
    return cases;
}

std::string modulePath(const std::string& module) {
    return std::string(AMB_PLUGIN_DIR) + "/" + module + host::kModuleSuffix;
}

// Plays the user on the parameters dialog: the scenario's changes, then OK or
// Cancel. Every other dialog (the error dialog) is confirmed.
class ScenarioDriver : public host::DialogDriver {
public:
    std::vector<std::pair<int32_t, std::string>> actions;
    std::vector<std::pair<int32_t, std::string>> nested;
    bool cancel = false;
    std::string error;
    void run(host::DialogModel& d) override {
        try {
            const bool parameters = d.resourceId() == 16100 && d.depth() == 0;
            const bool options = d.resourceId() != 16051 && d.depth() == 1;
            if (parameters || options) {
                for (const auto& [item, value] : parameters ? actions : nested) {
                    if (!d.isOpen()) break;
                    if (value == "press")
                        d.press(item);
                    else
                        d.setValue(item, value);
                }
                if (d.isOpen()) d.press(parameters && cancel ? 2 : 1);
            } else {
                d.press(1);
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (d.isOpen()) d.close(2);
    }
};

PathSegment pt(float x, float y, float dx, float dy, Boolean32 corner = 0) {
    return PathSegment{{x, y}, {x - dx, y - dy}, {x + dx * 0.5f, y + dy * 1.5f}, corner};
}

void setFill(host::Document& doc, host::Art* a, int32_t kind, std::initializer_list<float> c) {
    PathStyle s = a->style();
    s.fillPaint = 1;
    s.fill.color.kind = kind;
    int i = 0;
    for (float v : c) s.fill.color.c[i++] = v;
    s.strokePaint = 1;
    s.stroke.color.kind = kGrayColor;
    s.stroke.color.c[0] = 0.3f;
    s.stroke.width = 2;
    doc.setStyle(a, s);
}

// Two selected paths of curves (CMYK and RGB fills), a selected compound path
// of two members and a path that is not selected.
void pathDocument(host::Document& doc) {
    host::Layer* layer = doc.layerCount() ? doc.layers().front() : doc.addLayer("Layer 1");
    host::Art* a = doc.addArt(layer, kPathArt);
    doc.setSegments(a, {pt(100, 100, 10, 5), pt(200, 100, 0, 0, 1), pt(200, 200, -10, 10), pt(100, 200, 5, -5)});
    doc.setClosed(a, true);
    setFill(doc, a, kFourColor, {0.2f, 0.4f, 0.6f, 0.1f});
    host::Art* b = doc.addArt(layer, kPathArt);
    doc.setSegments(b, {pt(300, 300, 4, 8), pt(350, 320, -6, 2), pt(420, 280, 3, 3)});
    setFill(doc, b, kThreeColor, {0.9f, 0.5f, 0.1f});
    host::Art* compound = doc.addArt(layer, kCompoundPathArt);
    for (float x : {50.0f, 70.0f}) {
        host::Art* m = doc.addArt(compound, kPathArt);
        doc.setSegments(m, {pt(x, 400, 2, 2), pt(x + 30, 400, 0, 0, 1), pt(x + 15, 440, -2, 3)});
        doc.setClosed(m, true);
    }
    host::Art* other = doc.addArt(layer, kPathArt);
    doc.setSegments(other, {pt(500, 500, 1, 1), pt(550, 550, 2, 2)});
    for (host::Art* s : {a, b, compound}) doc.setSelected(s, true);
}

// Two selected text objects, a selected empty one and a path.
void textDocument(host::Document& doc) {
    host::Layer* layer = doc.layerCount() ? doc.layers().front() : doc.addLayer("Layer 1");
    for (const char* chars : {"Hello", "", "ab"}) {
        host::Art* t = doc.addArt(layer, kTextArt);
        doc.setText(t, chars);
        doc.setSelected(t, true);
    }
    host::Art* path = doc.addArt(layer, kPathArt);
    doc.setSegments(path, {pt(10, 10, 1, 1), pt(20, 20, 1, 1)});
    doc.setSelected(path, true);
}

// What one run of a scenario left behind.
struct Outcome {
    ErrorCode result = kNoErr;
    bool loaded = true;
    std::vector<CallRecord> trace;
    const CallRecord* injected = nullptr;
    std::vector<host::ShownDialog> errorDialogs;
    std::string scriptError;
};

class ScenarioRun {
public:
    ScenarioRun(const FilterCase& fc, Scenario s) : fc_(fc), scenario_(s) {
        host_.core().setSeed(7);
        host_.core().document().setPageSize(600.0f, 800.0f);
        if (fc.doc == Doc::Paths) pathDocument(host_.core().document());
        if (fc.doc == Doc::Text) textDocument(host_.core().document());
        host_.core().clearHistory();
        driver_.actions = fc.change;
        driver_.nested = fc.nested;
        if (s == Scenario::PreviewOffOk) driver_.actions.insert(driver_.actions.begin(), {3, "0"});
        driver_.cancel = s == Scenario::Cancel;
        host_.setDriver(&driver_);
        before_ = host_.core().document().clone();
        streamsBefore_ = host::text::openStreamCount();
    }

    // Runs the scenario with the fault armed by `arm` (nothing armed: the count).
    template <class Arm>
    Outcome run(Arm arm) {
        Outcome out;
        host::fault::FaultInjector& f = host_.faults();
        if (scenario_ == Scenario::Startup) {
            f.enable();
            arm(f);
            host::LoadReport report = host_.loadModule(modulePath(fc_.module));
            f.disable();
            out.loaded = report.loaded;
            out.result = report.loaded ? kNoErr : parseStartupFailure(report.reason);
        } else {
            host::LoadReport report = host_.loadModule(modulePath(fc_.module));
            EXPECT_TRUE(report.loaded) << report.reason;
            filter_ = nullptr;
            for (auto& e : host_.filters())
                if (e.moduleName == fc_.module) filter_ = &e;
            if (!filter_) {
                ADD_FAILURE() << fc_.module << " registered no filter";
                return out;
            }
            f.enable();
            arm(f);
            out.result = host_.runFilter(*filter_);
            f.disable();
        }
        out.trace = f.trace();
        for (const CallRecord& r : out.trace)
            if (r.injected) out.injected = &r;
        for (const auto& d : host_.shownDialogs())
            if (d.resourceId == 16051) out.errorDialogs.push_back(d);
        out.scriptError = driver_.error;
        return out;
    }

    static ErrorCode parseStartupFailure(const std::string& reason) {
        const std::string head = "Startup failed with ";
        if (reason.rfind(head, 0) != 0) return fourCC("????");
        const std::string code = reason.substr(head.size());
        for (ErrorCode c : {kInjected, kNoRecordErr, kBadSelectionErr}) {
            if (host::codeText(c) == code) return c;
        }
        return fourCC("????");
    }

    // Nothing left outstanding but the parameter record and the globals block;
    // a free that was made to fail leaves what it was to free.
    void expectNoLeaks(const std::string& where, const std::string& failedOp = {}) {
        host::Memory& m = host_.core().memory();
        size_t handles = 0;
        for (const auto& h : m.handles())
            if (!filter_ || h.address != static_cast<const void*>(filter_->record)) {
                ++handles;
                if (handles > (failedOp == "MdMemory.disposeHandle" ? 1u : 0u))
                    ADD_FAILURE() << where << ": handle left: size " << h.size << " '" << h.name << "'";
            }
        size_t globals = 0;
        for (const auto& b : m.blocks()) {
            if (b.name == "globals")
                ++globals;
            else
                ADD_FAILURE() << where << ": block left: '" << b.name << "'";
        }
        bool started = false;
        for (const auto& mod : host_.modules())
            if (mod.name == fc_.module) started = mod.started;
        if (failedOp != "Blocks.freeBlock") {
            EXPECT_EQ(globals, started ? 1u : 0u) << where;
        }
        // Streams are counted for the process: only this run's count.
        EXPECT_LE(host::text::openStreamCount() - streamsBefore_, failedOp == "TextStream.disposeStream" ? 1u : 0u)
            << where << ": text streams left open";
    }

    // The document is as before, or the host's undo of the invocation makes it so.
    void expectDocumentRestored(const std::string& where, bool mustBeUntouched) {
        host::Core& core = host_.core();
        EXPECT_FALSE(core.inInvocation()) << where;
        std::string why;
        if (core.document().equals(*before_, true, &why)) return;
        EXPECT_FALSE(mustBeUntouched) << where << ": document changed: " << why;
        ASSERT_TRUE(core.undo()) << where << ": changed document without an undo step: " << why;
        why.clear();
        EXPECT_TRUE(core.document().equals(*before_, true, &why)) << where << ": undo left: " << why;
    }

    host::FilterEntry* filter() { return filter_; }
    // The parameter record's bytes, empty when there is none.
    std::vector<unsigned char> record() {
        if (!filter_ || !filter_->record || !*filter_->record) return {};
        const int32_t size = host_.core().memory().handleSize(filter_->record);
        const auto* bytes = static_cast<const unsigned char*>(*filter_->record);
        return size > 0 ? std::vector<unsigned char>(bytes, bytes + size) : std::vector<unsigned char>{};
    }

private:
    const FilterCase& fc_;
    Scenario scenario_;
    host::Host host_;
    ScenarioDriver driver_;
    host::FilterEntry* filter_ = nullptr;
    std::unique_ptr<host::Document> before_;
    size_t streamsBefore_ = 0;
};

enum class Expect { Code, Baseline, Either };

const std::set<std::string> kStartupChecked = {"Blocks.allocateBlock", "Filter.addFilter", "Filter.getFilterMenuItem",
                                               "Menu.updateMenuItemAutomatically"};
const std::set<std::string> kGetParametersChecked = {"MatchingArt.getMatchingArt", "Path.getPathSegmentCount",
                                                     "MdMemory.newHandle", "Undo.undoChanges"};
// What a message may still call once a host call has failed: freeing, the
// release of the suites and the error report.
const std::set<std::string> kAfterFailure = {"MdMemory.disposeHandle", "TextStream.disposeStream",
                                             "Basic.releaseSuite",     "AdmBasic.getIndexString",
                                             "User.stringToReal",      "User.realToString"};

Expect expectFor(const FilterCase& fc, const CallRecord& r) {
    const std::string key = keyOf(r);
    if (key == "Basic.releaseSuite") return Expect::Baseline;  // PluginMain ignores it
    if (r.dialogDepth > 0) return Expect::Baseline;            // previews drop their result
    if (key == "Basic.acquireSuite") return Expect::Code;
    if (r.selector == kSelectorStartup) {
        if (kStartupChecked.count(key)) return Expect::Code;
        if (key == "Menu.enableItem") return Expect::Baseline;
        return Expect::Either;
    }
    if (r.selector == kSelectorGetParameters) {
        if (kGetParametersChecked.count(key) || fc.recordChecked.count(key)) return Expect::Code;
        return Expect::Either;
    }
    if (r.selector == kSelectorGo) {
        if (fc.goIgnored.count(key)) return Expect::Baseline;
        if (fc.goChecked.count(key)) return Expect::Code;
    }
    return Expect::Either;
}

// Whether the ADM Basic, Dialog and Item suites were acquired in the message
// before the call at `upTo` (the error dialog needs all three).
bool errorDialogPossible(const std::vector<CallRecord>& trace, int64_t upTo) {
    std::multiset<std::string> held;
    for (const CallRecord& r : trace) {
        if (r.index >= upTo) break;
        if (keyOf(r) == "Basic.acquireSuite") held.insert(r.detail);
        if (keyOf(r) == "Basic.releaseSuite" && held.count(r.detail)) held.erase(held.find(r.detail));
    }
    return held.count(AdmBasicSuite::kName) && held.count(AdmDialogSuite::kName) && held.count(AdmItemSuite::kName);
}

void expectErrorDialog(const Outcome& o, bool shown, ErrorCode code, const std::string& where) {
    if (!shown) {
        EXPECT_TRUE(o.errorDialogs.empty()) << where << ": error dialog shown";
        return;
    }
    ASSERT_EQ(o.errorDialogs.size(), 1u) << where;
    const std::string* text = o.errorDialogs[0].text(3);
    ASSERT_NE(text, nullptr) << where;
    EXPECT_EQ(*text, shownCode(code)) << where;
}

struct Figures {
    int64_t failRuns = 0;
    int64_t nullRuns = 0;
    int64_t checked = 0, ignored = 0, open = 0;  // by what the injected call's result must be
};

void runScenario(const FilterCase& fc, Scenario s, Figures& figures, int shard, int shards) {
    const ErrorCode baseline = s == Scenario::Cancel ? kCanceledErr : kNoErr;

    // The count: no fault, every call traced.
    std::vector<CallRecord> calls;
    std::vector<unsigned char> restoredRecord;  // as a clean Cancel leaves it
    {
        ScenarioRun run(fc, s);
        Outcome o = run.run([](host::fault::FaultInjector&) {});
        ASSERT_EQ(o.result, baseline) << "without faults";
        ASSERT_TRUE(o.scriptError.empty()) << o.scriptError;
        EXPECT_TRUE(o.errorDialogs.empty());
        run.expectNoLeaks("without faults");
        if (s != Scenario::Startup) run.expectDocumentRestored("without faults", s == Scenario::Cancel);
        calls = o.trace;
        restoredRecord = run.record();
    }
    EXPECT_FALSE(calls.empty());

    for (const CallRecord& call : calls) {
        const int64_t n = call.index;
        if (n % shards != shard) continue;
        const std::string where = std::string(scenarioName(s)) + " call " + std::to_string(n) + " " + keyOf(call) +
                                  " in \"" + call.selector + "\"" +
                                  (call.dialogDepth ? " inside the dialog" : "");
        SCOPED_TRACE(where);
        ScenarioRun run(fc, s);
        Outcome o = run.run([n](host::fault::FaultInjector& f) { f.failCall(n, kInjected); });
        ++figures.failRuns;
        ASSERT_NE(o.injected, nullptr) << where << ": the run made fewer calls";
        ASSERT_EQ(keyOf(*o.injected), keyOf(call)) << where << ": the run took another road";

        const Expect e = expectFor(fc, call);
        ++(e == Expect::Code ? figures.checked : e == Expect::Baseline ? figures.ignored : figures.open);
        switch (e) {
            case Expect::Code: EXPECT_EQ(o.result, kInjected) << where << ": the failure was not returned"; break;
            case Expect::Baseline:
                // Carrying on may meet a later host call that fails on its own
                // (a compound path whose type could not be read is taken for a
                // path): that code, never the injected one, may end the run.
                if (o.result != baseline) {
                    EXPECT_NE(o.result, kInjected) << where << ": a result that is not tested ended the run";
                    bool later = false;
                    for (const CallRecord& r : o.trace)
                        if (r.index > n && r.result == o.result) later = true;
                    EXPECT_TRUE(later) << where << ": result " << shownCode(o.result) << " from no host call";
                }
                break;
            case Expect::Either:
                EXPECT_TRUE(o.result == kInjected || o.result == baseline)
                    << where << ": result " << host::codeText(o.result);
                break;
        }

        const bool failed = o.result == kInjected;
        if (failed && call.dialogDepth == 0) {
            // The first failing call ends the operation: only freeing and the report follow.
            for (const CallRecord& r : o.trace)
                if (r.index > n && r.selector == call.selector && !kAfterFailure.count(keyOf(r)))
                    ADD_FAILURE() << where << ": went on with " << keyOf(r) << " (call " << r.index << ")";
        }
        // Results above 1 but the cancel are shown, once the dialog suites are there.
        const bool shown = o.result > 1 && o.result != kCanceledErr &&
                           (keyOf(call) != "Basic.acquireSuite" || errorDialogPossible(o.trace, n));
        expectErrorDialog(o, shown, o.result, where);
        // A failing undo on Cancel leaves the record as the dialog made it.
        if (s == Scenario::Cancel && keyOf(call) == "Undo.undoChanges" && call.dialogDepth == 0 &&
            call.selector == kSelectorGetParameters) {
            EXPECT_FALSE(run.record().empty()) << where;
            EXPECT_NE(run.record(), restoredRecord) << where << ": the record was restored all the same";
        }
        run.expectNoLeaks(where, keyOf(call));
        if (s != Scenario::Startup) run.expectDocumentRestored(where, false);
        if (::testing::Test::HasFatalFailure()) return;
    }

    // MdMemory.newHandle succeeding with a null handle: the record cannot be made.
    for (const CallRecord& call : calls) {
        if (call.handleIndex == 0 || call.handleIndex % shards != shard) continue;
        const int64_t k = call.handleIndex;
        const std::string where = std::string(scenarioName(s)) + " null handle " + std::to_string(k);
        SCOPED_TRACE(where);
        ScenarioRun run(fc, s);
        Outcome o = run.run([k](host::fault::FaultInjector& f) { f.nullHandle(k); });
        ++figures.nullRuns;
        ASSERT_NE(o.injected, nullptr) << where;
        if (call.selector == kSelectorGetParameters && call.dialogDepth == 0) {
            EXPECT_EQ(o.result, kNoRecordErr) << where;
            expectErrorDialog(o, true, kNoRecordErr, where);
            ASSERT_NE(run.filter(), nullptr);
            EXPECT_EQ(run.filter()->record, nullptr) << where << ": a record the module could not make is kept";
        }
        run.expectNoLeaks(where);
        if (s != Scenario::Startup) run.expectDocumentRestored(where, true);
    }
}

// One test per filter and scenario; the long scenarios are cut into shards
// of every k-th call index, so that CTest runs them side by side.
struct Param {
    size_t filter;
    Scenario scenario;
    int shard;
    int shards;
};

class FaultScenario : public ::testing::TestWithParam<Param> {};

TEST_P(FaultScenario, EveryCallFailsOnce) {
    const FilterCase& fc = filterCases()[GetParam().filter];
    const Scenario s = GetParam().scenario;
    if (!std::filesystem::exists(modulePath(fc.module))) GTEST_SKIP() << fc.module << " is not in the plug-in folder";
    Figures f;
    runScenario(fc, s, f, GetParam().shard, GetParam().shards);
    std::printf("[ figures  ] %s %s: %lld call indexes (result pinned to the code %lld, to the scenario's %lld, "
                "either %lld), %lld null-handle runs\n",
                fc.name, scenarioName(s), static_cast<long long>(f.failRuns), static_cast<long long>(f.checked),
                static_cast<long long>(f.ignored), static_cast<long long>(f.open), static_cast<long long>(f.nullRuns));
}

std::vector<Param> allScenarios() {
    const std::set<std::string> copyFilters = {"Tilecast", "Orbitel", "Stackmount", "Strewfield"};
    std::vector<Param> out;
    for (size_t i = 0; i < filterCases().size(); ++i)
        for (Scenario s : {Scenario::PreviewOk, Scenario::PreviewOffOk, Scenario::Cancel, Scenario::Startup}) {
            const int shards = s != Scenario::Startup && copyFilters.count(filterCases()[i].name) ? 4 : 1;
            for (int k = 0; k < shards; ++k) out.push_back(Param{i, s, k, shards});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Filters, FaultScenario, ::testing::ValuesIn(allScenarios()),
                         [](const ::testing::TestParamInfo<Param>& p) {
                             std::string name = std::string(filterCases()[p.param.filter].name) + "_" +
                                                scenarioName(p.param.scenario);
                             if (p.param.shards > 1) name += "_" + std::to_string(p.param.shard + 1);
                             return name;
                         });

}  // namespace
}  // namespace amb
