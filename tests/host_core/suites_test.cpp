// The suites' semantics: matching art, transforms, placement of new and copied
// art, paths, memory accounting, real math, number conversions, menus.
#include <cmath>
#include <numbers>

#include "tests/host_core/fixture.h"

namespace amb::host::test {
namespace {

using Handles = std::vector<ArtHandle>;

// Selection spreads from a container to its members, and the match then picks art by type and
// attribute bits. A compound path stands for its members when its own type is asked for. Results
// follow the document from the bottom layer up, and parents come before later siblings.
TEST_F(CoreTest, MatchingArtReportsACompoundPathOnceAndKeepsDocumentOrder) {
    Layer* l1 = doc().addLayer("one");
    Art* a = makePath(l1, 0, 0);
    Art* compound = doc().addArt(l1, kCompoundPathArt);
    Art* m1 = makePath(compound, 0, 0);
    Art* m2 = makePath(compound, 5, 5);
    Art* group = doc().addArt(l1, kGroupArt);
    Art* g1 = makePath(group, 9, 9);
    Art* unselected = makePath(l1, 1, 1);
    Layer* l2 = doc().addLayer("two");
    Art* mystery = doc().addArt(l2, kMysteryPathArt);
    Art* b = makePath(l2, 3, 3);
    for (Art* x : {a, b, mystery}) doc().setSelected(x, true);
    doc().setSelected(compound, true);  // selects its members too
    // Selecting the group reaches g1, which is never selected directly. The group itself stays out
    // of the lists below because no spec names kGroupArt.
    doc().setSelected(group, true);
    EXPECT_TRUE(m1->selected() && m2->selected() && g1->selected());
    EXPECT_FALSE(unselected->selected());

    // Each spec holds an art type, a mask of attribute bits and the value wanted under that mask.
    // Art is listed if it fits one of the specs, so three specs give one merged list, not three in
    // a row.
    const MatchingArtSpec paths[] = {{kCompoundPathArt, kArtSelected, kArtSelected},
                                     {kPathArt, kArtSelected, kArtSelected},
                                     {kMysteryPathArt, kArtSelected, kArtSelected}};
    // m1 and m2 are selected paths too, but are left out since their compound path is already
    // listed. Layer "one" gives the first three handles, layer "two" the last two, whatever the
    // order of the specs.
    EXPECT_EQ(match({paths[0], paths[1], paths[2]}),
              (Handles{a->handle(), compound->handle(), g1->handle(), mystery->handle(), b->handle()}));
    // Without the compound spec its members are paths like any other.
    EXPECT_EQ(match({paths[1], paths[2]}), (Handles{a->handle(), m1->handle(), m2->handle(), g1->handle(),
                                                    mystery->handle(), b->handle()}));
    // Attribute value 0 under mask 1: the unselected ones.
    EXPECT_EQ(match({{kPathArt, kArtSelected, 0}}), (Handles{unselected->handle()}));
    // No match is not an error: the list is simply empty.
    EXPECT_EQ(match({{kTextArt, kArtSelected, kArtSelected}}), Handles{});
    EXPECT_EQ(core.memory().outstandingHandles(), 0u);  // every list was a caller-owned handle

    // A spec count of zero is refused even though the spec pointer is valid, so a caller cannot
    // use it to mean "match everything".
    MdHandle list = nullptr;
    int32_t n = 0;
    EXPECT_EQ(matching->getMatchingArt(paths, 0, &list, &n), kBadParameterErr);
}

// The option bits choose what moves: 1 the geometry, 2 a gradient fill's matrix, 4 a pattern
// fill's matrix, 8 a pattern stroke's matrix. The line scale depends on none of them.
TEST_F(CoreTest, TransformMovesGeometryMatricesAndStrokeByTheOptionBits) {
    Layer* l = doc().addLayer("l");
    struct Case {
        int32_t options;
        float lineScale;
        bool geometry, fillMatrix, strokeMatrix;
    };
    // Options 3 is 1 + 2, so the points and a gradient fill move while a pattern fill stays.
    // Options 0 with scale 3 moves nothing but still widens the stroke from 2 to 6.
    const Case cases[] = {{1, 1, true, false, false}, {2, 1, false, true, false}, {3, 2, true, true, false},
                          {8, 1, false, false, true}, {15, 0.5f, true, true, true}, {0, 3, false, false, false}};
    for (int fillKind : {kGradientColor, kPatternColor}) {
        for (const Case& c : cases) {
            // The transform is called on the compound path while the checks read its member, so
            // each case also proves that the call reaches the children.
            Art* compound = doc().addArt(l, kCompoundPathArt);
            Art* p = makePath(compound, 1, 1, 1);
            PathStyle st = p->style();
            st.fill.color.kind = fillKind;
            // Starting from identity matrices makes tx and ty zero, so a later 10 or 20 can only
            // come from the transform.
            st.fill.color.matrix = kIdentityMatrix;
            st.stroke.color.kind = kPatternColor;
            st.stroke.color.matrix = kIdentityMatrix;
            st.stroke.width = 2;
            doc().setStyle(p, st);
            RealMatrix m{1, 0, 0, 1, 10, 20};
            ASSERT_EQ(xform->transformArt(compound->handle(), &m, c.lineScale, c.options), kNoErr);
            SCOPED_TRACE(testing::Message() << "options " << c.options << " fill kind " << fillKind);
            // The shift is 10 across and 20 up: the anchor goes from 1 to 11 and its in handle
            // from 2 to 22. Handles have to move together with their anchor or the curve would
            // change shape.
            EXPECT_EQ(p->segments()[0].p.h, c.geometry ? 11 : 1);
            EXPECT_EQ(p->segments()[0].in.v, c.geometry ? 22 : 2);
            // Which bit governs the fill depends on its kind, so the expected value is worked out
            // here for each fill. Options 2 moves a gradient fill but leaves a pattern fill alone.
            bool fillMoves = fillKind == kGradientColor ? (c.options & 2) : (c.options & 4);
            EXPECT_EQ(p->style().fill.color.matrix.tx, fillMoves ? 10 : 0);
            EXPECT_EQ(p->style().stroke.color.matrix.ty, c.strokeMatrix ? 20 : 0);
            EXPECT_EQ(p->style().stroke.width, 2 * c.lineScale);
        }
    }
}

// Where "above all" lands depends on the state of the invocation. A copy stays on its original's
// layer until a layer is inserted; from then on, copies and new art go to that layer, until an
// undo removes it.
TEST_F(CoreTest, NewArtAndCopiesGoAboveAllOnTheLayerJustInserted) {
    Layer* base = doc().addLayer("base");
    Art* compound = doc().addArt(base, kCompoundPathArt);
    Art* m1 = makePath(compound, 0, 0);
    Art* m2 = makePath(compound, 50, 0);
    Art* top = makePath(base, 9, 9);
    doc().setTag(compound, "t", "string", "v");
    doc().setSelected(compound, true);

    // The compound path, its members and `top` are made before the invocation begins, so the undo
    // further down takes back only the copies, the new layer and the new art.
    core.beginInvocation();
    ArtHandle copy = 0;
    ASSERT_EQ(art->duplicateArt(compound->handle(), kPlaceAboveAll, compound->handle(), &copy), kNoErr);
    Art* c = doc().art(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->layer(), base);
    EXPECT_EQ(base->lastChild(), c);  // above all, above `top` too
    EXPECT_NE(c->handle(), compound->handle());
    EXPECT_NE(c->id(), compound->id());
    ASSERT_EQ(c->childCount(), 2u);
    // The copy is deep: its members are separate objects with the same segment bits in the same
    // order. Selection and tags come along, while handle and id must be new.
    EXPECT_TRUE(sameBits(c->firstChild()->segments()[0], m1->segments()[0]));
    EXPECT_TRUE(sameBits(c->lastChild()->segments()[0], m2->segments()[0]));
    EXPECT_TRUE(c->selected() && c->firstChild()->selected());
    EXPECT_EQ(c->tags(), compound->tags());

    LayerHandle lh = 0;
    // Inserting a layer also makes it the current one, and the placements that follow rely on
    // this.
    ASSERT_EQ(layer->insertLayer(0, kPlaceAboveAll, &lh), kNoErr);
    Layer* fresh = doc().layer(lh);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(doc().layers().back(), fresh);
    EXPECT_EQ(doc().currentLayer(), fresh);
    // `top` lives on the base layer, yet its copy goes to the inserted layer: the layer just made
    // wins over the original's own.
    ASSERT_EQ(art->duplicateArt(top->handle(), kPlaceAboveAll, top->handle(), &copy), kNoErr);
    EXPECT_EQ(doc().art(copy)->layer(), fresh);
    ArtHandle made = 0;
    ASSERT_EQ(art->newArt(kPathArt, kPlaceAboveAll, 0, &made), kNoErr);
    EXPECT_EQ(fresh->lastChild(), doc().art(made));
    // Relative orders: inside a compound path on top, below an object.
    ASSERT_EQ(art->newArt(kPathArt, kPlaceInsideOnTop, compound->handle(), &made), kNoErr);
    // Children run from bottom to top, so "inside on top" becomes the last child and "below m1"
    // the first, as m1 was the lowest member.
    EXPECT_EQ(compound->lastChild(), doc().art(made));
    ASSERT_EQ(art->newArt(kPathArt, kPlaceBelow, m1->handle(), &made), kNoErr);
    EXPECT_EQ(compound->firstChild(), doc().art(made));
    // A plain path cannot hold other art, so placing something inside `top` is refused. The next
    // call is refused for its art type instead.
    EXPECT_EQ(art->newArt(kPathArt, kPlaceInsideOnTop, top->handle(), &made), kBadParameterErr);
    EXPECT_EQ(art->newArt(42, kPlaceAboveAll, 0, &made), kBadParameterErr);
    // The undo works in the middle of an invocation, which stays open: the next duplicate is still
    // part of it.
    ASSERT_EQ(undo->undoChanges(), kNoErr);

    // After the undo the layer is gone: copies go back to the original's layer.
    EXPECT_EQ(doc().layer(lh), nullptr);
    ASSERT_EQ(art->duplicateArt(top->handle(), kPlaceAboveAll, top->handle(), &copy), kNoErr);
    EXPECT_EQ(doc().art(copy)->layer(), base);
    core.endInvocation();

    // A locked layer refuses new art with an error of its own, so callers can tell it from a bad
    // parameter. The base layer is the only one left here.
    doc().setLayerLocked(base, true);
    EXPECT_EQ(art->newArt(kPathArt, kPlaceAboveAll, 0, &made), kLockedLayerErr);
}

// A write may start anywhere up to the current count; starting exactly at the count appends. Reads
// must lie wholly within the segments held.
TEST_F(CoreTest, PathSegmentsAppendAtTheCountAndCheckRanges) {
    Layer* l = doc().addLayer("l");
    ArtHandle p = 0;
    ASSERT_EQ(art->newArt(kPathArt, kPlaceAboveAll, 0, &p), kNoErr);
    for (int i = 0; i < 4; ++i) {
        PathSegment s = seg(float(i), 0);
        // In each round i equals the number of segments held so far, so every call appends one.
        ASSERT_EQ(path->setPathSegments(p, int16_t(i), 1, &s), kNoErr);
    }
    int16_t n = 0;
    ASSERT_EQ(path->getPathSegmentCount(p, &n), kNoErr);
    EXPECT_EQ(n, 4);
    PathSegment s = seg(0, 0);
    // With four segments held, 4 is the last valid start for a write. Starting at 6 would leave a
    // gap at 4 and 5.
    EXPECT_EQ(path->setPathSegments(p, 6, 1, &s), kBadParameterErr);  // past the end
    // Segments 3 and 4 are asked for but 3 is the last one, so the whole read fails instead of
    // returning a part.
    EXPECT_EQ(path->getPathSegments(p, 3, 2, &s), kBadParameterErr);
    EXPECT_EQ(path->getPathSegments(p, 3, 1, &s), kNoErr);
    EXPECT_EQ(s.p.h, 3);
    RealRect r;
    ASSERT_EQ(art->getArtBounds(p, &r), kNoErr);  // control-point bounds
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 0);
    Art* group = doc().addArt(l, kGroupArt);
    EXPECT_EQ(path->getPathSegmentCount(group->handle(), &n), kBadParameterErr);
    makePath(group, 100, -50, 2);
    // A group has no points of its own, so its bounds come from its member. The handles count as
    // well as the anchors: left is 100 - 2 = 98.
    ASSERT_EQ(art->getArtBounds(group->handle(), &r), kNoErr);
    EXPECT_EQ(r.left, 98);   // in handle of the first anchor
    EXPECT_EQ(r.right, 112);  // out handle of the last
    EXPECT_EQ(r.top, -44);
    EXPECT_EQ(r.bottom, -51);
    // The vertical axis points up, so top is the larger number: -44 against -51.
    EXPECT_GT(r.top, r.bottom);
}

// Segment indexes and counts are 16-bit: a path holds at most 32,767. What
// would take it to 32,768 is refused with kTooManyPointsErr and changes nothing.
TEST_F(CoreTest, PathsHoldAtMost32767Segments) {
    Layer* l = doc().addLayer("l");
    enum class Op { GetCount, Set };
    struct Case {
        const char* what;
        Op op;
        size_t held;  // segments the path holds first (put there without the suite)
        int16_t first, count;
        ErrorCode expect;
        size_t after;  // segments held afterwards; getPathSegmentCount reports it on success
    };
    // A write is judged by the count it would leave, not by its own size. After one segment,
    // 32,767 more would make 32,768 and is refused, while replacing index 32766 in a full path
    // leaves 32,767 and passes.
    const Case cases[] = {
        {"count of 32,767", Op::GetCount, 32767, 0, 0, kNoErr, 32767},
        {"count of 32,768", Op::GetCount, 32768, 0, 0, kTooManyPointsErr, 32768},
        {"32,767 set on an empty path", Op::Set, 0, 0, 32767, kNoErr, 32767},
        {"32,767 set after the first", Op::Set, 1, 1, 32767, kTooManyPointsErr, 1},
        {"the last of 32,767 replaced", Op::Set, 32767, 32766, 1, kNoErr, 32767},
        {"one appended to 32,767", Op::Set, 32767, 32767, 1, kTooManyPointsErr, 32767},
        {"one appended to 32,766", Op::Set, 32766, 32766, 1, kNoErr, 32767},
    };
    // One more than the limit, so that the case of a path already too long can be set up through
    // the document, which takes it without the suite's check.
    const std::vector<PathSegment> many(32768, seg(1, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Art* a = doc().addArt(l, kPathArt);
        doc().setSegments(a, std::vector<PathSegment>(many.begin(), many.begin() + std::ptrdiff_t(c.held)));
        if (c.op == Op::GetCount) {
            int16_t n = -1;
            EXPECT_EQ(path->getPathSegmentCount(a->handle(), &n), c.expect);
            EXPECT_EQ(n, c.expect == kNoErr ? int16_t(c.after) : int16_t(-1));  // untouched on the error
        } else {
            // The new segments differ from those already held, so a write that took place can be
            // told from one that did not.
            const std::vector<PathSegment> put(size_t(c.count), seg(3, 4));
            EXPECT_EQ(path->setPathSegments(a->handle(), c.first, c.count, put.data()), c.expect);
            if (c.expect == kNoErr) {
                EXPECT_TRUE(sameBits(a->segments()[size_t(c.first)], put[0]));
            }
        }
        EXPECT_EQ(a->segments().size(), c.after);
        // A refused write must leave every old segment as it was; checking the size alone would
        // miss a partial overwrite.
        if (c.expect != kNoErr) {
            for (const PathSegment& s : a->segments()) ASSERT_TRUE(sameBits(s, many[0]));
        }
    }
}

TEST_F(CoreTest, TagsAndLayersThroughTheSuites) {
    Layer* l = doc().addLayer("l");
    Art* p = makePath(l, 0, 0);
    ASSERT_EQ(tag->setTag(p->handle(), "test01", "string", "test"), kNoErr);
    char buf[16];
    ASSERT_EQ(tag->getTag(p->handle(), "test01", "string", buf, sizeof buf), kNoErr);
    EXPECT_STREQ(buf, "test");
    EXPECT_NE(tag->getTag(p->handle(), "nope", "string", buf, sizeof buf), kNoErr);
    // "test" takes four characters and the NUL a fifth, so a buffer of 4 gets an error, not a
    // cut-off value.
    EXPECT_NE(tag->getTag(p->handle(), "test01", "string", buf, 4), kNoErr);  // no room for the NUL

    LayerHandle h = 0;
    ASSERT_EQ(layer->insertLayer(0, kPlaceAboveAll, &h), kNoErr);
    // The leading space is part of the title and must come back unchanged.
    ASSERT_EQ(layer->setLayerTitle(h, " Tessarine"), kNoErr);
    ASSERT_EQ(layer->getLayerTitle(h, buf, sizeof buf), kNoErr);
    EXPECT_STREQ(buf, " Tessarine");
    int32_t count = 0;
    ASSERT_EQ(layer->countLayers(&count), kNoErr);
    EXPECT_EQ(count, 2);
}

TEST_F(CoreTest, MemoryAndBlocksAreAccountedByName) {
    void* g = nullptr;
    ASSERT_EQ(blocks->allocateBlock(16, "globals", &g), kNoErr);
    MdHandle h = nullptr;
    ASSERT_EQ(md->newHandle(64, &h), kNoErr);
    int32_t size = 0;
    ASSERT_EQ(md->getHandleSize(h, &size), kNoErr);
    EXPECT_EQ(size, 64);
    // The handle points to a pointer to the data, so the bytes are reached through *h. Filling all
    // 64 checks that the whole size can be written.
    std::memset(*h, 0xab, 64);
    EXPECT_EQ(core.memory().outstandingBlocks(), 1u);
    EXPECT_EQ(core.memory().outstandingHandles(), 1u);
    ASSERT_EQ(core.memory().blocks().size(), 1u);
    EXPECT_EQ(core.memory().blocks()[0].name, "globals");
    EXPECT_EQ(core.memory().blocks()[0].size, 16);

    // The address of a local variable was never given out by the host, so each call must answer
    // with an error instead of freeing or reading it.
    int local = 0;
    EXPECT_EQ(blocks->freeBlock(&local), kBadHandleErr);
    EXPECT_EQ(md->disposeHandle(reinterpret_cast<MdHandle>(&local)), kBadHandleErr);
    EXPECT_EQ(md->getHandleSize(reinterpret_cast<MdHandle>(&local), &size), kBadHandleErr);
    // The failed call must leave h alone, since the next line still disposes the first handle
    // through it.
    EXPECT_EQ(md->newHandle(-1, &h), kBadParameterErr);
    EXPECT_EQ(md->disposeHandle(h), kNoErr);
    EXPECT_EQ(md->disposeHandle(h), kBadHandleErr);  // twice
    EXPECT_EQ(blocks->freeBlock(g), kNoErr);
    EXPECT_EQ(blocks->freeBlock(g), kBadHandleErr);
    EXPECT_EQ(core.memory().outstandingBlocks() + core.memory().outstandingHandles(), 0u);
}

TEST_F(CoreTest, MatrixConcatAppendsStepsThatActAfterTheOthers) {
    RealMatrix m;
    math->matrixSetTranslate(&m, 10, 0);
    math->matrixConcatScale(&m, 2, 3);                                  // translate, then scale
    // The quarter turn takes (x, y) to (-y, x), here (22, 3) to (-3, 22). Its cosine is not
    // exactly zero in floating point, hence the tolerance in the checks.
    math->matrixConcatRotate(&m, float(std::numbers::pi / 2));          // then a quarter turn
    math->matrixConcatTranslate(&m, 0, 1);                              // then a shift up
    auto apply = [&](float x, float y) {
        return RealPoint{m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
    };
    RealPoint p = apply(1, 1);  // (11,1) -> (22,3) -> (-3,22) -> (-3,23)
    EXPECT_NEAR(p.h, -3, 1e-5);
    EXPECT_NEAR(p.v, 23, 1e-5);

    // The negative zero in `left` matters: a plain atan2 of -0 and -1 gives -pi, while the suite
    // must answer +pi.
    const RealPoint o{0, 0}, left{-1, -0.0f}, up{0, 2}, corner{3, 4};
    EXPECT_FLOAT_EQ(math->realPointAngle(&o, &up), float(std::numbers::pi / 2));
    EXPECT_EQ(math->realPointAngle(&o, &left), float(std::numbers::pi));  // never -pi
    EXPECT_EQ(math->realPointLength(&o, &corner), 5.0f);
    EXPECT_EQ(math->realDiv(1, 3), 1.0f / 3.0f);
    EXPECT_EQ(math->degreeToRadian(180), float(std::numbers::pi));
}

TEST_F(CoreTest, NumberConversionsThroughCountedStrings) {
    // A counted string starts with one byte for its length and has no NUL, so it holds at most 255
    // characters.
    auto counted = [](const std::string& s) {
        std::vector<unsigned char> v{static_cast<unsigned char>(s.size())};
        v.insert(v.end(), s.begin(), s.end());
        return v;
    };
    struct Good {
        const char* text;
        float value;
    };
    // Spaces around the number, a plus sign and an exponent are all accepted.
    for (Good g : {Good{"70000", 70000}, Good{"-108.7", -108.7f}, Good{" 271 ", 271}, Good{"+5", 5},
                   Good{"1e3", 1000}}) {
        float v = -1;
        EXPECT_EQ(user->stringToReal(counted(g.text).data(), &v), kNoErr) << g.text;
        EXPECT_EQ(v, g.value) << g.text;
    }
    // The whole text has to be a finite number that fits a float: "12abc" fails for its tail and
    // "1e99" for its size. The output keeps its old value on failure.
    for (const char* bad : {"", "abc", "12abc", "--1", "1e99", "nan", " "}) {
        float v = 42;
        EXPECT_NE(user->stringToReal(counted(bad).data(), &v), kNoErr) << bad;
        EXPECT_EQ(v, 42) << bad;
    }
    struct Out {
        float value;
        int16_t precision;
        const char* text;
    };
    // The precision is the number of decimals, padded with zeros: 2.5 at 2 gives "2.50". A value
    // that rounds to zero loses its sign, so -0.2 gives "0" and not "-0".
    for (Out o : {Out{70000, 0, "70000"}, Out{-108, 0, "-108"}, Out{2.5f, 2, "2.50"},
                  Out{-0.2f, 0, "0"}}) {
        unsigned char buf[256];
        ASSERT_EQ(user->realToString(o.value, o.precision, buf), kNoErr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 1), buf[0]), o.text);
    }
}

TEST_F(CoreTest, FilterRegistrationAndMenuConditions) {
    // The leading byte is the length, 13 here and 11 below. The literal is split after the escape
    // because the A that follows is a hex digit and would be read as part of it.
    const unsigned char category[] = "\x0d" "Ambrel Pack 2";
    const unsigned char title[] = "\x0b" "Kinkwell...";
    FilterData data{category, title};
    FilterHandle fh = 0;
    ASSERT_EQ(filter->addFilter(7, "Kinked", &data, 0, &fh), kNoErr);
    MenuItemHandle item = 0;
    ASSERT_EQ(filter->getFilterMenuItem(fh, &item), kNoErr);
    EXPECT_EQ(filter->getFilterMenuItem(fh + 99, &item), kBadHandleErr);
    const FilterRecord* r = core.filters().find(fh);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Kinked");
    EXPECT_EQ(r->category, "Ambrel Pack 2");
    EXPECT_EQ(r->title, "Kinkwell...");
    EXPECT_EQ(r->plugin, 7u);

    // A second filter with the layer condition (and the extra enable call).
    FilterHandle fh2 = 0;
    MenuItemHandle item2 = 0;
    ASSERT_EQ(filter->addFilter(8, "Hexburrow Filter", &data, 0, &fh2), kNoErr);
    ASSERT_EQ(filter->getFilterMenuItem(fh2, &item2), kNoErr);
    // The conditions are stored in the order of the arguments, as the record checked below shows.
    // This item needs a selected path, the second an editable current layer.
    ASSERT_EQ(menu->updateMenuItemAutomatically(item, 1, 0, 0, kIfPath, 0, 0, 0), kNoErr);
    ASSERT_EQ(menu->updateMenuItemAutomatically(item2, 1, 0, 0, 0, 0, kIfCurrentLayerEditable, 0), kNoErr);
    ASSERT_EQ(menu->enableItem(item2), kNoErr);
    EXPECT_EQ(menu->enableItem(12345), kBadHandleErr);
    EXPECT_EQ(core.filters().find(fh)->conditions, (MenuConditions{1, 0, 0, 2, 0, 0, 0}));

    EXPECT_FALSE(core.menuItemEnabled(item));   // nothing selected
    // The explicit enable call above does not override the condition: without a layer the item
    // stays off.
    EXPECT_FALSE(core.menuItemEnabled(item2));  // no layer yet
    Layer* l = doc().addLayer("l");
    Art* text = doc().addArt(l, kTextArt);
    doc().setSelected(text, true);
    // Some art is selected now, but text does not meet the path condition.
    EXPECT_FALSE(core.menuItemEnabled(item));
    EXPECT_TRUE(core.menuItemEnabled(item2));
    Art* compound = doc().addArt(l, kCompoundPathArt);
    doc().setSelected(compound, true);
    // A compound path counts as a path for the condition, even with no members.
    EXPECT_TRUE(core.menuItemEnabled(item));
    doc().setLayerLocked(l, true);
    EXPECT_FALSE(core.menuItemEnabled(item2));
    EXPECT_FALSE(core.menuItemEnabled(0));

    core.setPluginFile(7, "/plugins/amb_kinkwell.so");
    char name[64];
    ASSERT_EQ(access->getPluginFileName(7, name, sizeof name), kNoErr);
    EXPECT_STREQ(name, "/plugins/amb_kinkwell.so");
    // A name that does not fit the buffer is an error, and so is a plugin with no file set.
    EXPECT_NE(access->getPluginFileName(7, name, 5), kNoErr);
    EXPECT_NE(access->getPluginFileName(9, name, sizeof name), kNoErr);
}

TEST_F(CoreTest, RandomIsScriptedOrSeededAndCountsRedraws) {
    // Scripted values come back in the order given. Setting a seed afterwards switches to
    // generated numbers.
    core.setScriptedRandom({0.25f, 0.75f});
    EXPECT_EQ(random->floatRnd(), 0.25f);
    EXPECT_EQ(random->floatRnd(), 0.75f);
    core.setSeed(5);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        float r = random->floatRnd();
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
        first.push_back(r);
    }
    // The same seed must restart the same sequence, bit for bit, so that a run can be repeated.
    core.setSeed(5);
    for (float f : first) EXPECT_EQ(random->floatRnd(), f);
    EXPECT_EQ(docs->redrawDocument(), kNoErr);
    EXPECT_EQ(docs->redrawDocument(), kNoErr);
    EXPECT_EQ(core.redrawCount(), 2);
    DocumentSetup s{};
    doc().setPageSize(400, 300);
    ASSERT_EQ(docs->getDocumentSetup(&s), kNoErr);
    EXPECT_EQ(s.width, 400);
    EXPECT_EQ(s.height, 300);
}

}  // namespace
}  // namespace amb::host::test
