// The tessaly command line: every documented option is accepted with its value, and every bad
// command line is refused with a message that names the problem.
#include <gtest/gtest.h>

#include <functional>

#include "proj.linux/Options.hpp"

namespace {

using host::Options;
using host::parseOptions;

// One accepted command line. The check is a predicate rather than a whole expected Options value,
// so a row states only the fields it cares about; a stray change to some other field would pass
// unnoticed.
struct GoodCase {
    // The arguments as the parser takes them, without a program name in front.
    std::vector<std::string> args;
    std::function<bool(const Options&)> holds;
    // Names the row in failure messages only; nothing is compared with it.
    const char* what;
};

// Every row is parsed on its own, so no option carries over from one row to the next. The first
// row, with no arguments, pins the defaults that the later rows switch away from.
TEST(HostOptions, AcceptsEveryDocumentedOption) {
    // Rows for options that need a companion carry it: --no-draw, --draw-on-demand and
    // --draw-every-frame come with --headless, and --play comes with --scene, because the parser
    // refuses them alone. Both spellings of a value are covered, "--script a.json" and
    // "--script=a.json". Limits count as inside the range: levels 1 and 10 are accepted, and so is
    // 1e7 seconds, the same 10000000 that the refusal message names.
    const std::vector<GoodCase> cases = {
        {{},
         [](const Options& o) { return !o.headless && !o.autoplay && !o.fast && o.traceFile.empty() && !o.level; },
         "no options: window, no trace, no limits"},
        {{"--headless"}, [](const Options& o) { return o.headless; }, "--headless"},
        {{"--autoplay"}, [](const Options& o) { return o.autoplay; }, "--autoplay"},
        {{"--headless", "--no-draw"}, [](const Options& o) { return o.headless && o.noDraw; }, "--no-draw"},
        {{"--headless", "--draw-on-demand"},
         [](const Options& o) { return o.headless && o.drawOnDemand && !o.noDraw; },
         "--draw-on-demand"},
        {{"--headless", "--draw-every-frame"},
         [](const Options& o) { return o.headless && o.drawEveryFrame; },
         "--draw-every-frame"},
        {{"--fast"}, [](const Options& o) { return o.fast; }, "--fast"},
        {{"--quiet"}, [](const Options& o) { return o.quiet; }, "--quiet"},
        {{"--help"}, [](const Options& o) { return o.help; }, "--help"},
        {{"-h"}, [](const Options& o) { return o.help; }, "-h"},
        {{"--script", "a.json"}, [](const Options& o) { return o.scriptFile == "a.json"; }, "--script FILE"},
        {{"--script=a.json"}, [](const Options& o) { return o.scriptFile == "a.json"; }, "--script=FILE"},
        {{"--trace", "-"}, [](const Options& o) { return o.traceFile == "-"; }, "--trace -"},
        {{"--trace", "out/t.jsonl"}, [](const Options& o) { return o.traceFile == "out/t.jsonl"; }, "--trace FILE"},
        {{"--screenshots", "shots"}, [](const Options& o) { return o.screenshotDir == "shots"; }, "--screenshots"},
        {{"--data", "/tmp/d"}, [](const Options& o) { return o.dataDir == "/tmp/d"; }, "--data"},
        {{"--assets", "/tmp/a"}, [](const Options& o) { return o.assetDir == "/tmp/a"; }, "--assets"},
        {{"--record", "play.json", "--fast"}, [](const Options& o) { return o.recordFile == "play.json"; }, "--record"},
        {{"--promo-url", "http://127.0.0.1:9"},
         [](const Options& o) { return o.promoUrl == "http://127.0.0.1:9"; },
         "--promo-url"},
        {{"--privacy-url", "https://example.org/p"},
         [](const Options& o) { return o.privacyUrl == "https://example.org/p"; },
         "--privacy-url"},
        {{"--frames", "90"}, [](const Options& o) { return o.frames == 90u; }, "--frames"},
        {{"--seconds", "2.5"}, [](const Options& o) { return o.seconds == 2.5; }, "--seconds"},
        {{"--seconds", "1e7"}, [](const Options& o) { return o.seconds == 1e7; }, "--seconds at its limit"},
        {{"--level", "1"}, [](const Options& o) { return o.level == 1; }, "--level 1"},
        {{"--level", "10"}, [](const Options& o) { return o.level == 10; }, "--level 10"},
        {{"--scene", "a/b.csb"}, [](const Options& o) { return o.sceneFile == "a/b.csb"; }, "--scene"},
        {{"--headless", "--scene=b.csb", "--play", "wave", "--frames", "60", "--screenshots", "s"},
         [](const Options& o) { return o.sceneFile == "b.csb" && o.playAnimation == "wave" && o.frames == 60u; },
         "a headless preview"},
        {{"--headless", "--autoplay", "--fast", "--level", "7", "--trace", "-"},
         [](const Options& o) { return o.headless && o.autoplay && o.fast && o.level == 7 && o.traceFile == "-"; },
         "the ./run headless line"},
    };
    // The checks in this loop are EXPECT, not ASSERT, so one broken option does not hide the
    // result of the rows after it.
    for (const GoodCase& c : cases) {
        host::ParseResult r = parseOptions(c.args);
        EXPECT_TRUE(r.ok()) << c.what << ": expected success, got \"" << r.error << "\"";
        // This also runs when the line was refused, so a single refusal can report twice: once
        // with the parser's message and once for the values.
        EXPECT_TRUE(c.holds(r.options)) << c.what << ": parsed values are not the ones given";
    }
}

// One refused command line with the text its message must contain.
struct BadCase {
    std::vector<std::string> args;
    // Compared as a substring, so a row can quote the whole message or only the part that tells
    // this refusal from others. Rewording a message in the parser means changing every row that
    // quotes the altered words.
    const char* messagePart;
};

// A row passes only if the line is refused and for the expected reason. Being refused by some
// other rule, with another message, counts as a failure.
TEST(HostOptions, RefusesBadCommandLinesWithAMessage) {
    // The number rows each close a different gap. "12x" starts with a valid number, so the whole
    // text has to be consumed. "99999999999999999999" is above 18446744073709551615, the largest
    // 64-bit unsigned value, so it must be refused rather than wrapped or clamped. "nan" makes
    // every ordered comparison false, so a test for "too small or too large" would let it through;
    // the range must be one the value has to satisfy.
    const std::vector<BadCase> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"headless"}, "unknown option"},
        {{"--script"}, "--script needs a value"},
        {{"--trace"}, "--trace needs a value"},
        {{"--frames", "0"}, "--frames: \"0\" is not a whole number of frames from 1 to 18446744073709551615"},
        {{"--frames", "-3"}, "from 1 to"},
        {{"--frames", "12x"}, "from 1 to"},
        {{"--frames", "99999999999999999999"}, "from 1 to 18446744073709551615"},
        {{"--seconds", "0"}, "--seconds: \"0\" is not a number of seconds above 0 and at most 10000000"},
        {{"--seconds", "1e9"}, "at most 10000000"},
        {{"--seconds", "nan"}, "above 0 and at most"},
        {{"--seconds", "abc"}, "above 0 and at most"},
        {{"--level", "0"}, "not a level from 1 to 10"},
        {{"--level", "11"}, "not a level from 1 to 10"},
        {{"--level", "three"}, "not a level from 1 to 10"},
        {{"--promo-url", "ftp://x"}, "http://"},
        {{"--privacy-url", "javascript:alert(1)"}, "http://"},
        {{"--headless=yes"}, "takes no value"},
        {{"--script="}, "--script: needs a file name, not an empty value"},
        {{"--screenshots", ""}, "--screenshots: needs a folder name"},
        {{"--quiet=1"}, "takes no value"},
        {{"--autoplay", "--script", "a.json"}, "cannot be used together"},
        {{"--no-draw"}, "needs --headless"},
        {{"--draw-on-demand"}, "needs --headless"},
        {{"--scene"}, "--scene needs a value"},
        {{"--scene", ""}, "--scene: needs a scene file name"},
        {{"--play", "wave"}, "--play needs --scene"},
        {{"--scene", "b.csb", "--play="}, "--play: needs an animation name"},
        {{"--scene", "b.csb", "--autoplay"}, "not with --autoplay, --script or --level"},
        {{"--scene", "b.csb", "--script", "a.json"}, "not with --autoplay, --script or --level"},
        {{"--scene", "b.csb", "--level", "2"}, "not with --autoplay, --script or --level"},
        {{"--record", ""}, "--record: needs a file name"},
        {{"--record", "p.json", "--headless"}, "--record records a person's play in the window"},
        {{"--record", "p.json", "--script", "a.json"}, "not with --headless, --autoplay, --script, --level or --scene"},
        {{"--record", "p.json", "--autoplay"}, "not with --headless, --autoplay, --script, --level or --scene"},
        {{"--record", "p.json", "--level", "3"}, "not with --headless, --autoplay, --script, --level or --scene"},
        {{"--record", "p.json", "--scene", "b.csb"}, "not with --headless, --autoplay, --script, --level or --scene"},
        {{"--draw-every-frame"}, "needs --headless"},
        {{"--headless", "--draw-every-frame", "--no-draw"}, "cannot be used with"},
        {{"--headless", "--draw-every-frame", "--draw-on-demand"}, "cannot be used with"},
    };
    for (const BadCase& c : cases) {
        host::ParseResult r = parseOptions(c.args);
        // The arguments joined with spaces, for the failure text only. An empty argument shows up
        // as two spaces in a row, as in the --screenshots row with an empty value.
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_FALSE(r.ok()) << joined << ": expected a refusal, got success";
        // find gives npos when the part is absent, so anything else means the message contains it,
        // at whatever position.
        EXPECT_NE(r.error.find(c.messagePart), std::string::npos)
            << joined << ": expected the message to contain \"" << c.messagePart << "\", got \"" << r.error << "\"";
    }
}

