/*
 * Checks that a row's active children are spread evenly about its centre when a frame runs, by
 * toggling children and reading their positions afterwards.
 */
#include "platform/ui/layout_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/test_host.h"
#include "platform/ui/ui.h"

using namespace wyr;

namespace {

TEST(HorizontalLayoutGroupTest, ActiveChildrenStandCentredInSiblingOrderAndKeepTheirY) {
    TestHost host;
    World& w = host.world();
    GameObject& row = w.createObject("Row", &createCanvas(w, "Canvas", 0));
    row.addComponent<HorizontalLayoutGroup>().spacing = 200;
    std::vector<GameObject*> kids;
    for (int i = 0; i < 4; ++i) {
        kids.push_back(&w.createObject("Kid", &row));
        // No slot lies at x 999, so an untouched child is told from a placed one.
        kids.back()->localPosition = {999, 10.f * static_cast<float>(i), 0};
    }
    kids[1]->setActive(false);
    host.frame();
    // Three active children span 2 * 200 = 400, so the first stands at -200.
    EXPECT_FLOAT_EQ(kids[0]->localPosition.x, -200);
    EXPECT_FLOAT_EQ(kids[2]->localPosition.x, 0);
    EXPECT_FLOAT_EQ(kids[3]->localPosition.x, 200);
    EXPECT_FLOAT_EQ(kids[1]->localPosition.x, 999);  // a hidden child takes no place
    EXPECT_FLOAT_EQ(kids[3]->localPosition.y, 30);

    kids[1]->setActive(true);
    kids[3]->setActive(false);
    host.frame();
    EXPECT_FLOAT_EQ(kids[0]->localPosition.x, -200);
    // Back in the middle: slots follow sibling order, not order of activation.
    EXPECT_FLOAT_EQ(kids[1]->localPosition.x, 0);
    EXPECT_FLOAT_EQ(kids[2]->localPosition.x, 200);

    for (GameObject* k : kids) k->setActive(false);
    host.frame();  // an empty row is fine
}

}  // namespace
