// Handles and the undo journal: what an invocation changes through the suites
// is taken back exactly, and host undo/redo move whole invocations.
#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "tests/host_core/fixture.h"

namespace amb::host::test {
namespace {

class UndoTest : public CoreTest {
protected:
    // Layer "Base": a path, a group with a path, a compound path of two members.
    void build() {
        base = doc().addLayer("Base");
        loose = makePath(base, 0, 0);
        group = doc().addArt(base, kGroupArt);
        inGroup = makePath(group, 100, 0);
        compound = doc().addArt(base, kCompoundPathArt);
        member1 = makePath(compound, 0, 100);
        member2 = makePath(compound, 50, 100);
        doc().setTag(loose, "keep", "string", "me");
    }

    // A copy with each art's id its place in document order: two runs that
    // made the same objects compare equal though each gave them fresh ids.
    static std::unique_ptr<Document> positionalIds(const Document& d) {
        auto c = d.clone();
        std::vector<Art*> all;
        c->forEachArt([&](Art& a) {
            all.push_back(&a);
            return true;
        });
        for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(c->setId(all[i], "at" + std::to_string(i)));
        return c;
    }

    Layer* base = nullptr;
    Art *loose = nullptr, *group = nullptr, *inGroup = nullptr, *compound = nullptr, *member1 = nullptr,
        *member2 = nullptr;
};

TEST_F(UndoTest, BadHandlesAreRefusedAndStale) {
    build();
    int16_t type = 0;
    RealRect r;
    EXPECT_EQ(art->getArtType(0, &type), kBadHandleErr);
    EXPECT_EQ(art->getArtType(0x7fff1234, &type), kBadHandleErr);    // foreign
    EXPECT_EQ(art->getArtType(base->handle(), &type), kBadHandleErr);  // a layer is not art
    EXPECT_EQ(art->getArtBounds(loose->handle() + 1000, &r), kBadHandleErr);
    EXPECT_EQ(layer->setLayerTitle(loose->handle(), "x"), kBadHandleErr);
    EXPECT_EQ(xform->transformArt(12345, &kIdentityMatrix, 1, 1), kBadHandleErr);

    ArtHandle h = member1->handle();
    ArtHandle c = compound->handle();
    EXPECT_EQ(art->disposeArt(c), kNoErr);  // outside an invocation: gone for good
    EXPECT_EQ(art->getArtType(c, &type), kBadHandleErr);
    EXPECT_EQ(art->getArtType(h, &type), kBadHandleErr);  // its members with it
    int16_t n = 0;
    EXPECT_EQ(path->getPathSegmentCount(h, &n), kBadHandleErr);
    EXPECT_EQ(art->disposeArt(c), kBadHandleErr);
}

TEST_F(UndoTest, UndoRestoresDisposedArtUnderItsHandleAndDropsCreatedArt) {
    build();
    ArtHandle c = compound->handle(), m = member2->handle();
    core.beginInvocation();
    ASSERT_EQ(art->disposeArt(c), kNoErr);
    int16_t type = 0;
    EXPECT_EQ(art->getArtType(m, &type), kBadHandleErr);
    ArtHandle fresh = 0;
    ASSERT_EQ(art->newArt(kPathArt, kPlaceAboveAll, 0, &fresh), kNoErr);

    ASSERT_EQ(undo->undoChanges(), kNoErr);
    EXPECT_EQ(art->getArtType(m, &type), kNoErr);
    EXPECT_EQ(type, kPathArt);
    EXPECT_EQ(doc().art(c), compound);  // the same object
    EXPECT_EQ(art->getArtType(fresh, &type), kBadHandleErr);
    core.endInvocation();
    EXPECT_FALSE(core.canUndo());  // nothing left changed
}

TEST_F(UndoTest, UndoChangesBringsBackTheDocumentExactly) {
    build();
    auto before = doc().clone();
    ASSERT_TRUE(doc().equals(*before, true));

    core.beginInvocation();
    std::unique_ptr<Document> firstRun;
    for (int run = 0; run < 2; ++run) {  // the second run starts from the undone state
        ASSERT_EQ(undo->undoChanges(), kNoErr);
        PathSegment s = seg(-7, 3.5f);
        ASSERT_EQ(path->setPathSegments(loose->handle(), 1, 1, &s), kNoErr);
        ASSERT_EQ(path->setPathSegments(loose->handle(), 3, 1, &s), kNoErr);  // append
        ASSERT_EQ(path->setPathClosed(loose->handle(), 1), kNoErr);
        PathStyle st{};
        st.fill.color.kind = kThreeColor;
        st.fill.color.c[0] = 1.5f;  // kept as given
        ASSERT_EQ(style->setPathStyle(inGroup->handle(), &st), kNoErr);
        ASSERT_EQ(tag->setTag(loose->handle(), "test01", "string", "test"), kNoErr);
        ASSERT_EQ(art->setArtUserAttr(compound->handle(), kArtSelected, kArtSelected), kNoErr);
        RealMatrix m{2, 0, 0, 2, 5, 5};
        ASSERT_EQ(xform->transformArt(group->handle(), &m, 3, 15), kNoErr);
        ArtHandle copy = 0;
        ASSERT_EQ(art->duplicateArt(compound->handle(), kPlaceAboveAll, compound->handle(), &copy), kNoErr);
        ASSERT_EQ(art->disposeArt(member1->handle()), kNoErr);
        LayerHandle l = 0;
        ASSERT_EQ(layer->insertLayer(0, kPlaceAboveAll, &l), kNoErr);
        ASSERT_EQ(layer->setLayerTitle(l, " Strewfield"), kNoErr);
        ArtHandle onNew = 0;
        ASSERT_EQ(art->newArt(kPathArt, kPlaceAboveAll, 0, &onNew), kNoErr);
        ASSERT_EQ(path->setPathSegments(onNew, 0, 1, &s), kNoErr);
        ASSERT_EQ(art->disposeArt(group->handle()), kNoErr);
        EXPECT_FALSE(doc().equals(*before, false));
        if (run == 0) firstRun = doc().clone();
    }
    // The run again from the undone state gives what the first one gave (its
    // new objects with ids and handles of their own).
    std::string why;
    EXPECT_TRUE(positionalIds(doc())->equals(*positionalIds(*firstRun), false, &why)) << why;
    ASSERT_EQ(undo->undoChanges(), kNoErr);
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    EXPECT_EQ(doc().currentLayer(), base);

    // Once more, kept as the invocation's result: host undo and redo.
    core.endInvocation();
    EXPECT_FALSE(core.canUndo());
    core.beginInvocation();
    PathSegment s = seg(1, 2);
    ASSERT_EQ(path->setPathSegments(member2->handle(), 0, 1, &s), kNoErr);
    ASSERT_EQ(art->disposeArt(loose->handle()), kNoErr);
    LayerHandle l = 0;
    ASSERT_EQ(layer->insertLayer(0, kPlaceAboveAll, &l), kNoErr);
    core.endInvocation();
    auto result = doc().clone();
    ASSERT_TRUE(core.undo());
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    ASSERT_TRUE(core.redo());
    EXPECT_TRUE(doc().equals(*result, true, &why)) << why;
    EXPECT_FALSE(core.redo());
}

// Points and placement are saved apart: text on a path changes both in one
// move, and an undo brings back both; a placed object's frame likewise.
TEST_F(UndoTest, PointsAndPlacementOfOneObjectBothComeBack) {
    build();
    Art* onPath = doc().addArt(base, kTextPathArt);
    const PathSegment line[] = {seg(0, 0), seg(10, 0)};
    ASSERT_EQ(path->setPathSegments(onPath->handle(), 0, 2, line), kNoErr);
    Art* placed = doc().addArt(base, kPlacedArt);
    doc().setFrame(placed, RealRect{0, 0, 4, 3});
    auto before = doc().clone();
    core.beginInvocation();
    const PathSegment s = seg(5, 5);
    ASSERT_EQ(path->setPathSegments(onPath->handle(), 1, 1, &s), kNoErr);
    const RealMatrix m{0, 1, -1, 0, 2, 3};
    ASSERT_EQ(xform->transformArt(onPath->handle(), &m, 1, kTransformObjects), kNoErr);
    ASSERT_EQ(xform->transformArt(placed->handle(), &m, 1, kTransformObjects), kNoErr);
    doc().setFrame(placed, RealRect{1, 1, 2, 2});
    std::string why;
    EXPECT_FALSE(doc().equals(*before, true));
    ASSERT_EQ(undo->undoChanges(), kNoErr);
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    core.endInvocation();
}

// Points as read are saved as a mark and given back by the document's
// geometry source: previews, history undo and redo, and art changed outside
// a journal, which is no longer as read.
class AsReadSource : public GeometrySource {
public:
    void restore(const Art& art, std::vector<PathSegment>& segments, bool& closed) const override {
        ++asked;
        const auto& [s, c] = read.at(art.handle());
        segments = s;
        closed = c;
    }
    std::map<ArtHandle, std::pair<std::vector<PathSegment>, bool>> read;
    mutable std::atomic<size_t> asked{0};
};

TEST_F(UndoTest, PointsAsReadComeBackFromTheGeometrySource) {
    build();
    auto source = std::make_shared<AsReadSource>();
    doc().setGeometrySource(source);
    // Enough paths for the restore to run on several threads.
    std::vector<Art*> paths;
    for (int i = 0; i < 9000; ++i) {
        Art* a = makePath(base, float(i % 100), float(i / 100), 2 + i % 4);
        source->read[a->handle()] = {a->segments(), a->closed()};
        doc().markGeometryAsRead(a);
        paths.push_back(a);
    }
    const size_t n = paths.size();
    auto before = doc().clone();
    auto changeAll = [&](float dx) {
        for (Art* a : paths) {
            PathSegment s = a->segments()[0];
            s.p.h += dx;
            ASSERT_EQ(path->setPathSegments(a->handle(), 0, 1, &s), kNoErr);
        }
        ASSERT_EQ(path->setPathClosed(paths[1]->handle(), 1), kNoErr);
        const RealMatrix m{1, 0, 0, 1, 3, 4};
        ASSERT_EQ(xform->transformArt(paths[2]->handle(), &m, 1, kTransformObjects), kNoErr);
        PathSegment t = seg(9, 9);
        ASSERT_EQ(path->setPathSegments(loose->handle(), 0, 1, &t), kNoErr);  // not marked: saved as a copy
        ASSERT_EQ(art->disposeArt(paths[3]->handle()), kNoErr);
    };
    std::string why;
    core.beginInvocation();
    changeAll(1);
    EXPECT_FALSE(paths[0]->geometryAsRead());
    ASSERT_EQ(undo->undoChanges(), kNoErr);
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    EXPECT_EQ(source->asked, n);
    EXPECT_TRUE(paths[0]->geometryAsRead());
    // The next preview finds them as read again.
    changeAll(2);
    core.endInvocation();
    auto result = doc().clone();
    ASSERT_TRUE(core.undo());
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    EXPECT_EQ(source->asked, 2 * n);
    ASSERT_TRUE(core.redo());
    EXPECT_TRUE(doc().equals(*result, true, &why)) << why;
    EXPECT_FALSE(paths[5]->geometryAsRead());
    ASSERT_TRUE(core.undo());
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    EXPECT_EQ(source->asked, 3 * n);

    // Changed outside a journal: what the source holds is no longer its state.
    doc().setSegments(paths[0], {seg(-1, -1), seg(-2, -2)});
    EXPECT_FALSE(paths[0]->geometryAsRead());
    auto changed = doc().clone();
    core.beginInvocation();
    changeAll(3);
    ASSERT_EQ(undo->undoChanges(), kNoErr);
    core.endInvocation();
    EXPECT_TRUE(doc().equals(*changed, true, &why)) << why;
    EXPECT_EQ(source->asked, 4 * n - 1);
}

// Attributes come back as they were, not as cleared: the object was selected
// before the invocation deselected it.
TEST_F(UndoTest, UndoRestoresAttributesSetBeforeTheInvocation) {
    build();
    doc().setSelected(loose, true);
    core.beginInvocation();
    ASSERT_EQ(art->setArtUserAttr(loose->handle(), kArtSelected, 0), kNoErr);
    EXPECT_FALSE(loose->selected());
    ASSERT_EQ(undo->undoChanges(), kNoErr);
    EXPECT_EQ(loose->userAttr(), kArtSelected);
    core.endInvocation();
}

TEST_F(UndoTest, HistoryIsDroppedWhenTheDocumentChangesOutsideTheJournal) {
    build();
    core.beginInvocation();
    ASSERT_EQ(art->disposeArt(loose->handle()), kNoErr);
    core.endInvocation();
    ASSERT_TRUE(core.canUndo());
    doc().setSegments(member1, {});  // a direct edit the journal did not see
    EXPECT_FALSE(core.undo());
    EXPECT_FALSE(core.canUndo());
}

// Without history (the command line) an invocation still takes back its own
// previews, keeps its result and leaves nothing to undo; art it disposed of
// is gone for good.
TEST_F(UndoTest, WithoutHistoryAnInvocationKeepsItsResultAndNothingToUndo) {
    build();
    core.beginInvocation();
    ASSERT_EQ(art->disposeArt(inGroup->handle()), kNoErr);
    core.endInvocation();
    ASSERT_TRUE(core.canUndo());
    core.setKeepHistory(false);
    EXPECT_FALSE(core.canUndo());  // the steps before go too

    const ArtHandle h = loose->handle();
    core.beginInvocation();
    ASSERT_EQ(art->disposeArt(h), kNoErr);
    ASSERT_EQ(undo->undoChanges(), kNoErr);
    int16_t type = 0;
    EXPECT_EQ(art->getArtType(h, &type), kNoErr);  // the preview taken back
    ASSERT_EQ(art->disposeArt(h), kNoErr);
    core.endInvocation();
    EXPECT_FALSE(core.canUndo());
    EXPECT_FALSE(core.undo());
    EXPECT_EQ(art->getArtType(h, &type), kBadHandleErr);
    EXPECT_EQ(doc().artCount(), 4u);  // the group, the compound and its members
}

TEST_F(UndoTest, DisposingACompoundMemberAndItsCompoundUndoesInOrder) {
    build();
    auto before = doc().clone();
    core.beginInvocation();
    ArtHandle copy = 0;
    ASSERT_EQ(art->duplicateArt(compound->handle(), kPlaceAboveAll, compound->handle(), &copy), kNoErr);
    ArtHandle copyMember = 0;
    ASSERT_EQ(art->getArtFirstChild(copy, &copyMember), kNoErr);
    ASSERT_EQ(art->disposeArt(copyMember), kNoErr);
    ASSERT_EQ(art->disposeArt(member2->handle()), kNoErr);
    ASSERT_EQ(art->disposeArt(compound->handle()), kNoErr);
    ASSERT_EQ(undo->undoChanges(), kNoErr);
    std::string why;
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    int16_t t;
    EXPECT_EQ(art->getArtType(copy, &t), kBadHandleErr);
    core.endInvocation();
}

TEST_F(UndoTest, StylesAreKeptOnceAndFreedWithTheirLastReference) {
    build();
    std::vector<Art*> paths;
    for (int i = 0; i < 40; ++i) paths.push_back(makePath(base, float(i), 0));
    ASSERT_EQ(doc().distinctStyles(), 1u);  // every object has the default style
    auto before = doc().clone();
    auto restyle = [&] {
        for (size_t i = 0; i < paths.size(); ++i) {
            PathStyle st = paths[i]->style();
            st.fill.color.c[0] = float(i % 20 + 1) / 20;  // two objects each
            ASSERT_EQ(style->setPathStyle(paths[i]->handle(), &st), kNoErr);
        }
    };
    core.beginInvocation();
    restyle();
    EXPECT_EQ(doc().distinctStyles(), 21u);  // the default stays with the other art
    ASSERT_EQ(undo->undoChanges(), kNoErr);   // a preview taken back: nothing kept for redo
    EXPECT_EQ(doc().distinctStyles(), 1u);
    restyle();
    core.endInvocation();
    ASSERT_TRUE(core.undo());
    std::string why;
    EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
    EXPECT_EQ(doc().distinctStyles(), 21u);  // the redo step holds them
    ASSERT_TRUE(core.redo());
    EXPECT_FLOAT_EQ(paths[39]->style().fill.color.c[0], 1.0f);
    for (Art* p : paths) doc().disposeArt(p);  // outside the journal: history goes
    EXPECT_FALSE(core.undo());
    EXPECT_EQ(doc().distinctStyles(), 1u);
}

// Interning against a model under many insertions and removals, so that
// removals from the middle of probe runs are exercised.
TEST(StylePool, InternFindsEachLiveStyleAndReusesFreedSlots) {
    StylePool pool;
    std::mt19937 rng(3);
    constexpr int kStyles = 3000;
    std::vector<uint32_t> index(kStyles, UINT32_MAX);
    std::vector<int> refs(kStyles, 0);
    auto styleOf = [](int k) {
        PathStyle s{};
        s.fill.color.c[0] = float(k);
        s.stroke.width = float(k % 7);
        return s;
    };
    size_t live = 0;
    for (int step = 0; step < 60000; ++step) {
        const int k = int(rng() % kStyles);
        if (refs[k] == 0 || rng() % 2) {
            const uint32_t got = pool.intern(styleOf(k));
            if (refs[k]) ASSERT_EQ(got, index[k]) << "style " << k << " interned twice";
            else ++live;
            index[k] = got;
            ++refs[k];
        } else {
            pool.release(index[k]);
            if (--refs[k] == 0) --live;
        }
        ASSERT_EQ(pool.live(), live);
    }
    for (int k = 0; k < kStyles; ++k) {
        if (!refs[k]) continue;
        EXPECT_TRUE(sameBits(pool.at(index[k]), styleOf(k)));
        EXPECT_EQ(pool.refs(index[k]), uint32_t(refs[k]));
        while (refs[k]--) pool.release(index[k]);
    }
    EXPECT_EQ(pool.live(), 0u);
}

}  // namespace
}  // namespace amb::host::test
