// The matrix arithmetic of geometry.h.
#include "host/core/geometry.h"

namespace amb::host {

RealMatrix concatMatrix(const RealMatrix& f, const RealMatrix& t) {
    double a = double(t.a) * f.a + double(t.c) * f.b;
    double b = double(t.b) * f.a + double(t.d) * f.b;
    double c = double(t.a) * f.c + double(t.c) * f.d;
    double d = double(t.b) * f.c + double(t.d) * f.d;
    // The translation of f goes through the linear part of t: moving by 10, then scaling by 2
    // gives 20; scaling first gives 10.
    double tx = double(t.a) * f.tx + double(t.c) * f.ty + t.tx;
    double ty = double(t.b) * f.tx + double(t.d) * f.ty + t.ty;
    return RealMatrix{float(a), float(b), float(c), float(d), float(tx), float(ty)};
}

}  // namespace amb::host
