// A core with its suites acquired through a registry, as a module sees them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/core/core.h"
#include "host/core/geometry.h"

namespace amb::host::test {

// Gives tests a host core whose suites are fetched by name and version from a registry, the way a
// module gets them. Building CoreTest registers the suites and fills one typed pointer per suite
// through acquire, after which tests call the suites and compare the results with the document
// reached directly through doc. Its helpers build small paths and turn query results into plain
// vectors.
template <class S>
const S* acquire(SuiteRegistry& r) {
    const void* p = nullptr;
    EXPECT_EQ(r.acquire(S::kName, S::kVersion, &p), kNoErr) << S::kName;
    return static_cast<const S*>(p);
}

class CoreTest : public ::testing::Test {
protected:
    // The core and registry members are fully built before this body runs. Registration must come
    // first, or the acquire calls would find nothing.
    CoreTest() {
        core.registerSuites(reg);
        blocks = acquire<BlocksSuite>(reg);
        access = acquire<AccessSuite>(reg);
        md = acquire<MdMemorySuite>(reg);
        math = acquire<RealMathSuite>(reg);
        art = acquire<ArtSuite>(reg);
        user = acquire<UserSuite>(reg);
        undo = acquire<UndoSuite>(reg);
        docs = acquire<DocumentSuite>(reg);
        matching = acquire<MatchingArtSuite>(reg);
        path = acquire<PathSuite>(reg);
        style = acquire<PathStyleSuite>(reg);
        random = acquire<RandomSuite>(reg);
        xform = acquire<TransformArtSuite>(reg);
        tag = acquire<TagSuite>(reg);
        layer = acquire<LayerSuite>(reg);
        menu = acquire<MenuSuite>(reg);
        filter = acquire<FilterSuite>(reg);
    }

    Document& doc() { return core.document(); }

    // Handles are given as offsets from the anchor, so seg(10, 5, -2, 1) puts the in handle at
    // 8,6. With no offsets both handles lie on the anchor.
    static PathSegment seg(float x, float y, float inDx = 0, float inDy = 0, float outDx = 0, float outDy = 0) {
        return PathSegment{{x, y}, {x + inDx, y + inDy}, {x + outDx, y + outDy}, 0};
    }

    // A path of n segments on the given layer or container.
    template <class Where>
    Art* makePath(Where* where, float x, float y, int n = 3) {
        Art* a = doc().addArt(where, kPathArt);
        std::vector<PathSegment> s;
        // Anchors zigzag: from 0,0 with n of 3 they are 0,0, then 10,5, then 20,0.
        for (int i = 0; i < n; ++i) s.push_back(seg(x + float(i) * 10, y + float(i % 2) * 5, -2, 1, 2, -1));
        doc().setSegments(a, s);
        return a;
    }

    // Copies the matches out before disposing of the list, so the caller owns nothing. A null list
    // gives an empty vector.
    std::vector<ArtHandle> match(std::vector<MatchingArtSpec> specs) {
        MdHandle list = nullptr;
        int32_t n = -1;
        EXPECT_EQ(matching->getMatchingArt(specs.data(), int16_t(specs.size()), &list, &n), kNoErr);
        std::vector<ArtHandle> v;
        if (list) {
            EXPECT_EQ(core.memory().handleSize(list), int32_t(n * sizeof(ArtHandle)));
            // The handle points to a pointer to the block, hence the dereference before the cast.
            v.assign(static_cast<ArtHandle*>(*list), static_cast<ArtHandle*>(*list) + n);
            EXPECT_EQ(md->disposeHandle(list), kNoErr);
        }
        return v;
    }

    Core core;
    SuiteRegistry reg;
    const BlocksSuite* blocks;
    const AccessSuite* access;
    const MdMemorySuite* md;
    const RealMathSuite* math;
    const ArtSuite* art;
    const UserSuite* user;
    const UndoSuite* undo;
    const DocumentSuite* docs;
    const MatchingArtSuite* matching;
    const PathSuite* path;
    const PathStyleSuite* style;
    const RandomSuite* random;
    const TransformArtSuite* xform;
    const TagSuite* tag;
    const LayerSuite* layer;
    const MenuSuite* menu;
    const FilterSuite* filter;
};

}  // namespace amb::host::test
