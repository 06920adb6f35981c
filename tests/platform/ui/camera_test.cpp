// The camera's conversions: the orthographic default the canvas scale is built on, and a
// perspective camera whose planes grow with their distance (the matching game's line).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"

namespace {

using namespace wyr;

TEST(CameraTest, OrthographicMatchesTheCanvasAtEveryDepth) {
    TestHost host;
    Camera& cam = host.world().createObject("Cam").addComponent<Camera>();
    Vec3 p = cam.screenToWorldPoint(Vec2{kCanvasWidth / 2 + 243.6f, kCanvasHeight / 2 - 487.2f});
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, -2, 1e-5);
    Vec3 deep = cam.screenToWorldPoint(Vec3{kCanvasWidth / 2 + 243.6f, kCanvasHeight / 2, 100});
    EXPECT_NEAR(deep.x, 1, 1e-5);
    EXPECT_FLOAT_EQ(deep.z, 100);
    EXPECT_NEAR(cam.worldToCanvasAt(50).apply({1, 0}).x, 243.6f, 1e-3);
}

TEST(CameraTest, PerspectivePlanesGrowWithTheirDistance) {
    TestHost host;
    GameObject& o = host.world().createObject("Cam");
    o.localPosition.z = -10;
    Camera& cam = o.addComponent<Camera>();
    cam.orthographic = false;
    cam.fieldOfView = 60;
    // The top edge of the screen, 100 units away: half the visible height is 100 tan 30.
    Vec3 top = cam.screenToWorldPoint(Vec3{kCanvasWidth / 2, kCanvasHeight, 100});
    EXPECT_NEAR(top.y, 100 * std::tan(kPi / 6), 1e-3);
    EXPECT_FLOAT_EQ(top.z, 90);
    // Back to the canvas on the same plane, and to the screen.
    Vec3 p = cam.screenToWorldPoint(Vec3{kCanvasWidth / 2 - 300, kCanvasHeight / 2 + 200, 100});
    Vec2 c = cam.worldToCanvasAt(p.z).apply(p.xy());
    EXPECT_NEAR(c.x, -300, 1e-3);
    EXPECT_NEAR(c.y, 200, 1e-3);
    Vec2 s = cam.worldToScreenPoint(p);
    EXPECT_NEAR(s.x, kCanvasWidth / 2 - 300, 1e-3);
    // A world unit 100 away covers 2436 / (2 * 100 tan 30) canvas units.
    EXPECT_NEAR(cam.worldToCanvasAt(90).a, kCanvasHeight / (200 * std::tan(kPi / 6)), 1e-3);
    // Behind the camera nothing maps.
    EXPECT_FLOAT_EQ(cam.worldToCanvasAt(-20).a, 0);
}

}  // namespace
