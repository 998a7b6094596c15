// The native font backend: fonts found through fontconfig, metrics read with
// FreeType in font units (FT_LOAD_NO_SCALE).
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "host/text/font_backend.h"

namespace amb::host::text {

namespace {

using Library = std::shared_ptr<FT_LibraryRec_>;

// Every face keeps the library alive: the faces live in a static cache whose
// destruction is not ordered against this one.
Library library() {
    static const Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return Library();
        return Library(l, [](FT_Library p) { FT_Done_FreeType(p); });
    }();
    return lib;
}

class FreeTypeFace final : public FontFace {
public:
    FreeTypeFace(Library lib, FT_Face face) : lib_(std::move(lib)), face_(face) {}
    ~FreeTypeFace() override { FT_Done_Face(face_); }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    std::optional<float> advance(uint32_t codePoint) override {
        if (FT_Load_Char(face_, codePoint, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
        return static_cast<float>(face_->glyph->advance.x) / static_cast<float>(face_->units_per_EM);
    }

private:
    Library lib_;
    FT_Face face_;
};

// The font file of a name: fontconfig's best match, which falls back to an
// installed family (DejaVu Sans on Debian) when the family is missing.
std::string resolve(const std::string& name) {
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern) return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

LoadedFont loadFont(const std::string& name) {
    LoadedFont out;
    Library lib = library();
    const std::string file = resolve(name);
    FT_Face face = nullptr;
    if (!lib || file.empty() || FT_New_Face(lib.get(), file.c_str(), 0, &face) != 0) return out;
    if (face->units_per_EM == 0) {  // no outlines in font units to measure
        FT_Done_Face(face);
        return out;
    }
    const float em = static_cast<float>(face->units_per_EM);
    out.extent.ascent = static_cast<float>(face->ascender) / em;
    out.extent.descent = -static_cast<float>(face->descender) / em;
    out.file = file;
    out.face = std::make_unique<FreeTypeFace>(std::move(lib), face);
    return out;
}

}  // namespace amb::host::text
