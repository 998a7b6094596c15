// Internal interfaces of Hexburrow's effect: the run's inputs and the four
// post-processing steps applied to each new polygon.
#pragma once

#include "hexburrow/hexburrow_params.h"

namespace amb::hexburrow {

struct RunInputs {
    float virtualRadius;  // B
    float bloatFactor;    // A, as a fraction
    float randomBloat;    // R
    float twirl;          // T, radians
    float pageWidth;
    float pageHeight;
    const HexburrowParams* params;
};

ErrorCode bloatPath(ArtHandle path, const RunInputs& in);
ErrorCode displacePath(ArtHandle path, const RunInputs& in);
ErrorCode twirlPath(ArtHandle path, const RunInputs& in);
ErrorCode alternatePath(ArtHandle path, const RunInputs& in);

ErrorCode runEffect(MdHandle record);

}  // namespace amb::hexburrow
