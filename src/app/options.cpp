/*
 * Turns argv into a RunOptions, or into an exit status when the program should stop at once.
 * parseOptions registers the flags with CLI11, which writes what it reads into the options or into
 * local texts. Numbers stay text until readNumbers has checked their ranges, and paths stay text
 * until the end, where an absent flag becomes an empty optional. readNumbers must run after the
 * parse, because it asks the app which flags were given, and before the test of --screen against
 * --replay, which reads screenGiven. windowSeed works on the finished options.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <random>

#include "app_identity.hpp"
#include "platform/headless/checked_number.hpp"

namespace qv {

namespace {

// One way to refuse a number: the flag, what it takes, and the text that was given.
int refuse(const char* flag, const std::string& expected, const std::string& given) {
    std::fprintf(stderr, "%s: expected %s, not \"%s\"\nRun with --help for more information.\n",
                 flag, expected.c_str(), given.c_str());
    // The same status a CLI11 parse error gets in parseOptions, so a script sees one code for a
    // bad flag and a bad number.
    return 2;
}

// help2man takes two spaces as the end of a flag and its value: a flag that fills its column
// but one would run into its description in the manual ("--seed N Excludes: --replay Seed of").
// Such a flag gets its description on the next line, as one longer than the column does.
class HelpFormatter : public CLI::Formatter {
  public:
    // Both layouts start the description at the same column. Only the gap differs: padding on the
    // same line, or a line break and a full column of spaces.
    std::string make_option(const CLI::Option* option, bool positional) const override {
        const std::size_t column = get_column_width();
        std::string line = "  " + make_option_name(option, positional) + make_option_opts(option);
        const std::string text = make_option_desc(option);
        if (!text.empty()) {
            // At least two spaces must fit before the column. With a column of 30, a line of 28
            // characters is padded by two and stays; one of 29 would get a single space, so its
            // description moves down.
            if (line.size() + 2 > column)
                line += "\n" + std::string(column, ' ');
            else
                line.append(column - line.size(), ' ');
            // Copied character by character so that a description with line breaks of its own
            // stays indented under its first line.
            for (char c : text) {
                line += c;
                if (c == '\n') line.append(column, ' ');
            }
        }
        return line + "\n";
    }
};

// An empty value would be taken as no value at all: `--trace ""` would write no trace, and
// `--data-dir ""` would play on the player's own data.
std::string notEmpty(const std::string& value) {
    // CLI11 takes an empty result as acceptance and any other text as the error message.
    return value.empty() ? std::string("expected a value, not an empty text") : std::string();
}

// The texts of the numbers given on the command line.
struct NumberTexts {
    std::string screen, fps, seed, seconds, frames, screenshotAfter;
};

// Reads each number given on the command line; returns the exit status when one is refused.
std::optional<int> readNumbers(CLI::App& app, RunOptions& o, const NumberTexts& t) {
    using namespace limits;
    // Asking the app for the count tells an absent flag from a given one; an absent flag leaves
    // the default in RunOptions untouched.
    if (app.count("--screen")) {
        // For "1920x1080" x is 4, giving "1920" and "1080". Without a separator x is npos, and the
        // width is read from the whole text.
        auto x = t.screen.find_first_of("xX");
        auto w = readInteger(std::string_view(t.screen).substr(0, x), minScreen, maxScreen);
        // The npos test has to come first: npos + 1 wraps to 0, so "1080" would be read a second
        // time as its own height and pass as 1080x1080.
        auto h = x == std::string::npos
                     ? std::nullopt
                     : readInteger(std::string_view(t.screen).substr(x + 1), minScreen, maxScreen);
        if (!w || !h)
            return refuse("--screen",
                          "WIDTHxHEIGHT in pixels, such as 1920x1080, each " +
                              rangeText(minScreen, maxScreen),
                          t.screen);
        o.screen = {int(*w), int(*h)};
        o.screenGiven = true;
    }
    if (app.count("--fps")) {
        auto v = readInteger(t.fps, minFps, maxFps);
        if (!v)
            return refuse("--fps", "a whole number of steps " + rangeText(minFps, maxFps), t.fps);
        o.fps = int(*v);
    }
    if (app.count("--seed")) {
        // Read as unsigned because the upper half of the 64-bit range does not fit a signed
        // integer.
        auto v = readUnsigned(t.seed, 0, UINT64_MAX);
        if (!v) return refuse("--seed", "a whole number from 0 to 18446744073709551615", t.seed);
        o.seed = *v;
        o.seedGiven = true;
    }
    if (app.count("--seconds")) {
        auto v = readReal(t.seconds, 0, maxSeconds);
        // readReal is given 0 as its lower bound, so 0 itself needs this second test. The message
        // drops the first ten characters of the range text, the length of "from 0 to ", and so
        // depends on the wording of rangeText.
        if (!v || *v <= 0)
            return refuse("--seconds",
                          "seconds above 0, at most " + rangeText(0, maxSeconds).substr(10),
                          t.seconds);
        o.seconds = *v;
    }
    if (app.count("--frames")) {
        // Zero is accepted: the session's stop step is then its first step, and it ends without
        // running one.
        auto v = readUnsigned(t.frames, 0, maxFrames);
        if (!v)
            return refuse("--frames", "a whole number of steps " + rangeText(0, double(maxFrames)),
                          t.frames);
        o.frames = *v;
    }
    if (app.count("--screenshot-after")) {
        // These bounds are repeated in the message below and in the flag's help text; change all
        // three together.
        auto v = readReal(t.screenshotAfter, 0, 3600);
        if (!v) return refuse("--screenshot-after", "seconds from 0 to 3600", t.screenshotAfter);
        o.screenshotAfter = *v;
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t windowSeed(const RunOptions& o) {
    // For a replay the value returned here does not matter, since Session::takeReplay puts the
    // recording's seed in its place.
    if (o.seedGiven || o.replay) return o.seed;
    std::random_device device;
    // Two 32-bit draws fill the 64 bits. The cast comes before the shift because shifting a 32-bit
    // value by 32 is undefined; the low half is then zero, so the XOR simply puts the second draw
    // there.
    return (std::uint64_t(device()) << 32) ^ device();
}

// The options hold references to the locals below, so those must stay alive until app.parse has
// returned. Steps that need the parsed values, from the number ranges to the paths, follow the
// parse.
std::variant<RunOptions, int> parseOptions(int argc, char** argv) {
    RunOptions o;
    CLI::App app{
        "Quorvane: survive the shapes. Tap to fire; a shape that touches the dot ends "
        "the game.",
        "quorvane"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_version_flag("--version", std::string("quorvane ") + identity::version);
    std::string dataDir, script, trace, dumpScene, replay, record, screenshots;
    NumberTexts numbers;
    bool online = false, offline = false;
    app.add_flag("--headless", o.headless, "Run without a window, as fast as the CPU allows");
    // The limits in the help texts are typed by hand, while readNumbers checks against the
    // constants in limits; a changed limit has to be changed in both.
    app.add_option("--screen", numbers.screen,
                   "Screen size WxH in pixels, each 16 to 16384 (default "
                   "1920x1080); also the window's size")
        ->type_name("WxH")
        ->check(notEmpty);
    // The pointer is kept, as for the other named options below, so that a later option can
    // exclude this one.
    auto* fpsOption =
        app.add_option("--fps", numbers.fps, "Simulation steps per second, 10 to 1000 (default 60)")
            ->type_name("N");
    auto* seedOption =
        app.add_option("--seed", numbers.seed,
                       "Seed of the random number generator, 0 to 2^64-1 (default: headless 1, "
                       "a fresh one at each launch of the window)")
            ->type_name("N");
    app.add_option("--data-dir", dataDir,
                   "Folder for preferences, analytics, replays and the cache; one game at a "
                   "time per folder")
        ->type_name("DIR")
        ->check(notEmpty);
    // No notEmpty here: an empty language already means the one from the environment.
    app.add_option("--lang", o.language, "Interface language code, e.g. fr or pt_BR")
        ->type_name("CODE");
    auto* installerOption =
        app.add_option("--installer", o.installer,
                       "Installer package name the game sees (default empty: side-loaded)")
            ->type_name("NAME");
    app.add_flag("--online", online, "Report the internet as reachable");
    // Excluding by name looks the option up at once, so --online must be registered before this
    // line. CLI11 applies an exclusion both ways, whichever flag comes first on the command line.
    app.add_flag("--offline", offline, "Report the internet as unreachable")->excludes("--online");
    // Blanking the description of the check keeps CLI11 from adding it to the type name in the
    // help.
    auto* scriptOption =
        app.add_option("--script", script, "Input script: one timed tap, focus, text or key a line")
            ->type_name("FILE")
            ->check(CLI::ExistingFile.description(""));
    auto* autoplayFlag = app.add_flag("--autoplay", o.autoplay, "Let the autopilot play");
    auto* secondsOption =
        app.add_option(
               "--seconds", numbers.seconds,
               "Stop after S seconds of simulated time since the process started (0 < S <= 1e9)")
            ->type_name("S");
    auto* framesOption =
        app.add_option("--frames", numbers.frames, "Stop after N steps (0 to 1e12)")
            ->type_name("N")
            ->excludes(secondsOption);
    // With these two exclusions and the one on --frames, at most one of the three ways to end a
    // run can be given.
    app.add_option("--until", o.until, "Stop after the first trace event of this name")
        ->type_name("EVENT")
        ->excludes(secondsOption)
        ->excludes(framesOption);
    app.add_option("--trace", trace, "Write the JSON Lines trace to FILE (- for stdout)")
        ->type_name("FILE")
        ->check(notEmpty);
    app.add_option("--dump-scene", dumpScene,
                   "At the end, write every object of the scene as JSON Lines to FILE (- for "
                   "stdout)")
        ->type_name("FILE")
        ->check(notEmpty);
    // A replay brings its own inputs, seed, screen, step rate and device facts.
    app.add_option("--replay", replay,
                   "Play a recorded run again (with --screen only in a window, to size it)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""))
        ->excludes(autoplayFlag)
        ->excludes(scriptOption)
        ->excludes(seedOption)
        ->excludes(fpsOption)
        ->excludes(installerOption);
    app.add_option("--record", record, "Write the recording of this run to FILE")
        ->type_name("FILE")
        ->check(notEmpty);
    app.add_option("--scene", o.scene, "Open this scene directly instead of the boot scene")
        ->type_name("NAME")
        ->check(notEmpty);
    app.add_flag("--fullscreen", o.fullscreen, "Window: start in full screen (F11 toggles)");
    app.add_flag("--mute", o.mute, "Start with the sound off (M toggles)");
    app.add_option("--screenshots", screenshots,
                   "Window: save a PNG of each scene's first second into this folder")
        ->type_name("DIR")
        ->check(notEmpty);
    app.add_flag("--reminders", o.listReminders,
                 "Print the scheduled reminders (fire time, state, title, body; tab-separated) "
                 "and stop");
    app.add_option("--backend", o.backendUrl,
                   "Leaderboard service URL, e.g. http://127.0.0.1:8080 (default: the game's "
                   "own leaderboard in the data folder)")
        ->type_name("URL")
        ->check([](const std::string& url) {
            return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0
                       ? std::string()
                       : std::string("expected an http:// or https:// address");
        });
    app.add_option("--screenshot-after", numbers.screenshotAfter,
                   "Window: seconds after a scene loads for its --screenshots picture, 0 to "
                   "3600 (default 1)")
        ->type_name("S");
    app.add_flag("--software-renderer", o.softwareRenderer,
                 "Window: draw with SDL's software renderer");
    // Written by hand: status 3, for one, comes from folderTaken in the session, so this text must
    // follow changes made there.
    app.footer(
        "Exit status: 0 done, 1 no display for the window, 2 a bad flag, value or file, 3 another "
        "game is running with the same data folder.");
    try {
        // --help and --version leave by an exception too, so code after this block runs only for a
        // command line that CLI11 accepted.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; every bad flag or value exits 2, as shells expect of misuse.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (auto status = readNumbers(app, o, numbers)) return *status;
    // A replay keeps the screen it was recorded on; in a window --screen only sizes the window
    // (the view is scaled to it), but headless it would be a different run.
    if (o.headless && !replay.empty() && o.screenGiven) {
        std::fprintf(stderr,
                     "--screen excludes --replay headless: a replay brings its own screen (in a "
                     "window --screen sizes the window)\nRun with --help for more "
                     "information.\n");
        return 2;
    }
    // With neither flag the optional stays empty, which is a third state: the session then probes
    // the network itself.
    if (online) o.online = true;
    if (offline) o.online = false;
    // The checks on the path flags have already refused an empty value, so an empty text here
    // means that the flag was not given.
    auto path = [](const std::string& s) -> std::optional<std::filesystem::path> {
        if (s.empty()) return std::nullopt;
        return std::filesystem::path(s);
    };
    o.dataDir = path(dataDir);
    o.script = path(script);
    o.trace = path(trace);
    o.dumpScene = path(dumpScene);
    o.replay = path(replay);
    o.record = path(record);
    o.screenshotDir = path(screenshots);
    return o;
}

}  // namespace qv
