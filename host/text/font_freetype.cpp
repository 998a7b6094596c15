// The native font backend: fonts found through fontconfig, metrics read with
// FreeType in font units (FT_LOAD_NO_SCALE), runs shaped with HarfBuzz over
// the same font file.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include "host/text/font_backend.h"

namespace amb::host::text {

namespace {

using Library = std::shared_ptr<FT_LibraryRec_>;

// Every face keeps the library alive: the faces live in a static cache whose
// destruction is not ordered against this one.
Library library() {
    // Built once, on the first call. If FT_Init_FreeType fails, the empty pointer is kept for good
    // and every later open() returns a LoadedFont without a face.
    static const Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return Library();
        return Library(l, [](FT_Library p) { FT_Done_FreeType(p); });
    }();
    return lib;
}

// Wraps one font file opened twice: FreeType gives single advances and glyph indices, HarfBuzz
// shapes whole runs. Both results leave here in ems, so callers scale by the font size alone. The
// object owns the FT_Face passed in, hence no copying.
class FreeTypeFace final : public FontFace {
public:
    FreeTypeFace(Library lib, FT_Face face, const std::string& file, int index) : lib_(std::move(lib)), face_(face) {
        hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
        hb_face_t* hf = hb_face_create(blob, static_cast<unsigned>(index));
        // Each HarfBuzz object holds its own reference to the one it was made from, so the local
        // references to blob and face can be dropped at once.
        hb_blob_destroy(blob);
        font_ = hb_font_create(hf);  // scaled in font units: the upem
        hb_face_destroy(hf);
        buffer_ = hb_buffer_create();
    }
    ~FreeTypeFace() override {
        hb_buffer_destroy(buffer_);
        hb_font_destroy(font_);
        // Runs before the members are destroyed, so lib_ still holds the library the face belongs
        // to.
        FT_Done_Face(face_);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    std::optional<float> advance(uint32_t codePoint) override {
        // A character the font lacks still loads, as glyph 0, and yields the missing glyph's
        // advance; nullopt means the load itself failed, and Face::metrics then keeps its half em.
        if (FT_Load_Char(face_, codePoint, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
        return static_cast<float>(face_->glyph->advance.x) / em();
    }

    uint32_t glyphIndex(uint32_t codePoint) override { return FT_Get_Char_Index(face_, codePoint); }

    std::vector<ShapedGlyph> shape(const uint32_t* chars, size_t n, bool rightToLeft) override {
        std::vector<ShapedGlyph> out;
        if (n == 0) return out;
        // The buffer is reused between runs and holds glyphs after hb_shape, so it is emptied
        // before characters go in.
        hb_buffer_reset(buffer_);
        hb_buffer_add_utf32(buffer_, chars, static_cast<int>(n), 0, static_cast<int>(n));
        hb_buffer_guess_segment_properties(buffer_);
        // Set after the guess, which fills in script and language but also a direction; the
        // caller's direction has to win.
        hb_buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // Keeps marks from being merged into their base's cluster up front. Cluster values are
        // indices into chars, which shapeRun uses to map glyphs back to characters.
        hb_buffer_set_cluster_level(buffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        // Turns off standard and contextual ligatures over the whole run, so letters such as "fi"
        // are not joined by these features.
        static const hb_feature_t kNoLigatures[] = {
            {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        };
        hb_shape(font_, buffer_, kNoLigatures, 2);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
        // Positions come in font units; with 2048 units per em, an x_advance of 1024 becomes 0.5.
        const float upem = static_cast<float>(hb_face_get_upem(hb_font_get_face(font_)));
        out.reserve(count);
        for (unsigned i = 0; i < count; ++i)
            out.push_back({info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance) / upem,
                           static_cast<float>(pos[i].x_offset) / upem, static_cast<float>(pos[i].y_offset) / upem});
        return out;
    }

private:
    // Never zero, since open() rejects such faces before constructing this class.
    float em() const { return static_cast<float>(face_->units_per_EM); }
    Library lib_;
    FT_Face face_;
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
};

// fontconfig's best match for a pattern: its file and face index.
bool bestMatch(FcPattern* pattern, std::string& file, int& index) {
    // Configuration rules and defaults must be applied to the pattern before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (!match) return false;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    // Stays 0, the file's first face, when the match carries no index.
    index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The path belongs to the match, so it has been copied into file before this.
    FcPatternDestroy(match);
    return !file.empty();
}

// Every failure returns a LoadedFont with a null face, which callers test for.
LoadedFont open(const std::string& file, int index) {
    LoadedFont out;
    Library lib = library();
    FT_Face face = nullptr;
    if (!lib || file.empty() || FT_New_Face(lib.get(), file.c_str(), index, &face) != 0) return out;
    if (face->units_per_EM == 0) {  // no outlines in font units to measure
        // No FreeTypeFace owns the face yet, so it is closed by hand.
        FT_Done_Face(face);
        return out;
    }
    const float em = static_cast<float>(face->units_per_EM);
    out.extent.ascent = static_cast<float>(face->ascender) / em;
    // FreeType's descender is normally negative below the baseline; the sign is flipped, so -512
    // of 2048 units gives 0.25.
    out.extent.descent = -static_cast<float>(face->descender) / em;
    out.file = file;
    if (face->family_name) out.family = face->family_name;
    out.face = std::make_unique<FreeTypeFace>(std::move(lib), face, file, index);
    return out;
}

}  // namespace

// The font file of a name: fontconfig's best match, which falls back to an
// installed family (DejaVu Sans on Debian) when the family is missing.
LoadedFont loadFont(const std::string& name) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return {};
    std::string file;
    int index = 0;
    const bool found = bestMatch(pattern, file, index);
    FcPatternDestroy(pattern);
    return found ? open(file, index) : LoadedFont{};
}

// Adds the character to the named pattern, so the style is still weighed while fonts covering it
// are preferred. An empty result makes faceFor stay with the token's own face.
LoadedFont loadFallbackFont(const std::string& name, uint32_t codePoint) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return {};
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, codePoint);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    // The pattern keeps its own reference to the set.
    FcCharSetDestroy(set);
    std::string file;
    int index = 0;
    const bool found = bestMatch(pattern, file, index);
    FcPatternDestroy(pattern);
    if (!found) return {};
    LoadedFont f = open(file, index);
    // Coverage is only a preference in matching, so the opened face is asked directly; index 0
    // means no glyph.
    if (f.face && f.face->glyphIndex(codePoint) == 0) return {};  // the nearest font lacks it too
    return f;
}

}  // namespace amb::host::text
