// The banner squashing scale, including the reports that would squash a scene to nothing.
#include <gtest/gtest.h>

#include "bridge/BannerScale.hpp"

namespace {

TEST(BannerSceneScale, LeavesTheBannersHeightFreeAndStaysSane) {
    struct Case {
        int banner, scene;
        float expected;
    };
    const Case cases[] = {
        {90, 900, 0.9f},   {0, 900, 1.0f}, {100, 640, 0.84375f},
        {900, 900, 0.5f},   // a banner as high as the scene would squash it to nothing
        {2000, 900, 0.5f},  // higher still would flip it
        {-50, 900, 1.0f},  {90, 0, 1.0f},  {90, -10, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(bannerSceneScale(c.banner, c.scene), c.expected)
            << "banner " << c.banner << ", scene " << c.scene;
}

}  // namespace
