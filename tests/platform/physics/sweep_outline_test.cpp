/*
 * Checks the outlines that cover a box or a circle moving between two poses, against geometry
 * worked out here from the same poses. The outlines come back in the local frame of the end pose,
 * so points are moved between that frame and the world before they are compared. The box's old
 * corners are matched one by one, while the circle's outline only has to contain sampled points of
 * both end circles.
 */
#include "platform/physics/sweep_outline.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::physics {
namespace {

using Point = Outline::Point;

// Rotates by the pose's angle first and shifts by its position second; the other order would swing
// the shift around the origin too.
Point toWorld(Point p, const Pose& pose) {
    float c = std::cos(pose.angle), s = std::sin(pose.angle);
    return {pose.x + c * p.x - s * p.y, pose.y + s * p.x + c * p.y};
}

// True when p lies inside (or on) the counter-clockwise convex polygon.
bool insideConvex(const Outline& o, Point p) {
    for (int i = 0; i < o.count; ++i) {
        Point a = o.points[i], b = o.points[(i + 1) % o.count];
        // The cross product is negative when p lies to the right of the edge from a to b, which is
        // outside for counter-clockwise corners. The small tolerance keeps points on an edge
        // inside despite float rounding.
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-4f) return false;
    }
    return true;
}

TEST(SweptBoxOutlineTest, StillBoxKeepsItsFourCornersAndMovedBoxAddsItsOldOnes) {
    // With half-width 0.4 and an offset of 0.1, x runs from 0.1 - 0.4 = -0.3 to 0.1 + 0.4 = 0.5,
    // the values in `local` below.
    BoxShape box{0.4f, 0.04f, 0.1f, 0};
    Pose here{1, 2, 0.5f};
    EXPECT_EQ(sweptBoxOutline(box, here, here).count, 4);

    Pose before{-1, 1.5f, 0.2f};
    Outline o = sweptBoxOutline(box, before, here);
    ASSERT_EQ(o.count, 8);
    // The last four corners, put back into the world from `here`, are the box as it was at
    // `before`.
    Point local[] = {{-0.3f, -0.04f}, {0.5f, -0.04f}, {0.5f, 0.04f}, {-0.3f, 0.04f}};
    for (int i = 0; i < 4; ++i) {
        Point got = toWorld(o.points[4 + i], here);
        Point want = toWorld(local[i], before);
        EXPECT_NEAR(got.x, want.x, 1e-4f) << i;
        EXPECT_NEAR(got.y, want.y, 1e-4f) << i;
    }
}

TEST(SweptCircleOutlineTest, CoversTheCircleAtBothEndsWithEightCorners) {
    CircleShape circle{0.3f, 0.2f, -0.1f};
    Pose to{0.5f, 0.5f, 1.0f};
    for (float heading : {0.0f, 0.4f, 1.9f, -2.2f, 3.1f}) {
        for (float length : {0.0f, 0.05f, 2.8f}) {
            // Steps back from `to` along the heading. At length 0 the angles still differ, so the
            // off-centre circle moves even then.
            Pose from{to.x - length * std::cos(heading), to.y - length * std::sin(heading), 0.3f};
            Outline o = sweptCircleOutline(circle, from, to);
            ASSERT_EQ(o.count, 8);
            // Both circles, seen from `to`, must lie inside the octagon hull.
            Point centres[] = {{circle.offsetX, circle.offsetY}, {0, 0}};
            Point w = toWorld({circle.offsetX, circle.offsetY}, from);
            float c = std::cos(to.angle), s = std::sin(to.angle);
            // The reverse of toWorld: take off the position, then rotate by minus the angle.
            centres[1] = {c * (w.x - to.x) + s * (w.y - to.y),
                          -s * (w.x - to.x) + c * (w.y - to.y)};
            for (Point centre : centres)
                for (int k = 0; k < 64; ++k) {
                    float a = k * 6.2831853f / 64;
                    Point edge{centre.x + circle.radius * std::cos(a),
                               centre.y + circle.radius * std::sin(a)};
                    EXPECT_TRUE(insideConvex(o, edge))
                        << "heading " << heading << " length " << length << " angle " << a;
                }
        }
    }
}

}  // namespace
}  // namespace qv::physics
