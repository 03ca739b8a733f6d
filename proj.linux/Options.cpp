// Command-line parsing: a table of options, each either a flag or an option with one value
// ("--trace FILE" or "--trace=FILE"). Values are checked here, so the rest of the host can trust them.
#include "proj.linux/Options.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace host {
namespace {

using Setter = std::function<std::string(Options&, const std::string&)>;

// One row of the option table. A setter that returns an error leaves its field untouched; for a
// flag, parseOne passes an empty value that the setter ignores.
struct OptionSpec {
    const char* name;
    bool takesValue;
    Setter set;  // returns an error text, empty when the value is good
};

// The member pointer lets one function serve several text options. `what` completes the message:
// `--trace=` ends as "--trace: needs a file name, not an empty value".
std::string setString(std::string Options::*field, Options& o, const std::string& v, const char* what) {
    if (v.empty()) return std::string("needs a ") + what + ", not an empty value";
    o.*field = v;
    return {};
}

std::string parseFrames(Options& o, const std::string& v) {
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    // The minus sign is tested by hand because strtoull accepts it and wraps: "-1" would become
    // the largest 64-bit count. `*end` catches trailing text such as "10x", and 0 is refused
    // because a run has at least one frame.
    if (v.empty() || v[0] == '-' || *end != '\0' || errno == ERANGE || n == 0)
        return "\"" + v + "\" is not a whole number of frames from 1 to " + std::to_string(ULLONG_MAX);
    o.frames = static_cast<std::uint64_t>(n);
    return {};
}

// The upper limit keeps the virtual clock (microseconds) far from overflow: about 115 days.
constexpr double kMaxSeconds = 1e7;

// strtod also reads "inf" and "nan" and returns infinity on overflow, so the finite test comes
// before the range is relied on. The limit itself is allowed: 10000000 passes.
std::string parseSeconds(Options& o, const std::string& v) {
    char* end = nullptr;
    double s = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !std::isfinite(s) || s <= 0 || s > kMaxSeconds)
        return "\"" + v + "\" is not a number of seconds above 0 and at most 10000000";
    o.seconds = s;
    return {};
}

// Needs no errno check: strtol clamps an overflowing number to the ends of `long`, which are
// outside 1 to 10 anyway. "07" gives 7, while "3x" fails on the leftover text.
std::string parseLevel(Options& o, const std::string& v) {
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || n < 1 || n > 10) return "\"" + v + "\" is not a level from 1 to 10";
    o.level = static_cast<int>(n);
    return {};
}

// `rfind` with position 0 can match only at the start, so this is a prefix test. Just the scheme
// is checked, in lower case; what follows it is stored as given.
std::string parsePromoUrl(Options& o, const std::string& v) {
    if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
        return "\"" + v + "\" is not an http:// or https:// address";
    o.promoUrl = v;
    return {};
}

// The same prefix rule as parsePromoUrl, stored in its own field.
std::string parsePrivacyUrl(Options& o, const std::string& v) {
    if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
        return "\"" + v + "\" is not an http:// or https:// address";
    o.privacyUrl = v;
    return {};
}

// Built on the first call and kept for the life of the program, so the pointers findSpec hands out
// stay valid. A new option needs a row here and a line in usageText; rules about mixing it with
// others go in checkCombination.
const std::vector<OptionSpec>& specs() {
    static const std::vector<OptionSpec> table = {
        {"--headless", false,
         [](Options& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--no-draw", false,
         [](Options& o, const std::string&) {
             o.noDraw = true;
             return std::string();
         }},
        {"--draw-on-demand", false,
         [](Options& o, const std::string&) {
             o.drawOnDemand = true;
             return std::string();
         }},
        {"--draw-every-frame", false,
         [](Options& o, const std::string&) {
             o.drawEveryFrame = true;
             return std::string();
         }},
        {"--autoplay", false,
         [](Options& o, const std::string&) {
             o.autoplay = true;
             return std::string();
         }},
        {"--fast", false,
         [](Options& o, const std::string&) {
             o.fast = true;
             return std::string();
         }},
        {"--quiet", false,
         [](Options& o, const std::string&) {
             o.quiet = true;
             return std::string();
         }},
        {"--help", false,
         [](Options& o, const std::string&) {
             o.help = true;
             return std::string();
         }},
        {"--script", true,
         [](Options& o, const std::string& v) { return setString(&Options::scriptFile, o, v, "file name"); }},
        {"--trace", true,
         [](Options& o, const std::string& v) { return setString(&Options::traceFile, o, v, "file name"); }},
        {"--screenshots", true,
         [](Options& o, const std::string& v) { return setString(&Options::screenshotDir, o, v, "folder name"); }},
        {"--data", true,
         [](Options& o, const std::string& v) { return setString(&Options::dataDir, o, v, "folder name"); }},
        {"--assets", true,
         [](Options& o, const std::string& v) { return setString(&Options::assetDir, o, v, "folder name"); }},
        {"--scene", true,
         [](Options& o, const std::string& v) { return setString(&Options::sceneFile, o, v, "scene file name"); }},
        {"--play", true,
         [](Options& o, const std::string& v) {
             // Not done through setString, whose message begins with "needs a" and would not fit
             // "animation".
             if (v.empty()) return std::string("needs an animation name, not an empty value");
             o.playAnimation = v;
             return std::string();
         }},
        {"--record", true,
         [](Options& o, const std::string& v) { return setString(&Options::recordFile, o, v, "file name"); }},
        {"--promo-url", true, parsePromoUrl},
        {"--privacy-url", true, parsePrivacyUrl},
        {"--frames", true, parseFrames},
        {"--seconds", true, parseSeconds},
        {"--level", true, parseLevel},
    };
    return table;
}

// Matches whole names only, so "--frame" does not find "--frames". Null means the option is
// unknown.
const OptionSpec* findSpec(const std::string& name) {
    for (const OptionSpec& s : specs())
        if (name == s.name) return &s;
    return nullptr;
}

// One argument (and its value, when it takes one); advances i past what it used.
std::string parseOne(const std::vector<std::string>& args, std::size_t& i, Options& o) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    // Splits at the first "=", so the value may hold more of them: `--trace=a=b.json` gives the
    // file name "a=b.json". Arguments without the leading "--" are not split.
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
        // The optional keeps `--trace=` (an empty value, which the setter refuses) apart from
        // `--trace` (take the next argument).
        inlineValue = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
    }
    if (arg == "-h") arg = "--help";
    const OptionSpec* option = findSpec(arg);
    // Quotes the argument as typed, since `arg` may have lost its "=value" by now.
    if (!option) return "unknown option \"" + args[i] + "\"";
    if (!option->takesValue) {
        // Even an empty value counts, so both `--fast=1` and `--fast=` are refused.
        if (inlineValue) return arg + " takes no value";
        return option->set(o, {});
    }
    std::string value;
    if (inlineValue) {
        value = *inlineValue;
    } else {
        if (i + 1 >= args.size()) return arg + " needs a value";
        // Takes the next argument whatever it looks like, which lets "-" through for --trace.
        // Moving `i` here keeps parseOptions from reading the value as an option.
        value = args[++i];
    }
    // The setters do not know which option they serve, so its name is put in front of their
    // message here.
    std::string problem = option->set(o, value);
    return problem.empty() ? problem : arg + ": " + problem;
}

