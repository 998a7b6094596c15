// The C-ABI suites of the platform layer over Core::current().
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "host/core/core.h"
#include "host/core/geometry.h"
#include "host/core/text_stream.h"

namespace amb::host {

namespace {

// The largest int16_t, the type in which the path functions pass counts and positions.
constexpr int32_t kMaxSegments = 32767;

Core* core() { return Core::current(); }

// Declares c and doc in the calling function and returns from it when there is no current core, so
// it has to stand at the function's top level, before any use of either name. The cast to void
// keeps functions that need only c free of unused-variable warnings.
#define AMB_CORE_OR_FAIL        \
    Core* c = core();           \
    if (!c) return kNoDocumentErr; \
    Document& doc = c->document(); \
    (void)doc

// Needs doc from AMB_CORE_OR_FAIL. It expands to several statements, one of them a return, so it
// cannot be the body of an if without braces.
#define AMB_ART(var, handle)             \
    Art* var = doc.art(handle);          \
    if (!var) return kBadHandleErr

// The first byte is the length, so there are at most 255 characters and no terminator: the bytes
// 3, 'a', 'b', 'c' give "abc". Null gives an empty string.
std::string fromCountedString(const unsigned char* s) {
    return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// ---- SP Blocks -------------------------------------------------------------------

ErrorCode allocateBlock(int32_t size, const char* debugName, void** block) {
    AMB_CORE_OR_FAIL;
    if (!block || size < 0) return kBadParameterErr;
    void* b = c->memory().allocateBlock(size, debugName ? debugName : "");
    // Memory returns null for a negative size as well as for a failed malloc. The size was checked
    // above, so null can only mean out of memory here.
    if (!b) return kOutOfMemoryErr;
    *block = b;
    return kNoErr;
}

ErrorCode freeBlock(void* block) {
    AMB_CORE_OR_FAIL;
    return c->memory().freeBlock(block);
}

// ---- SP Access -------------------------------------------------------------------

ErrorCode getPluginFileName(PluginRef plugin, char* buffer, int32_t maxLength) {
    AMB_CORE_OR_FAIL;
    const std::string* file = c->filters().pluginFile(plugin);
    if (!file) return kBadHandleErr;
    // The terminator needs room too: a name of 7 characters takes a maxLength of at least 8. A
    // buffer that is too short is refused and left untouched, not filled with a cut-off name.
    if (!buffer || maxLength <= int32_t(file->size())) return kBadParameterErr;
    std::memcpy(buffer, file->c_str(), file->size() + 1);
    return kNoErr;
}

// ---- AI MdMemory --------------------------------------------------------------------

ErrorCode newHandle(int32_t size, MdHandle* handle) {
    AMB_CORE_OR_FAIL;
    if (!handle || size < 0) return kBadParameterErr;
    MdHandle h = c->memory().newHandle(size, "plug-in");
    if (!h) return kOutOfMemoryErr;
    *handle = h;
    return kNoErr;
}

ErrorCode disposeHandle(MdHandle handle) {
    AMB_CORE_OR_FAIL;
    // Disposing of a null handle succeeds and does nothing, unlike freeBlock, where null is not in
    // the table and gives kBadHandleErr.
    if (!handle) return kNoErr;
    return c->memory().disposeHandle(handle);
}

ErrorCode getHandleSize(MdHandle handle, int32_t* size) {
    AMB_CORE_OR_FAIL;
    if (!size) return kBadParameterErr;
    int32_t s = c->memory().handleSize(handle);
    // Only a negative result means the handle is unknown; 0 is the size of a live, empty handle.
    if (s < 0) return kBadHandleErr;
    *size = s;
    return kNoErr;
}

// ---- AI Real Math ----------------------------------------------------------------------

constexpr double kPi = std::numbers::pi;

float realDiv(float a, float b) { return float(double(a) / double(b)); }
float realSin(float r) { return float(std::sin(double(r))); }
float realCos(float r) { return float(std::cos(double(r))); }
// Takes y before x, as atan2 does, and so tells the quadrants apart: (1, -1) gives 3/4 pi, where
// the quotient alone would suggest -1/4 pi.
float realATan(float y, float x) { return float(std::atan2(double(y), double(x))); }
float degreeToRadian(float d) { return float(double(d) * kPi / 180.0); }

float realPointAngle(const RealPoint* from, const RealPoint* to) {
    if (!from || !to) return 0;
    // The v difference is the y argument: from the origin to h 0, v 5 the angle is pi/2. Two equal
    // points give 0.
    double a = std::atan2(double(to->v) - from->v, double(to->h) - from->h);
    float f = float(a);
    // (-pi, pi]: the angle straight left is +pi, also for a -0 difference.
    if (f <= -float(kPi)) f = float(kPi);
    return f;
}

float realPointLength(const RealPoint* from, const RealPoint* to) {
    if (!from || !to) return 0;
    // Float coordinates cannot overflow or lose the float result's precision
    // in double, so a plain sqrt does what hypot does at a fraction of the cost.
    double dx = double(to->h) - from->h, dy = double(to->v) - from->v;
    return float(std::sqrt(dx * dx + dy * dy));
}

void matrixSetIdentity(RealMatrix* m) {
    if (m) *m = kIdentityMatrix;
}

void matrixSetTranslate(RealMatrix* m, float tx, float ty) {
    if (m) *m = RealMatrix{1, 0, 0, 1, tx, ty};
}

void matrixConcatTranslate(RealMatrix* m, float tx, float ty) {
    if (m) *m = concatMatrix(*m, RealMatrix{1, 0, 0, 1, tx, ty});
}

void matrixConcatScale(RealMatrix* m, float sx, float sy) {
    if (m) *m = concatMatrix(*m, RealMatrix{sx, 0, 0, sy, 0, 0});
}

// The rotation is applied after what the matrix already does, so its translation turns as well: a
// quarter turn makes a plain translation by (10, 0) one by (0, 10), up to rounding.
void matrixConcatRotate(RealMatrix* m, float radians) {
    if (!m) return;
    // In double throughout, so the rotation adds one rounding, not two.
    double cs = std::cos(double(radians)), sn = std::sin(double(radians));
    RealMatrix f = *m;
    *m = RealMatrix{float(cs * f.a - sn * f.b),   float(sn * f.a + cs * f.b),   float(cs * f.c - sn * f.d),
                    float(sn * f.c + cs * f.d),   float(cs * f.tx - sn * f.ty), float(sn * f.tx + cs * f.ty)};
}

// ---- AI Art ---------------------------------------------------------------------------------

ErrorCode newArt(int16_t type, int16_t paintOrder, ArtHandle prep, ArtHandle* art) {
    AMB_CORE_OR_FAIL;
    if (!art) return kBadParameterErr;
    Placement where{paintOrder, nullptr};
    // For these two orders prep is not looked at, so a stale handle does no harm there. With every
    // other order it must resolve to an art object.
    if (paintOrder != kPlaceAboveAll && paintOrder != kPlaceBelowAll) {
        where.prep = doc.art(prep);
        if (!where.prep) return kBadHandleErr;
    }
    ErrorCode err = kNoErr;
    Art* a = doc.newArt(ArtType(type), where, &err);
    // The document gives its reason for returning no art through err; *art is written on success
    // only.
    if (!a) return err;
    *art = a->handle();
    return kNoErr;
}

ErrorCode disposeArt(ArtHandle handle) {
    AMB_CORE_OR_FAIL;
    AMB_ART(a, handle);
    doc.disposeArt(a);
    return kNoErr;
}

ErrorCode duplicateArt(ArtHandle handle, int16_t paintOrder, ArtHandle prep, ArtHandle* copy) {
    AMB_CORE_OR_FAIL;
    if (!copy) return kBadParameterErr;
    AMB_ART(a, handle);
    Placement where{paintOrder, nullptr};
    // Unlike newArt, this looks at prep whatever the paint order: a handle that is not 0 must
    // resolve, and 0 goes on to the document as a null prep.
    if (prep) {
        where.prep = doc.art(prep);
        if (!where.prep) return kBadHandleErr;
    }
    ErrorCode err = kNoErr;
    Art* d = doc.duplicateArt(a, where, &err);
    if (!d) return err;
    *copy = d->handle();
    return kNoErr;
}

ErrorCode getArtType(ArtHandle handle, int16_t* type) {
    AMB_CORE_OR_FAIL;
    if (!type) return kBadParameterErr;
    AMB_ART(a, handle);
    *type = a->type();
    return kNoErr;
}

// Bits outside whichAttr read as 0, so a caller can test the result directly: with attributes 5
// and a mask of 4 it gets 4.
ErrorCode getArtUserAttr(ArtHandle handle, int32_t whichAttr, int32_t* attr) {
    AMB_CORE_OR_FAIL;
    if (!attr) return kBadParameterErr;
    AMB_ART(a, handle);
    *attr = a->userAttr() & whichAttr;
    return kNoErr;
}

ErrorCode setArtUserAttr(ArtHandle handle, int32_t whichAttr, int32_t attr) {
    AMB_CORE_OR_FAIL;
    AMB_ART(a, handle);
    // The mask is cut down to the three flags that may be set from here. Other bits in whichAttr
    // are dropped without an error.
    doc.setUserAttr(a, whichAttr & (kArtSelected | kArtLocked | kArtHidden), attr);
    return kNoErr;
}

ErrorCode getArtParent(ArtHandle handle, ArtHandle* parent) {
    AMB_CORE_OR_FAIL;
    if (!parent) return kBadParameterErr;
    AMB_ART(a, handle);
    *parent = a->parent() ? a->parent()->handle() : 0;
    return kNoErr;
}

// A caller walks a group by taking the first child and then getArtSibling until the handle is 0.
// That 0 comes with kNoErr, so the end of the list is not an error.
ErrorCode getArtFirstChild(ArtHandle handle, ArtHandle* child) {
    AMB_CORE_OR_FAIL;
    if (!child) return kBadParameterErr;
    AMB_ART(a, handle);
    *child = a->firstChild() ? a->firstChild()->handle() : 0;
    return kNoErr;
}

ErrorCode getArtSibling(ArtHandle handle, ArtHandle* sibling) {
    AMB_CORE_OR_FAIL;
    if (!sibling) return kBadParameterErr;
    AMB_ART(a, handle);
    *sibling = a->next() ? a->next()->handle() : 0;
    return kNoErr;
}

ErrorCode getArtBounds(ArtHandle handle, RealRect* bounds) {
    AMB_CORE_OR_FAIL;
    if (!bounds) return kBadParameterErr;
    AMB_ART(a, handle);
    artBounds(*a, *bounds);
    return kNoErr;
}

// ---- AI User ------------------------------------------------------------------------------------

ErrorCode realToString(float value, int16_t precision, unsigned char* counted) {
    if (!counted) return kBadParameterErr;
    // The limit of 20 keeps the text well inside buf: the largest float has 39 digits before the
    // point, so with sign, point, 20 decimals and terminator it takes 62 bytes.
    int p = precision < 0 ? 0 : precision > 20 ? 20 : precision;
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, "%.*f", p, double(value));
    if (n < 0 || n > 255) return kBadParameterErr;
    const char* s = buf;
    // A value that rounds to zero is "0", not "-0".
    if (buf[0] == '-' && std::strspn(buf + 1, "0.") == size_t(n - 1)) {
        // For -0.004 at precision 2, buf holds "-0.00" and n is 5. The 4 characters after the sign
        // are all zeros or points, so the sign is skipped and "0.00" remains.
        ++s;
        --n;
    }
    // The length byte is followed by the characters without a terminator, so the caller's buffer
    // must hold n + 1 bytes.
    counted[0] = static_cast<unsigned char>(n);
    std::memcpy(counted + 1, s, size_t(n));
    return kNoErr;
}

ErrorCode stringToReal(const unsigned char* counted, float* value) {
    if (!counted || !value) return kBadParameterErr;
    std::string s = fromCountedString(counted);
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    // Blank or empty text has no first character to keep, so it must be refused before b is used
    // as a position.
    if (b == std::string::npos) return kBadParameterErr;
    s = s.substr(b, e - b + 1);
    const char* first = s.c_str();
    const char* last = first + s.size();
    // from_chars accepts a leading minus but not a plus, so one plus is stepped over by hand. A
    // second one, or nothing after it, is an error.
    if (*first == '+') ++first;
    if (first == last || *first == '+') return kBadParameterErr;
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d);
    // from_chars stops at the first character it cannot use, so the text counts as a number only
    // if all of it was consumed: "12pt" stops at the p and is refused. It ignores the locale, so
    // the decimal separator is always a point.
    if (ec != std::errc() || ptr != last) return kBadParameterErr;
    float f = float(d);
    // Refuses "inf" and "nan", which from_chars reads, and numbers that fit a double but not a
    // float, such as 1e39.
    if (!std::isfinite(f)) return kBadParameterErr;
    *value = f;
    return kNoErr;
}

// ---- AI Undo, Document ---------------------------------------------------------------------------

ErrorCode undoChanges() {
    AMB_CORE_OR_FAIL;
    return c->undoChanges();
}

ErrorCode getDocumentSetup(DocumentSetup* setup) {
    AMB_CORE_OR_FAIL;
    if (!setup) return kBadParameterErr;
    *setup = doc.setup();
    return kNoErr;
}

ErrorCode redrawDocument() {
    AMB_CORE_OR_FAIL;
    c->redraw();
    return kNoErr;
}

// ---- AI Matching Art -------------------------------------------------------------------------------

ErrorCode getMatchingArt(const MatchingArtSpec* specs, int16_t numSpecs, MdHandle* list, int32_t* numMatches) {
    AMB_CORE_OR_FAIL;
    if (!specs || numSpecs <= 0 || !list || !numMatches) return kBadParameterErr;
    for (int i = 0; i < numSpecs; ++i) c->noteMatching(specs[i].type);
    // An object matches if any one spec fits. Within a spec the type must be equal and the bits
    // under whichAttr must have exactly the values in attr: a mask of selected and locked with
    // attr selected finds art that is selected and not locked. A mask of 0 accepts every object of
    // the type.
    auto matches = [&](const Art& a) {
        for (int i = 0; i < numSpecs; ++i) {
            const MatchingArtSpec& s = specs[i];
            if (s.type == a.type() && (a.userAttr() & s.whichAttr) == (s.attr & s.whichAttr)) return true;
        }
        return false;
    };
    // Document order. Members of a compound path that is itself reported are
    // left out: the compound path stands for them (the same object twice
    // would be processed twice).
    std::vector<ArtHandle> found;
    // The lambda gets itself as self, since it has no name to call itself by. covered passes down
    // to all depths below a reported compound path. A reported group does not set it, so both the
    // group and its matching members are listed; members of a compound path that did not match can
    // be listed too.
    auto visit = [&](auto& self, const Art& a, bool covered) -> void {
        bool reported = !covered && matches(a);
        if (reported) found.push_back(a.handle());
        covered = covered || (reported && a.type() == kCompoundPathArt);
        for (const Art* m = a.firstChild(); m; m = m->next()) self(self, *m, covered);
    };
    for (size_t i = 0, n = doc.layerCount(); i < n; ++i)
        for (const Art* a = doc.layerAt(i)->firstChild(); a; a = a->next()) visit(visit, *a, false);
    // Computed in 64 bits and checked before the cast, because handle sizes are int32_t.
    int64_t bytes = int64_t(found.size()) * int64_t(sizeof(ArtHandle));
    if (bytes > INT32_MAX) return kOutOfMemoryErr;
    MdHandle h = c->memory().newHandle(int32_t(bytes), "matching art");
    if (!h) return kOutOfMemoryErr;
    // With no matches the caller still gets a live handle, of size 0, and has to dispose of it as
    // usual. The copy is skipped because data() of an empty vector may be null, which memcpy must
    // not be given.
    if (!found.empty()) std::memcpy(*h, found.data(), size_t(bytes));
    *list = h;
    *numMatches = int32_t(found.size());
    return kNoErr;
}

// ---- AI Path ------------------------------------------------------------------------------------------

#define AMB_PATH(var, handle) \
    AMB_ART(var, handle);     \
    if (!var->hasSegments()) return kBadParameterErr

ErrorCode getPathSegmentCount(ArtHandle path, int16_t* count) {
    AMB_CORE_OR_FAIL;
    if (!count) return kBadParameterErr;
    AMB_PATH(a, path);
    // Checked before the cast below: a path of 40000 segments would not fit the int16_t result.
    if (a->segments().size() > size_t(kMaxSegments)) return kTooManyPointsErr;
    *count = int16_t(a->segments().size());
    return kNoErr;
}

ErrorCode setPathSegmentCount(ArtHandle path, int16_t count) {
    AMB_CORE_OR_FAIL;
    // No upper check is needed, since an int16_t cannot exceed kMaxSegments.
    if (count < 0) return kBadParameterErr;
    AMB_PATH(a, path);
    doc.setSegmentCount(a, size_t(count));
    return kNoErr;
}

ErrorCode getPathSegments(ArtHandle path, int16_t first, int16_t count, PathSegment* segments) {
    AMB_CORE_OR_FAIL;
    AMB_PATH(a, path);
    const auto& segs = a->segments();
    // The signs are tested first, because a negative value cast to size_t would become huge. The
    // sum is taken in size_t, so 30000 + 10000 is compared as 40000 and does not wrap.
    if (first < 0 || count < 0 || size_t(first) + size_t(count) > segs.size()) return kBadParameterErr;
    if (count > 0 && !segments) return kBadParameterErr;
    // With a count of 0, first may equal the size, where there is no element to take the address
    // of.
    if (count > 0) std::memcpy(segments, &segs[size_t(first)], sizeof(PathSegment) * size_t(count));
    return kNoErr;
}

ErrorCode setPathSegments(ArtHandle path, int16_t first, int16_t count, const PathSegment* segments) {
    AMB_CORE_OR_FAIL;
    AMB_PATH(a, path);
    // first may equal the current size, which appends: on a path of 4 segments, first 4 with count
    // 2 is let through, while first 5 would leave a gap and is refused.
    if (first < 0 || count < 0 || size_t(first) > a->segments().size()) return kBadParameterErr;
    if (count > 0 && !segments) return kBadParameterErr;
    // Added as int32_t, so 32000 + 1000 is seen as 33000 and refused. This keeps the path
    // countable by getPathSegmentCount.
    if (int32_t(first) + count > kMaxSegments) return kTooManyPointsErr;
    // A count of 0 succeeds without reaching the document.
    if (count > 0) doc.setSegments(a, size_t(first), segments, size_t(count));
    return kNoErr;
}

ErrorCode getPathClosed(ArtHandle path, Boolean32* closed) {
    AMB_CORE_OR_FAIL;
    if (!closed) return kBadParameterErr;
    AMB_PATH(a, path);
    *closed = a->closed() ? 1 : 0;
    return kNoErr;
}

ErrorCode setPathClosed(ArtHandle path, Boolean32 closed) {
    AMB_CORE_OR_FAIL;
    AMB_PATH(a, path);
    doc.setClosed(a, closed != 0);
    return kNoErr;
}

// ---- AI Path Style --------------------------------------------------------------------------------------

ErrorCode getPathStyle(ArtHandle art, PathStyle* style) {
    AMB_CORE_OR_FAIL;
    if (!style) return kBadParameterErr;
    // AMB_ART and not AMB_PATH, here and in setPathStyle: a style can be read and set on art that
    // has no segments.
    AMB_ART(a, art);
    *style = a->style();
    return kNoErr;
}

ErrorCode setPathStyle(ArtHandle art, const PathStyle* style) {
    AMB_CORE_OR_FAIL;
    if (!style) return kBadParameterErr;
    AMB_ART(a, art);
    doc.setStyle(a, *style);
    return kNoErr;
}

// ---- AI Random, Transform Art -------------------------------------------------------------------------------

float floatRnd() {
    Core* c = core();
    // The function has no way to return an error, so without a current core it gives 0.
    return c ? c->floatRnd() : 0.0f;
}

ErrorCode transformArt(ArtHandle art, const RealMatrix* matrix, float lineScale, int32_t options) {
    AMB_CORE_OR_FAIL;
    if (!matrix) return kBadParameterErr;
    AMB_ART(a, art);
    doc.transform(a, *matrix, lineScale, options);
    return kNoErr;
}

// ---- AI Tag ------------------------------------------------------------------------------------------------------

ErrorCode setTag(ArtHandle object, const char* name, const char* type, const void* value) {
    AMB_CORE_OR_FAIL;
    // The pointers are tested before type is made into a string_view, which must not be built from
    // null. An empty name is refused as well.
    if (!name || !*name || !type || !value) return kBadParameterErr;
    // Only string tags are modelled: their value is a C string.
    if (std::string_view(type) != "string") return kBadParameterErr;
    AMB_ART(a, object);
    doc.setTag(a, name, type, static_cast<const char*>(value));
    return kNoErr;
}

ErrorCode getTag(ArtHandle object, const char* name, const char* type, void* value, int32_t maxLength) {
    AMB_CORE_OR_FAIL;
    if (!name || !type || !value) return kBadParameterErr;
    AMB_ART(a, object);
    const TagValue* t = a->tag(name);
    // A missing tag, a tag of another type and a buffer that is too short all give the same
    // kBadParameterErr, so the caller cannot tell them apart by the code.
    if (!t || t->type != type) return kBadParameterErr;
    // One byte more than the text is needed for the terminator: the value "abc" takes a maxLength
    // of 4.
    if (maxLength <= int32_t(t->value.size())) return kBadParameterErr;
    std::memcpy(value, t->value.c_str(), t->value.size() + 1);
    return kNoErr;
}

// ---- AI Layer ---------------------------------------------------------------------------------------------------

ErrorCode insertLayer(LayerHandle prep, int16_t paintOrder, LayerHandle* layer) {
    AMB_CORE_OR_FAIL;
    if (!layer) return kBadParameterErr;
    Layer* p = nullptr;
    // A prep of 0 is allowed and goes on as null; any other value must name a layer of this
    // document.
    if (prep) {
        p = doc.layer(prep);
        if (!p) return kBadHandleErr;
    }
    Layer* l = doc.insertLayer(p, paintOrder);
    if (!l) return kBadParameterErr;
    *layer = l->handle();
    return kNoErr;
}

ErrorCode setLayerTitle(LayerHandle layer, const char* title) {
    AMB_CORE_OR_FAIL;
    if (!title) return kBadParameterErr;
    Layer* l = doc.layer(layer);
    if (!l) return kBadHandleErr;
    doc.setLayerTitle(l, title);
    return kNoErr;
}

ErrorCode getLayerTitle(LayerHandle layer, char* title, int32_t maxLength) {
    AMB_CORE_OR_FAIL;
    if (!title) return kBadParameterErr;
    Layer* l = doc.layer(layer);
    if (!l) return kBadHandleErr;
    // As for tags, the title and its terminator must fit whole, or nothing is copied.
    if (maxLength <= int32_t(l->title().size())) return kBadParameterErr;
    std::memcpy(title, l->title().c_str(), l->title().size() + 1);
    return kNoErr;
}

ErrorCode countLayers(int32_t* count) {
    AMB_CORE_OR_FAIL;
    if (!count) return kBadParameterErr;
    *count = int32_t(doc.layerCount());
    return kNoErr;
}

// ---- AI Gradient, Menu, Filter -------------------------------------------------------------------------------------

ErrorCode countGradients(int32_t* count) {
    AMB_CORE_OR_FAIL;
    if (!count) return kBadParameterErr;
    *count = int32_t(doc.gradients().size());
    return kNoErr;
}

ErrorCode updateMenuItemAutomatically(MenuItemHandle item, int32_t action, int32_t inArtwork, int32_t notInArtwork,
                                      int32_t selected, int32_t notSelected, int32_t isTrue, int32_t isNotTrue) {
    AMB_CORE_OR_FAIL;
    FilterRecord* r = c->filters().findByMenuItem(item);
    if (!r) return kBadHandleErr;
    // Each call replaces the whole set of conditions, so earlier ones do not add up. They are
    // stored here, not evaluated; conditionsSet tells that a call was made.
    r->conditions = MenuConditions{action, inArtwork, notInArtwork, selected, notSelected, isTrue, isNotTrue};
    r->conditionsSet = true;
    return kNoErr;
}

ErrorCode enableItem(MenuItemHandle item) {
    AMB_CORE_OR_FAIL;
    FilterRecord* r = c->filters().findByMenuItem(item);
    if (!r) return kBadHandleErr;
    r->enabled = true;
    // Counts each successful call, also when the item was already enabled.
    ++r->enableCalls;
    return kNoErr;
}

ErrorCode addFilter(PluginRef plugin, const char* name, const FilterData* data, int32_t options,
                    FilterHandle* filter) {
    AMB_CORE_OR_FAIL;
    if (!name || !data || !data->category || !data->title || !filter) return kBadParameterErr;
    // Category and title are counted strings and are copied here, so the caller's FilterData need
    // not outlive the call. The name is a plain C string.
    FilterRecord& r = c->filters().add(plugin, name, fromCountedString(data->category),
                                       fromCountedString(data->title), options);
    *filter = r.handle;
    return kNoErr;
}

ErrorCode getFilterMenuItem(FilterHandle filter, MenuItemHandle* item) {
    AMB_CORE_OR_FAIL;
    if (!item) return kBadParameterErr;
    // Looks the record up by filter handle. The menu item returned here is the key by which
    // updateMenuItemAutomatically and enableItem find the same record.
    FilterRecord* r = c->filters().find(filter);
    if (!r) return kBadHandleErr;
    *item = r->menuItem;
    return kNoErr;
}

// ---- Suite records ---------------------------------------------------------------------------------------------------

const BlocksSuite kBlocks{allocateBlock, freeBlock};
const AccessSuite kAccess{getPluginFileName};
const MdMemorySuite kMdMemory{newHandle, disposeHandle, getHandleSize};
// These records are filled by position, so the order must follow the suite's declaration.
// Functions of the same signature, such as realSin and realCos, could change places without a
// compile error.
const RealMathSuite kRealMath{realDiv,          realSin,           realCos,
                              realATan,         degreeToRadian,    realPointAngle,
                              realPointLength,  matrixSetIdentity, matrixSetTranslate,
                              matrixConcatTranslate, matrixConcatScale, matrixConcatRotate};
const ArtSuite kArt{newArt,         disposeArt,       duplicateArt,  getArtType,    getArtUserAttr,
                    setArtUserAttr, getArtParent,     getArtFirstChild, getArtSibling, getArtBounds};
const UserSuite kUser{realToString, stringToReal};
const UndoSuite kUndo{undoChanges};
const DocumentSuite kDocument{getDocumentSetup, redrawDocument};
const MatchingArtSuite kMatchingArt{getMatchingArt};
const PathSuite kPath{getPathSegmentCount, setPathSegmentCount, getPathSegments,
                      setPathSegments,     getPathClosed,       setPathClosed};
const PathStyleSuite kPathStyle{getPathStyle, setPathStyle};
const RandomSuite kRandom{floatRnd};
const TransformArtSuite kTransformArt{transformArt};
const TagSuite kTag{setTag, getTag};
const LayerSuite kLayer{insertLayer, setLayerTitle, getLayerTitle, countLayers};
const GradientSuite kGradient{countGradients};
const MenuSuite kMenu{updateMenuItemAutomatically, enableItem};
const FilterSuite kFilter{addFilter, getFilterMenuItem};

}  // namespace

// The registry is given addresses of constants that live as long as the program. Their functions
// look up the current core on each call, so one set of records serves whichever core is current. A
// new suite needs both a record above and a line here.
void Core::registerSuites(SuiteRegistry& r) {
    r.add(&kBlocks);
    r.add(&kAccess);
    r.add(&kMdMemory);
    r.add(&kRealMath);
    r.add(&kArt);
    r.add(&kUser);
    r.add(&kUndo);
    r.add(&kDocument);
    r.add(&kMatchingArt);
    r.add(&kPath);
    r.add(&kPathStyle);
    r.add(&kRandom);
    r.add(&kTransformArt);
    // This record comes from the text stream code through a function and is not among the
    // constants above.
    r.add(text::textStreamSuite());
    r.add(&kTag);
    r.add(&kLayer);
    r.add(&kGradient);
    r.add(&kMenu);
    r.add(&kFilter);
}

}  // namespace amb::host
