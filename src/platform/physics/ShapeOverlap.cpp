#include "platform/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <bullet/BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <bullet/btBulletCollisionCommon.h>

namespace ps {

namespace {

// A sphere is a point swept by its radius, a capsule its axis segment.
struct Swept {
    btVector3 p, q;  // segment ends in world space; equal for a sphere
    btScalar radius;
};

// A box by its centre, its three world axes (basis columns) and its full half extents.
struct Box {
    btVector3 centre;
    btMatrix3x3 basis;
    btVector3 half;
};

bool AsSwept(const btCollisionShape& s, const btTransform& t, Swept& out) {
    if (s.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        out = {t.getOrigin(), t.getOrigin(), static_cast<const btSphereShape&>(s).getRadius()};
        return true;
    }
    if (s.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(s);
        const btVector3 axis =
            t.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
        out = {t.getOrigin() - axis, t.getOrigin() + axis, capsule.getRadius()};
        return true;
    }
    return false;
}

bool AsBox(const btCollisionShape& s, const btTransform& t, Box& out) {
    if (s.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    out = {t.getOrigin(), t.getBasis(),
           static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin()};
    return true;
}

// Squared distance between segments p1q1 and p2q2 (either may be a point).
btScalar SegmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                 const btVector3& q2) {
    constexpr btScalar kTiny = 1e-12f;
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= kTiny && e <= kTiny) return r.dot(r);
    if (a <= kTiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kTiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return (p1 + d1 * s).distance2(p2 + d2 * t);
}

// Squared distance from a point to a box centred at the origin of its own frame.
btScalar PointBoxDistance2(const btVector3& p, const btVector3& half) {
    btScalar d2 = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar out = std::abs(p[i]) - half[i];
        if (out > 0) d2 += out * out;
    }
    return d2;
}

// Squared distance from the segment a + t d (t in [0, 1]) to a box centred at the origin of its
// own frame. The squared distance is convex and piecewise quadratic in t, with pieces bounded by
// the points where the segment crosses a face plane; the least value of each piece's parabola
// on its interval is the exact answer.
btScalar SegmentBoxDistance2(const btVector3& a, const btVector3& d, const btVector3& half) {
    btScalar bounds[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (const btScalar side : {-half[i], half[i]}) {
            const btScalar t = (side - a[i]) / d[i];
            if (t > 0 && t < 1) bounds[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight: insertion sort
        for (int j = i; j > 0 && bounds[j] < bounds[j - 1]; --j)
            std::swap(bounds[j], bounds[j - 1]);
    btScalar best = std::numeric_limits<btScalar>::max();
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar t0 = bounds[k], t1 = bounds[k + 1];
        const btScalar mid = (t0 + t1) * 0.5f;
        btScalar qa = 0, qb = 0;  // the piece is qa t^2 + qb t + const
        for (int i = 0; i < 3; ++i) {
            const btScalar x = a[i] + mid * d[i];
            if (x > half[i]) {
                qa += d[i] * d[i], qb += 2 * (a[i] - half[i]) * d[i];
            } else if (x < -half[i]) {
                qa += d[i] * d[i], qb += 2 * (a[i] + half[i]) * d[i];
            }
        }
        const btScalar t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
        best = std::min(best, PointBoxDistance2(a + d * t, half));
    }
    return best;
}

bool SweptOverlap(const Swept& x, const Swept& y) {
    const btScalar reach = x.radius + y.radius;
    return SegmentSegmentDistance2(x.p, x.q, y.p, y.q) <= reach * reach;
}

bool SweptBoxOverlap(const Swept& s, const Box& box) {
    // Into the box's frame: the basis is a rotation, so its transpose undoes it.
    const btVector3 p = (s.p - box.centre) * box.basis;
    const btVector3 q = (s.q - box.centre) * box.basis;
    return SegmentBoxDistance2(p, q - p, box.half) <= s.radius * s.radius;
}

// Separating axis test of two boxes: their 3 + 3 face normals and the 9 edge cross products.
bool BoxesOverlap(const Box& a, const Box& b) {
    constexpr btScalar kParallel = 1e-6f;  // keeps near-parallel edge axes from cancelling out
    btScalar r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = a.basis.getColumn(i).dot(b.basis.getColumn(j));
            absR[i][j] = std::abs(r[i][j]) + kParallel;
        }
    const btVector3 offset = b.centre - a.centre;
    btScalar t[3];
    for (int i = 0; i < 3; ++i) t[i] = offset.dot(a.basis.getColumn(i));
    const btVector3& ea = a.half;
    const btVector3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::abs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const btScalar rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// Any other pair of convex shapes: GJK distance between their cores (no penetration depth);
// they overlap when the cores do or lie within the two margins of each other.
bool ConvexOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB) {
    if (!a.isConvex() || !b.isConvex()) return false;
    const auto& ca = static_cast<const btConvexShape&>(a);
    const auto& cb = static_cast<const btConvexShape&>(b);
    btGjkEpaSolver2::sResults result;
    const btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    if (!btGjkEpaSolver2::Distance(&ca, poseA, &cb, poseB, guess, result))
        return result.status == btGjkEpaSolver2::sResults::Penetrating;
    return result.distance <= ca.getMargin() + cb.getMargin();
}

}  // namespace

bool ShapesOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB) {
    Swept sa, sb;
    Box ba, bb;
    const bool sweptA = AsSwept(a, poseA, sa), sweptB = AsSwept(b, poseB, sb);
    const bool boxA = !sweptA && AsBox(a, poseA, ba), boxB = !sweptB && AsBox(b, poseB, bb);
    if (sweptA && sweptB) return SweptOverlap(sa, sb);
    if (sweptA && boxB) return SweptBoxOverlap(sa, bb);
    if (boxA && sweptB) return SweptBoxOverlap(sb, ba);
    if (boxA && boxB) return BoxesOverlap(ba, bb);
    return ConvexOverlap(a, poseA, b, poseB);
}

}  // namespace ps