// Looks at the finished options, so the order on the command line does not matter. Only the first
// conflict found is reported.
std::string checkCombination(const Options& o) {
    if (o.autoplay && !o.scriptFile.empty()) return "--autoplay and --script cannot be used together";
    if (o.noDraw && !o.headless) return "--no-draw needs --headless";
    if (o.drawOnDemand && !o.headless) return "--draw-on-demand needs --headless";
    if (!o.playAnimation.empty() && o.sceneFile.empty()) return "--play needs --scene";
    if (!o.sceneFile.empty() && (o.autoplay || !o.scriptFile.empty() || o.level))
        return "--scene shows one scene file instead of the game: not with --autoplay, --script or --level";
    // --scene has to be listed here as well, because the rule above accepts it when it stands
    // without a driver or a level.
    if (!o.recordFile.empty() && (o.headless || o.autoplay || !o.scriptFile.empty() || o.level || !o.sceneFile.empty()))
        return "--record records a person's play in the window from launch: not with --headless, --autoplay, "
               "--script, --level or --scene";
    if (o.drawEveryFrame && !o.headless) return "--draw-every-frame needs --headless";
    if (o.drawEveryFrame && (o.noDraw || o.drawOnDemand))
        return "--draw-every-frame cannot be used with --no-draw or --draw-on-demand";
    return {};
}

}  // namespace

// Stops at the first bad argument; when an option is repeated, the last good value stays.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) r.error = parseOne(args, i, r.options);
    // --help skips the combination rules, so `--help --no-draw` still yields the help, though an
    // unknown option beside it remains an error.
    if (r.error.empty() && !r.options.help) r.error = checkCombination(r.options);
    return r;
}

// On demand is the default only for headless --fast: `--headless --fast` gives true, adding
// --draw-every-frame gives false, and plain `--headless` gives false. In a window or with
// --no-draw it is false.
bool drawsOnDemand(const Options& o) {
    return o.headless && !o.noDraw && (o.drawOnDemand || (o.fast && !o.drawEveryFrame));
}

// Starts at 1 because argv[0] is the program's name.
ParseResult parseOptions(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args);
}

// The limits in this text are typed by hand: changing kMaxSeconds or the range in parseLevel means
// changing them here and in those functions' messages too.
const char* usageText() {
    return "usage: tessaly [options]\n"
           "  --headless            no window; render off-screen (EGL)\n"
           "  --no-draw             with --headless: no GL context, nothing drawn\n"
           "  --draw-on-demand      with --headless: draw only the frames a screenshot or a photo needs\n"
           "                        (the default under --fast)\n"
           "  --draw-every-frame    with --headless: draw every frame, also under --fast\n"
           "  --autoplay            play the day from launch with the built-in playthrough scripts\n"
           "  --script FILE         run an input script (docs/script-format.md)\n"
           "  --trace FILE          write the trace as JSON lines; \"-\" for standard output\n"
           "  --screenshots DIR     save PNG screenshots at every scene change and where a script asks\n"
           "  --record FILE         in the window: write the touches and keys as a script when the run ends\n"
           "  --fast                do not wait for real time between frames; headless, draw only the\n"
           "                        frames a screenshot or a photo needs\n"
           "  --data DIR            the writable folder (default $XDG_DATA_HOME/tessaly)\n"
           "  --assets DIR          the asset folder (default: the source tree's assets/)\n"
           "  --promo-url URL       base address of the promotion server\n"
           "  --privacy-url URL     the privacy-policy page the title links to\n"
           "  --frames N            stop after N frames (N from 1)\n"
           "  --seconds S           stop after S seconds of virtual time (above 0, at most 10000000)\n"
           "  --level N             start at level N (1-10) after the launch scenes\n"
           "  --scene FILE.csb      show one scene file instead of the game; reloads when it changes\n"
           "  --play ANIM           with --scene: play that animation of the file, looped\n"
           "  --quiet               keep the game's log lines out of the terminal (the trace keeps them)\n"
           "  --help                this text\n"
           "In the window, F1 shows the developer overlay (keys and more in docs/hosts.md).\n";
}

}  // namespace host
