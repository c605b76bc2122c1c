// Frame-time statistics: the first frame on its own, nearest-rank percentiles over the rest, and
// the longest frame with its number and scene, the same in the printed report and the trace.
#include "app/frame_stats.h"
#include "app/trace.h"

#include "../support/test_world.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Frame 0 is slow start-up; then 100 frames of 1..100 ms of work (frame 100 + k has k ms), each
// with 2 ms to present, the slowest one in "room".
app::FrameStats hundred_frames() {
    app::FrameStats stats;
    stats.add(0.5, 0.02, 0, "startup");
    for (int k = 1; k <= 100; ++k)
        stats.add(k / 1000.0, 0.002, static_cast<std::uint64_t>(100 + k), k == 100 ? "room" : "menu");
    return stats;
}

} // namespace

TEST(FrameStats, PercentilesAndTheLongestFrameAreOverTheFramesAfterTheFirst) {
    engine::Json s = hundred_frames().summary();
    EXPECT_EQ(s["frames"], 101);
    EXPECT_NEAR(s["first_ms"]["frame"].get<double>(), 520, 1e-9);
    EXPECT_NEAR(s["first_ms"]["work"].get<double>(), 500, 1e-9);
    struct Case {
        const char* measure;
        double p50, p95, p99, max;
    };
    const Case cases[] = {
        {"frame_ms", 52, 97, 101, 102},
        {"work_ms", 50, 95, 99, 100},
        {"present_ms", 2, 2, 2, 2},
    };
    for (const auto& c : cases) {
        const engine::Json& m = s[c.measure];
        EXPECT_NEAR(m["p50"].get<double>(), c.p50, 1e-9) << c.measure;
        EXPECT_NEAR(m["p95"].get<double>(), c.p95, 1e-9) << c.measure;
        EXPECT_NEAR(m["p99"].get<double>(), c.p99, 1e-9) << c.measure;
        EXPECT_NEAR(m["max"].get<double>(), c.max, 1e-9) << c.measure;
    }
    EXPECT_EQ(s["longest"]["frame"], 200);
    EXPECT_EQ(s["longest"]["scene"], "room");

    std::string report = hundred_frames().report();
    EXPECT_NE(report.find("frames: 101\n"), std::string::npos) << report;
    EXPECT_NE(report.find("first frame: 520.00 ms (work 500.00, present 20.00)"), std::string::npos)
        << report;
    EXPECT_NE(report.find("longest: frame 200 in scene \"room\", 102.00 ms (work 100.00, present 2.00)"),
              std::string::npos)
        << report;
}

TEST(FrameStats, ShortRunsSayWhatTheyHave) {
    app::FrameStats none;
    EXPECT_EQ(none.summary().dump(), R"({"frames":0})");
    EXPECT_EQ(none.report(), "frames: 0\n");
    app::FrameStats one;
    one.add(0.1, 0, 0, "startup");
    EXPECT_FALSE(one.summary().contains("longest"));
    EXPECT_EQ(one.report().find("longest"), std::string::npos);
    // A single frame after the first is every percentile at once.
    one.add(0.004, 0.001, 1, "startup");
    EXPECT_NEAR(one.summary()["frame_ms"]["p50"].get<double>(), 5, 1e-9);
    EXPECT_NEAR(one.summary()["frame_ms"]["p99"].get<double>(), 5, 1e-9);
}

TEST(FrameStats, TheTraceClosesWithAStatsLine) {
    test_support::TestWorld tw;
    std::ostringstream out;
    app::TraceWriter trace(out, tw.world);
    trace.stats(hundred_frames().summary());
    engine::Json line = engine::Json::parse(out.str());
    EXPECT_EQ(line["event"], "stats");
    EXPECT_EQ(line["frame"], 0);
    EXPECT_EQ(line["frames"], 101);
    EXPECT_EQ(line["longest"]["scene"], "room");
}
