// Inverso's effect: every selected path's fill and stroke colour negated by the
// channel its colour kind selects. The record, ids and the negating rule are in
// inverso.h, the dialog in inverso_dialog.cpp, the module's row in
// inverso_module.cpp.
#include "inverso/inverso.h"
#include "shell/amb_shell.h"

namespace amb::inverso {
namespace {

struct ChannelFactors {
    Boolean32 active;
    int32_t mode;
    float f[4];
};

// Factors of the three channels of one side (fill: channels 0-2, stroke: 3-5),
// indexed CMYK, RGB, grey.
void prepareSide(InversoParams& p, int32_t firstChannel, ChannelFactors out[3]) {
    static const float kScale[3] = {100.0f, 255.0f, 100.0f};
    for (int32_t k = 0; k < 3; ++k) {
        const ChannelView v = channelView(p, firstChannel + k);
        out[k].active = *v.active;
        out[k].mode = *v.mode;
        for (int32_t i = 0; i < v.levelCount; ++i) out[k].f[i] = sRealMath->realDiv(v.levels[i], kScale[k]);
    }
}

void applySide(Color& color, const ChannelFactors side[3]) {
    int32_t k;
    switch (color.kind) {
    case kFourColor: k = 0; break;
    case kThreeColor: k = 1; break;
    case kGrayColor: k = 2; break;
    default: return;  // gradients, patterns, custom colours stay as they are
    }
    const ChannelFactors& ch = side[k];
    if (ch.active != 0 && ch.mode >= 0 && ch.mode < kModeCount) negateComponents(color, ch.mode, ch.f);
}

}  // namespace

ErrorCode runEffect(MdHandle handle) {
    InversoParams* p = recordFrom<InversoParams>(handle);
    if (!p) return kBadParameterErr;
    ErrorCode result = kNoErr;
    if (beginEffect(p, &result)) return result;

    ChannelFactors fill[3];
    ChannelFactors stroke[3];
    prepareSide(*p, kCmykFill, fill);
    prepareSide(*p, kCmykStroke, stroke);

    MdHandle list = nullptr;
    int32_t count = 0;
    int32_t points = 0;
    result = findSelectedPaths(&list, &count, &points, 0);
    if (result != kNoErr) return result;

    const ArtHandle* arts = static_cast<const ArtHandle*>(*list);
    const bool preview = p->goMode == 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        const ArtHandle art = arts[i];
        PathStyle style{};
        sPathStyle->getPathStyle(art, &style);
        applySide(style.fill.color, fill);
        applySide(style.stroke.color, stroke);
        sPathStyle->setPathStyle(art, &style);
        if (preview) {
            result = sTag->setTag(art, "test01", "string", "test");
            if (result != kNoErr) {
                sMdMemory->disposeHandle(list);
                return result;
            }
        }
    }
    endEffect(p);
    sMdMemory->disposeHandle(list);
    return kNoErr;
}

}  // namespace amb::inverso
