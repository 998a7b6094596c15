// Ids, shared tags and large journals: fresh ids are spelled on demand and
// explicit ones kept in a table, so uniqueness and lookups are checked across
// both; tag maps are shared between objects and must never change under one.
#include <string>

#include "tests/host_core/fixture.h"

namespace amb::host::test {
namespace {

class IdsTest : public CoreTest {
protected:
    Layer* base() {
        if (!base_) base_ = doc().addLayer("Base");
        return base_;
    }
    Layer* base_ = nullptr;
};

TEST_F(IdsTest, FreshAndExplicitIdsNeverCollide) {
    Art* a = doc().addArt(base(), kPathArt);
    Art* b = doc().addArt(base(), kPathArt);
    ASSERT_FALSE(a->id().empty());
    EXPECT_NE(a->id(), b->id());
    EXPECT_EQ(doc().findById(a->id()), a);
    EXPECT_EQ(doc().findById(b->id()), b);

    // An explicit id spelled like a live fresh one is refused.
    Art* c = doc().addArt(base(), kPathArt, a->id());
    EXPECT_NE(c->id(), a->id());
    EXPECT_EQ(doc().findById(a->id()), a);
    EXPECT_FALSE(doc().setId(c, b->id()));
    EXPECT_TRUE(doc().setId(c, c->id()));

    // An explicit id spelled like a fresh id not yet given: later fresh ids skip it.
    std::vector<std::string> reserved;
    for (int i = 1; i <= 40; ++i) reserved.push_back("art" + std::to_string(i));
    std::vector<Art*> named;
    for (const std::string& id : reserved) {
        Art* x = doc().addArt(base(), kPathArt, id);
        named.push_back(x);
        EXPECT_EQ(doc().findById(x->id()), x);
    }
    std::set<std::string> seen;
    for (Art* x = base()->firstChild(); x; x = x->next()) EXPECT_TRUE(seen.insert(x->id()).second) << x->id();
    for (int i = 0; i < 50; ++i) {
        Art* x = doc().addArt(base(), kPathArt);
        EXPECT_TRUE(seen.insert(x->id()).second) << x->id();
        EXPECT_EQ(doc().findById(x->id()), x);
    }
    // Leading zeros are not a fresh spelling: "art07" is an ordinary id.
    Art* z = doc().addArt(base(), kPathArt, "art07");
    EXPECT_EQ(z->id(), "art07");
    EXPECT_EQ(doc().findById("art07"), z);
    EXPECT_EQ(doc().findById("art"), nullptr);
    EXPECT_EQ(doc().findById("art0"), nullptr);
}

// A file may hold an id far ahead of the fresh ones ("art" and twelve digits):
// fresh ids then count on from it, and are found and let go without a table
// of that size.
TEST_F(IdsTest, FreshIdsFarAheadAreFoundAndFreed) {
    for (const char* far : {"art900000000000", "art9000000000000000000"}) {
        SCOPED_TRACE(far);
        doc().reserveId(far);
        std::vector<Art*> made;
        for (int i = 0; i < 5000; ++i) made.push_back(doc().addArt(base(), kPathArt));
        EXPECT_EQ(made.back()->id().substr(0, 7), std::string(far).substr(0, 7));
        for (Art* a : made) ASSERT_EQ(doc().findById(a->id()), a) << a->id();
        const std::string gone = made[7]->id();
        core.beginInvocation();
        doc().disposeArt(made[7]);
        core.endInvocation();
        EXPECT_EQ(doc().findById(gone), nullptr);
        ASSERT_TRUE(core.undo());
        EXPECT_EQ(doc().findById(gone), made[7]);
    }
}

TEST_F(IdsTest, RenamesAreUndoneAndRedoneWithLookups) {
    Art* a = doc().addArt(base(), kPathArt);
    Art* b = doc().addArt(base(), kPathArt, "named");
    const std::string fresh = a->id();
    core.beginInvocation();
    ASSERT_TRUE(doc().setId(a, "renamed"));
    ASSERT_TRUE(doc().setId(b, fresh));  // the fresh id is free once a is renamed
    EXPECT_EQ(doc().findById(fresh), b);
    core.endInvocation();

    ASSERT_TRUE(core.undo());
    EXPECT_EQ(a->id(), fresh);
    EXPECT_EQ(b->id(), "named");
    EXPECT_EQ(doc().findById(fresh), a);
    EXPECT_EQ(doc().findById("named"), b);
    EXPECT_EQ(doc().findById("renamed"), nullptr);

    ASSERT_TRUE(core.redo());
    EXPECT_EQ(doc().findById("renamed"), a);
    EXPECT_EQ(doc().findById(fresh), b);
    EXPECT_EQ(doc().findById("named"), nullptr);
}

TEST_F(IdsTest, ManyExplicitIdsSurviveRemovalsInTheTable) {
    std::vector<Art*> all;
    for (int i = 0; i < 3000; ++i) all.push_back(doc().addArt(base(), kPathArt, "p" + std::to_string(i)));
    // Outside a journal a disposal frees the object and its id at once.
    for (int i = 0; i < 3000; i += 3) doc().disposeArt(all[size_t(i)]);
    for (int i = 0; i < 3000; ++i) {
        const std::string id = "p" + std::to_string(i);
        if (i % 3 == 0) {
            EXPECT_EQ(doc().findById(id), nullptr) << id;
            Art* again = doc().addArt(base(), kPathArt, id);  // the id is free again
            EXPECT_EQ(again->id(), id);
        } else {
            EXPECT_EQ(doc().findById(id), all[size_t(i)]) << id;
        }
    }
}

TEST_F(IdsTest, UndoneCopiesFreeTheirIdsAndHandles) {
    Art* a = doc().addArt(base(), kPathArt);
    doc().setTag(a, "t", "string", "v");
    core.beginInvocation();
    Art* copy = doc().duplicateArt(a, Placement{});
    ASSERT_NE(copy, nullptr);
    const std::string copyId = copy->id();
    const ArtHandle h = copy->handle();
    EXPECT_NE(copyId, a->id());
    EXPECT_EQ(doc().findById(copyId), copy);
    // The copy shares the tags until one of them changes.
    doc().setTag(copy, "t", "string", "changed");
    EXPECT_EQ(a->tag("t")->value, "v");
    EXPECT_EQ(copy->tag("t")->value, "changed");
    ASSERT_EQ(core.undoChanges(), kNoErr);
    core.endInvocation();
    EXPECT_EQ(doc().art(h), nullptr);
    EXPECT_EQ(doc().findById(copyId), nullptr);
    EXPECT_EQ(a->tag("t")->value, "v");
}

TEST_F(IdsTest, SharedTagMapsChangeOnlyForTheObjectTagged) {
    Art* a = doc().addArt(base(), kPathArt);
    Art* b = doc().addArt(base(), kPathArt);
    core.beginInvocation();
    doc().setTag(a, "test01", "string", "test");
    doc().setTag(b, "test01", "string", "test");
    doc().setTag(b, "more", "string", "x");
    doc().removeTag(a, "test01");
    core.endInvocation();
    EXPECT_TRUE(a->tags().empty());
    EXPECT_EQ(b->tags().size(), 2u);
    EXPECT_EQ(b->tag("test01")->value, "test");
    ASSERT_TRUE(core.undo());
    EXPECT_TRUE(a->tags().empty());
    EXPECT_TRUE(b->tags().empty());
    ASSERT_TRUE(core.redo());
    EXPECT_TRUE(a->tags().empty());
    EXPECT_EQ(b->tag("more")->value, "x");
}

// Journals larger than one storage chunk, and later journals reusing it.
TEST_F(IdsTest, LargeJournalsUndoEveryChange) {
    std::vector<Art*> arts;
    for (int i = 0; i < 2500; ++i) arts.push_back(makePath(base(), float(i), 0));
    auto before = doc().clone();
    for (int round = 0; round < 3; ++round) {
        core.beginInvocation();
        for (Art* a : arts) {
            PathStyle s = a->style();
            s.stroke.width = float(round + 2);
            doc().setStyle(a, s);
            doc().setTag(a, "test01", "string", "test");
            doc().transform(a, RealMatrix{1, 0, 0, 1, 3, 4}, 1, kTransformObjects);
        }
        std::string why;
        EXPECT_FALSE(doc().equals(*before));
        ASSERT_EQ(core.undoChanges(), kNoErr);
        EXPECT_TRUE(doc().equals(*before, true, &why)) << why;
        core.endInvocation();
    }
}

}  // namespace
}  // namespace amb::host::test