// Drawing changes nothing a run can see, so a fast headless run draws only what it reads.
TEST(HostOptions, AFastHeadlessRunDrawsOnDemandUnlessAskedToDrawEveryFrame) {
    // Each row pairs a command line with the expected answer. On-demand drawing comes from asking
    // for it or from --headless with --fast. An explicit --draw-every-frame or --no-draw overrides
    // that default, and --fast alone leaves it off because the window is still in use.
    const std::vector<std::pair<std::vector<std::string>, bool>> rows = {
        {{"--headless"}, false},
        {{"--headless", "--fast"}, true},
        {{"--headless", "--fast", "--draw-every-frame"}, false},
        {{"--headless", "--draw-on-demand"}, true},
        {{"--headless", "--fast", "--no-draw"}, false},
        {{"--fast"}, false},
    };
    // The answer is worked out from the parsed options as a whole, so the rows go through the
    // parser instead of filling in an Options by hand.
    for (const auto& [args, onDemand] : rows) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        host::ParseResult r = parseOptions(args);
        // ASSERT here, because the drawing answer means nothing for a line that was refused. A
        // failure ends the test, and the rows after it are not tried.
        ASSERT_TRUE(r.ok()) << joined << r.error;
        EXPECT_EQ(host::drawsOnDemand(r.options), onDemand) << joined;
    }
}

}  // namespace
