// Glyphscatter's effect: every character of the selected text objects, from
// the last toward the first, deleted and written back with new attributes and
// paint. The formulas are in sequences.h, the record in glyphscatter.h, the
// dialogs in glyphscatter_dialog.cpp and glyphscatter_options_dialog.cpp, the
// module's row in glyphscatter_module.cpp.
#include <utility>

#include "glyphscatter/glyphscatter.h"
#include "glyphscatter/sequences.h"
#include "shell/amb_shell.h"

namespace amb::glyphscatter {

namespace {

constexpr int32_t kWholeText = 3;  // the stream kind covering all characters of a text object

// Passed to the formulas as their draw argument. Each call uses up one number, so adding, dropping
// or reordering calls changes the results of the characters that follow.
float draw() { return sRandom->floatRnd(); }

// The entered colours of one side as fractions; only the chosen model's set
// is prepared, and a character's colour of another kind is left as it is.
struct SideColour {
    bool on = false;
    int32_t mode = 0;
    int32_t model = kModelCmyk;
    // Channels the model does not have stay 0: RGB fills three entries, greyscale one.
    float e[4] = {};
};

// Worked out once per run and then read by every text object, so nothing in it may depend on a
// single object or character.
struct Prepared {
    SideColour fill;
    SideColour stroke;
    float weight = 0.0f;
    // Index order is size, shift, tracking, horizontal scale, vertical scale, the same as the
    // arrays in changeAttributes.
    float min[5] = {};
    float max[5] = {};
};

void prepareSide(SideColour& side, bool on, int32_t mode, int32_t model, const float* cmyk, const float* rgb,
                 float grey) {
    side.on = on;
    side.mode = mode;
    side.model = model;
    if (!on) return;
    switch (model) {
        case kModelCmyk:
            // Percent to fraction, with the sign kept: 50 becomes 0.5 and -25 becomes -0.25, which
            // darkens or lightens when a formula adds it.
            for (int i = 0; i < 4; ++i) side.e[i] = sRealMath->realDiv(cmyk[i], 100.0f);
            break;
        case kModelRgb:
            for (int i = 0; i < 3; ++i) side.e[i] = sRealMath->realDiv(rgb[i], 255.0f);
            break;
        case kModelGrey:
            side.e[0] = sRealMath->realDiv(grey, 100.0f);
            break;
        default:
            break;
    }
}

Prepared prepare(const GlyphscatterParams& p) {
    Prepared out;
    prepareSide(out.fill, p.fillOn != 0, p.fillMode, p.colourModel, p.fillCmyk, p.fillRgb, p.fillGrey);
    prepareSide(out.stroke, p.strokeOn != 0, p.strokeMode, p.colourModel, p.strokeCmyk, p.strokeRgb, p.strokeGrey);
    if (p.weightOn) out.weight = p.weightValue;
    const float mins[5] = {p.sizeMin, p.shiftMin, p.trackingMin, p.scaleHMin, p.scaleVMin};
    const float maxs[5] = {p.sizeMax, p.shiftMax, p.trackingMax, p.scaleHMax, p.scaleVMax};
    for (int i = 0; i < 5; ++i) {
        out.min[i] = mins[i];
        out.max[i] = maxs[i];
        // The two limits are entered independently and may be crossed. With 50 and 10 left
        // unswapped, combine() would raise 30 to 50 and then cut it to 10, so every value would
        // end at 10.
        if (out.min[i] > out.max[i]) std::swap(out.min[i], out.max[i]);
    }
    return out;
}

// The colour kind each model acts on.
int32_t kindOfModel(int32_t model) {
    switch (model) {
        case kModelCmyk: return kFourColor;
        case kModelRgb: return kThreeColor;
        case kModelGrey: return kGrayColor;
        // An unknown model gets a value that is none of the three kinds above, so paintColour
        // leaves the colour alone.
        default: return -1;
    }
}

void paintColour(const SideColour& side, Color& colour, int32_t k, int32_t n) {
    // Colours are not converted: with the CMYK model chosen, a character painted in RGB keeps its
    // components.
    if (colour.kind != kindOfModel(side.model)) return;
    switch (colour.kind) {
        case kFourColor: {
            const float black = side.e[3];
            for (int i = 0; i < 4; ++i) {
                // The fourth process component is black. Modes 5, 8 and 9 set it straight to the
                // entered black; the other modes treat it like cyan, magenta and yellow.
                const Channel ch = i == 3 ? Channel::Black : Channel::Cmy;
                float v = 0.0f;
                if (paintChannel(side.mode, ch, colour.c[i], side.e[i], black, k, n, draw, v)) colour.c[i] = v;
            }
            break;
        }
        case kThreeColor:
            for (int i = 0; i < 3; ++i) {
                float v = 0.0f;
                if (paintChannel(side.mode, Channel::Rgb, colour.c[i], side.e[i], 0.0f, k, n, draw, v)) colour.c[i] = v;
            }
            break;
        case kGrayColor: {
            float v = 0.0f;
            if (paintChannel(side.mode, Channel::Grey, colour.c[0], side.e[0], 0.0f, k, n, draw, v)) colour.c[0] = v;
            break;
        }
        default:
            break;
    }
}

void paintCharacter(const GlyphscatterParams& p, const Prepared& prep, PathStyle& paint, int32_t k, int32_t n) {
    if (prep.fill.on) {
        // A character without a fill gets one before its colour is changed, as the new colour
        // would not show otherwise. This happens even when paintColour then finds another colour
        // kind and changes nothing.
        if (paint.fillPaint == 0) paint.fillPaint = 1;
        paintColour(prep.fill, paint.fill.color, k, n);
    }
    if (prep.stroke.on) {
        if (paint.strokePaint == 0) paint.strokePaint = 1;
        paintColour(prep.stroke, paint.stroke.color, k, n);
    }
    // Weight works without the stroke colour being on, so it has to switch the stroke on for
    // itself.
    if (p.weightOn) {
        if (paint.strokePaint == 0) paint.strokePaint = 1;
        float w = 0.0f;
        if (weightSequence(p.weightMode, paint.stroke.width, prep.weight, k, n, draw, w)) paint.stroke.width = w;
    }
}

// Working values of one text object.
struct ObjectState {
    // One object's state: runEffect builds a new one for each, so pulses and accumulators start at
    // 0 in every text and carry over from character to character within it.
    float entered[5];
    float pulse[3] = {0.0f, 0.0f, 0.0f};  // size, shift, tracking
    float accumulator[2] = {0.0f, 0.0f};  // horizontal, vertical
};

// Adds the current value if asked, then limits the sum. With limits 3 and 300, a current size of
// 12 and a formula value of 15 give 27; a formula value of -15 gives -3, raised to 3.
float combine(float v, float cur, bool addCurrent, float lo, float hi) {
    float value = addCurrent ? v + cur : v;
    if (value < lo) value = lo;
    if (value > hi) value = hi;
    return value;
}

void changeAttributes(const GlyphscatterParams& p, const Prepared& prep, ObjectState& st, CharStyle& attrs,
                      int32_t k, int32_t pulse) {
    float* const cur[5] = {&attrs.size, &attrs.baselineShift, &attrs.tracking, &attrs.horizontalScale,
                           &attrs.verticalScale};
    const int32_t on[5] = {p.sizeOn, p.shiftOn, p.trackingOn, p.scaleHOn, p.scaleVOn};
    const int32_t mode[5] = {p.sizeMode, p.shiftMode, p.trackingMode, p.scaleHMode, p.scaleVMode};
    const int32_t add[5] = {p.addCurrentSize, p.addCurrentShift, p.addCurrentTracking, p.addCurrentScaleH,
                            p.addCurrentScaleV};
    for (int a = 0; a < 5; ++a) {
        // An attribute that is off takes no random number and does not move its pulse counter.
        if (!on[a]) continue;
        float v = 0.0f;
        // The first three attributes share charSequence and own a pulse counter each; the two
        // scales use scaleSequence and the accumulators at a - 3. With pulse 3 and 20 entered,
        // character mode 6 yields 20, 40, 60 and then 20 again.
        const bool known = a < 3 ? charSequence(mode[a], st.entered[a], k, pulse, st.pulse[a], draw, v)
                                 : scaleSequence(mode[a], st.entered[a], k, pulse, p.reverseOrder ? 1 : 0,
                                                 st.accumulator[a - 3], draw, v);
        if (known) *cur[a] = combine(v, *cur[a], add[a] != 0, prep.min[a], prep.max[a]);
    }
}

// Number of characters the walk reaches, at most kMaxCharacters.
int32_t countCharacters(StreamHandle stream) {
    // Steps back from the end until the position stops changing. Positions from the end are 0 or
    // negative, so a farthest one of -4 means 1 + 4 = 5 characters. The start value -1 differs
    // from the first position, 0, which keeps the first round from ending the loop.
    int32_t last = -1;
    for (int32_t j = 0; j < kMaxCharacters; ++j) {
        int32_t pos = 0;
        sTextStream->seek(stream, -j, kSeekFromEnd);
        sTextStream->tell(stream, &pos, kSeekFromEnd);
        if (pos == last) break;
        last = pos;
    }
    return 1 - last;
}

void walkCharacters(const GlyphscatterParams& p, const Prepared& prep, ObjectState& st, StreamHandle stream) {
    const int32_t n = countCharacters(stream);
    const int32_t pulse = p.pulse < 1 ? 1 : p.pulse;  // modes 5 and 8 divide by it
    for (int32_t i = 0; i < n; ++i) {
        int32_t offset, origin, k;
        // Both branches walk from the last character to the first; Reverse Order changes the
        // numbering k. In a text of five, the last character is handled first with k = 4 normally
        // and k = 0 when reversed.
        if (p.reverseOrder == 0) {
            offset = n - 1 - i;
            origin = kSeekFromStart;
            k = n - 1 - i;
        } else {
            offset = -i;
            origin = kSeekFromEnd;
            k = i;
        }
        if (sTextStream->seek(stream, offset, origin) == kSeekFailedErr) break;

        char buffer[4] = {0, 0, 0, 0};
        int32_t count = 1;
        sTextStream->readChars(stream, &count, buffer);
        // Reading moves the stream on, so it goes back to fetch the styles of the character just
        // read.
        sTextStream->seek(stream, offset, origin);
        CharStyle attrs{};
        PathStyle paint{};
        sTextStream->getCharStyle(stream, &attrs);
        sTextStream->getPaintStyle(stream, &paint);

        // Attributes come before paint, which also fixes the order in which the two take random
        // numbers.
        changeAttributes(p, prep, st, attrs, k, pulse);
        paintCharacter(p, prep, paint, k, n);

        // The styles are set between deleting and writing so that the written character takes
        // them. Putting back what was removed keeps the text length, and with it the offsets still
        // to be visited.
        sTextStream->seek(stream, offset, origin);
        sTextStream->deleteChars(stream, &count);
        sTextStream->setCharStyle(stream, &attrs);
        sTextStream->setPaintStyle(stream, &paint);
        sTextStream->writeChars(stream, &count, buffer);
        sTextStream->seek(stream, offset, origin);
    }
}

}  // namespace

ErrorCode runEffect(MdHandle record) {
    auto* p = recordFrom<GlyphscatterParams>(record);
    if (!p) return kBadParameterErr;
    ErrorCode result = kNoErr;
    // A true result means the run ends here, with whatever beginEffect put in result.
    if (beginEffect(p, &result)) return result;

    MdHandle list = nullptr;
    int32_t count = 0;
    if (ErrorCode err = findSelectedArt(&list, &count)) return err;

    const Prepared prep = prepare(*p);
    // Points into the list's own block, so the list may be disposed of only after the loop.
    const ArtHandle* arts = static_cast<const ArtHandle*>(*list);
    for (int32_t index = count - 1; index >= 0; --index) {
        ObjectState st{{p->sizeValue, p->shiftValue, p->trackingValue, p->scaleHValue, p->scaleVValue}};
        const ArtHandle art = arts[index];
        if (art == 0) continue;
        Boolean32 empty = 0;
        // Errors inside the loop break instead of returning, so that the list is still disposed of
        // below.
        if (ErrorCode err = sTextStream->isEmpty(art, kWholeText, &empty)) {
            result = err;
            break;
        }
        if (!empty) {
            StreamHandle stream = 0;
            if (ErrorCode err = sTextStream->newStream(art, kWholeText, &stream)) {
                result = err;
                break;
            }
            walkCharacters(*p, prep, st, stream);
            if (ErrorCode err = sTextStream->disposeStream(stream)) {
                result = err;
                break;
            }
        }
        // Reached for empty texts too, which skip the walk but are marked as selected like the
        // others.
        if (p->goMode == 0) sArt->setArtUserAttr(art, kArtSelected, kArtSelected);
    }
    // Skipped after an error, while the list is released either way.
    if (result == kNoErr) endEffect(p);
    sMdMemory->disposeHandle(list);
    return result;
}

}  // namespace amb::glyphscatter
