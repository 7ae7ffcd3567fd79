// Runs the real program with its window under a virtual X server (xvfb-run) and checks the
// screenshot it writes; and checks the clear failure when there is no display at all.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "support/TestWorld.h"

namespace {

struct Result {
    int exitCode = -1;
    std::string output;
};

Result RunCommand(const std::string& command) {
    Result result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 512> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveXvfbRun() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

bool HaveXdotool() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// The program in a virtual X server. SDL's D-Bus, fontconfig and Mesa keep a few allocations to
// process exit, which the sanitizer build's leak check would report; the window's own objects
// are freed in order.
std::string UnderXvfb(const std::string& command) {
    return "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s \"-screen 0 1280x1024x24\" " + command;
}

std::vector<std::string> LinesWith(const std::string& output, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}

// The floor colour of the demo's first level (the "Floor" child of that level's prefab).
glm::vec3 FirstLevelFloorColour(const nlohmann::json& scene) {
    std::string first, prefab;
    for (const auto& o : scene["objects"])
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c["type"] == "LevelsController") first = c["_levels"][0];
    for (const auto& o : scene["objects"])
        if (o.value("id", "") == first) prefab = o["prefab"];
    std::ifstream in(std::filesystem::path(PROPSTORM_ASSET_DIR) / "prefabs" / (prefab + ".json"));
    const auto level = nlohmann::json::parse(in);
    for (const auto& child : level["children"])
        if (child["name"] == "Floor")
            for (const auto& c : child["components"])
                if (c["type"] == "MeshRenderer") return {c["color"][0], c["color"][1], c["color"][2]};
    return glm::vec3{0};
}

// The floor's colour as the renderer lights it where nothing shadows it and no grid line runs:
// colour * (ambient + light colour * intensity * cos(angle to the light)).
glm::vec3 LitFloorColour() {
    std::ifstream in(std::filesystem::path(PROPSTORM_ASSET_DIR) / "scenes" / "Demo.json");
    const auto scene = nlohmann::json::parse(in);
    const glm::vec3 floor = FirstLevelFloorColour(scene);
    glm::vec3 lightColour{0}, ambient{0};
    float intensity = 0, down = 0;
    for (const auto& o : scene["objects"]) {
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c["type"] == "Light") {
                lightColour = {c["color"][0], c["color"][1], c["color"][2]};
                ambient = {c["ambientColor"][0], c["ambientColor"][1], c["ambientColor"][2]};
                intensity = c["intensity"];
                const glm::vec3 euler = {o["rotation"][0], o["rotation"][1], o["rotation"][2]};
                down = std::sin(glm::radians(euler.x));  // the up normal against the light's pitch
            }
        }
    }
    return glm::min(floor * (ambient + lightColour * intensity * down), glm::vec3(1.0f));
}

// The colour of the HUD's scoreboard rows, as the HUD prefab sets it (opaque).
glm::vec3 ScoreboardRowColour() {
    std::ifstream in(std::filesystem::path(PROPSTORM_ASSET_DIR) / "prefabs" / "Hud.json");
    const nlohmann::json hud = nlohmann::json::parse(in);
    glm::vec3 colour{0};
    auto visit = [&](auto& self, const nlohmann::json& o) -> void {
        if (o.value("name", "") == "Row1")
            for (const auto& c : o["components"])
                if (c["type"] == "Image") colour = {c["color"][0], c["color"][1], c["color"][2]};
        if (o.contains("children"))
            for (const auto& child : o["children"]) self(self, child);
    };
    visit(visit, hud);
    return colour;
}

TEST(WindowedProgram, DemoScreenshotShowsTheArenaAndTheHud) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): windowed test skipped";
    ps::test::TempDir dir;
    const auto png = dir.path() / "out.png";
    const Result result =
        RunCommand(UnderXvfb(std::string(PROPSTORM_BINARY) + " --scene Demo --screenshot " +
                             png.string() + " --frames 60 --data-dir " + dir.path().string()));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    ASSERT_TRUE(std::filesystem::exists(png)) << result.output;

    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 540);
    EXPECT_EQ(height, 960);
    std::map<std::uint32_t, int> counts;
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = pixels + i * 3;
        ++counts[(std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]];
    }
    // The scoreboard's rows are drawn in the top left corner once the HUD is shown (the demo has
    // no player, so no coin counter).
    const glm::vec3 row = ScoreboardRowColour() * 255.0f;
    int rowPixels = 0;
    for (int y = 0; y < height / 4; ++y)
        for (int x = 0; x < width / 2; ++x) {
            const unsigned char* p = pixels + (y * width + x) * 3;
            if (glm::length(glm::vec3(p[0], p[1], p[2]) - row) < 12.0f) ++rowPixels;
        }
    stbi_image_free(pixels);
    EXPECT_GT(rowPixels, 1000) << "no scoreboard in the HUD area";
    EXPECT_GT(counts.size(), 50u) << "the frame is (nearly) a single colour";

    // The most common colour is the open floor, lit as the scene says.
    const auto top = std::max_element(counts.begin(), counts.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; });
    const glm::vec3 expected = LitFloorColour() * 255.0f;
    const glm::vec3 got{float(top->first >> 16), float((top->first >> 8) & 255), float(top->first & 255)};
    EXPECT_LT(glm::length(got - expected), 10.0f)
        << "floor " << got.r << "," << got.g << "," << got.b << " expected " << expected.r << "," << expected.g
        << "," << expected.b;
    EXPECT_GT(top->second, width * height / 10);
}

// Without a display SDL falls back to a driver that draws nowhere; the game refuses it (a window
// nobody sees would run for ever) unless the user asks for that driver by name.
TEST(WindowedProgram, NoDisplayExitsWithThreeAndSuggestsHeadless) {
    const struct {
        const char* environment;
        int exitCode;
    } cases[] = {
        {"-u SDL_VIDEODRIVER", 3},         // a newcomer's machine without a display
        {"SDL_VIDEODRIVER=x11", 3},        // a driver that needs a display
        {"SDL_VIDEODRIVER=offscreen", 0},  // asked for: renders unseen, as the user wants
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        ps::test::TempDir dir;
        const Result result =
            RunCommand("ASAN_OPTIONS=detect_leaks=0 env -u DISPLAY -u WAYLAND_DISPLAY " +
                       std::string(c.environment) + " " + PROPSTORM_BINARY +
                       " --frames 2 --data-dir " + dir.path().string());
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        if (c.exitCode != 3) continue;
        EXPECT_NE(result.output.find("run with --headless"), std::string::npos) << result.output;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()))
            << "nothing is saved when the game cannot start";
    }
}

// Under a Chinese locale fontconfig names the CJK font in Chinese first; it is still found.
TEST(WindowedProgram, ChineseLocaleFindsTheCjkFont) {
    if (!HaveXvfbRun())
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb): windowed test skipped";
    ps::test::TempDir dir;
    const Result result = RunCommand(UnderXvfb(
        "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LC_CTYPE LANG=zh_CN.UTF-8 " +
        std::string(PROPSTORM_BINARY) + " --scene Demo --screenshot " +
        (dir.path() / "zh.png").string() + " --frames 2 --data-dir " + dir.path().string()));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(LinesWith(result.output, "not found").empty()) << result.output;
    EXPECT_TRUE(LinesWith(result.output, "[error]").empty()) << result.output;
}

// The whole way a player goes, in the window: the program with no scene starts at the loading
// scene, which brings up the game; the pilot plays the round through the window's pointer path
// until it ends (a first-level round lasts about a minute).
TEST(WindowedProgram, FromTheLoadingSceneToTheEndOfARound) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): windowed test skipped";
    ps::test::TempDir dir;
    const Result result = RunCommand(UnderXvfb(std::string(PROPSTORM_BINARY) +
                                               " --autoplay --frames 6000 --data-dir " + dir.path().string()));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_GE(LinesWith(result.output, "GameManager: round over").size(), 1u) << result.output;
    EXPECT_TRUE(LinesWith(result.output, "[error]").empty()) << result.output;
}

// The pixels of a PNG screenshot (RGB), empty when it cannot be read.
std::vector<unsigned char> ScreenshotPixels(const std::filesystem::path& png) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &width, &height, &channels, 3);
    if (!pixels) return {};
    std::vector<unsigned char> copy(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return copy;
}

// The demo at a fixed seed and frame looks as the renderer of one draw per mesh drew it
// (DemoReference-270x480.png next to this file) but for a few pixels where coplanar faces meet;
// a batch with a wrong matrix, colour, mesh or order moves far more. And it takes a handful of
// draw calls, not one per mesh. When the demo or the look changes on purpose, write the picture
// again with the command below (`--screenshot tests/app/DemoReference-270x480.png`).
TEST(WindowedProgram, DemoLooksAsBeforeInAFewDrawCalls) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): windowed test skipped";
    ps::test::TempDir dir;
    const auto png = dir.path() / "demo.png";
    const Result result = RunCommand(UnderXvfb(
        std::string(PROPSTORM_BINARY) + " --scene Demo --window 270x480 --frames 30 --seed 1 --screenshot " +
        png.string() + " --data-dir " + dir.path().string() + " --log-level debug"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto source = std::filesystem::path(PROPSTORM_ASSET_DIR).parent_path();
    const auto reference = ScreenshotPixels(source / "tests/app/DemoReference-270x480.png");
    const auto pixels = ScreenshotPixels(png);
    ASSERT_EQ(reference.size(), 270u * 480u * 3u);
    ASSERT_EQ(pixels.size(), reference.size());
    int off = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(pixels[i + c]) - int(reference[i + c])));
        if (most > 24) ++off;
    }
    EXPECT_LE(off, 270 * 480 / 500) << off << " pixels differ from the reference";

    const auto counts = LinesWith(result.output, "renderer: at most ");
    ASSERT_EQ(counts.size(), 1u) << result.output;
    const int drawCalls = std::atoi(counts[0].substr(counts[0].find("at most ") + 8).c_str());
    EXPECT_GT(drawCalls, 0) << counts[0];
    EXPECT_LE(drawCalls, 40) << counts[0];
}

// --show tours the game's own screens in a window of the asked size and pictures each one; the
// program ends by itself when the last was drawn.
TEST(WindowedProgram, ShowPicturesEachScreenInTheAskedWindow) {
    if (!HaveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (package xvfb): windowed test skipped";
    ps::test::TempDir dir;
    const Result result = RunCommand(UnderXvfb(
        std::string(PROPSTORM_BINARY) + " --window 960x540 --show lose,menu --screenshot " +
        (dir.path() / "shot.png").string() + " --data-dir " + (dir.path() / "data").string()));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto shows = LinesWith(result.output, "show: ");
    ASSERT_EQ(shows.size(), 2u) << result.output;
    EXPECT_NE(shows[0].find("show: lose"), std::string::npos);
    EXPECT_NE(shows[1].find("show: menu"), std::string::npos);
    for (const char* file : {"shot-lose.png", "shot-menu.png"}) {
        int width = 0, height = 0, channels = 0;
        EXPECT_TRUE(stbi_info((dir.path() / file).c_str(), &width, &height, &channels)) << file;
        EXPECT_EQ(width, 960) << file;
        EXPECT_EQ(height, 540) << file;
    }
    EXPECT_NE(ScreenshotPixels(dir.path() / "shot-lose.png"),
              ScreenshotPixels(dir.path() / "shot-menu.png"));
}

// The program with no scene draws the loading scene first. The baked font atlas it keeps in the
// cache folder draws the same screen the next time; a damaged cache file is said, baked again and
// replaced; a cache folder that cannot be made costs the cache, nothing else.
TEST(WindowedProgram, CachedFontAtlasDrawsTheSameTextAndADamagedOneIsBakedAgain) {
    if (!HaveXvfbRun())
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb): windowed test skipped";
    ps::test::TempDir dir;
    const auto cache = dir / "cache";
    const auto atlas = cache / "ui-font-atlas.bin";
    auto run = [&](const std::filesystem::path& cacheDir, const std::string& png) {
        return RunCommand(UnderXvfb(std::string(PROPSTORM_BINARY) +
                                    " --ui-sample --frames 2 --screenshot " + (dir / png).string() +
                                    " --data-dir " + dir.path().string() + " --cache-dir " +
                                    cacheDir.string()));
    };

    const Result cold = run(cache, "cold.png");
    ASSERT_EQ(cold.exitCode, 0) << cold.output;
    EXPECT_EQ(LinesWith(cold.output, "start-up: first frame (scene Loading) drawn").size(), 1u)
        << cold.output;
    EXPECT_TRUE(LinesWith(cold.output, "from " + atlas.string()).empty()) << cold.output;
    ASSERT_TRUE(std::filesystem::exists(atlas)) << cold.output;
    const auto size = std::filesystem::file_size(atlas);
    const auto expected = ScreenshotPixels(dir / "cold.png");
    ASSERT_FALSE(expected.empty());

    const Result warm = run(cache, "warm.png");
    ASSERT_EQ(warm.exitCode, 0) << warm.output;
    EXPECT_EQ(LinesWith(warm.output, "from " + atlas.string()).size(), 1u) << warm.output;
    EXPECT_TRUE(ScreenshotPixels(dir / "warm.png") == expected)
        << "the cached atlas draws other pixels";

    std::filesystem::resize_file(atlas, size / 2);
    const Result damaged = run(cache, "damaged.png");
    ASSERT_EQ(damaged.exitCode, 0) << damaged.output;
    EXPECT_EQ(LinesWith(damaged.output, "the cached atlas is not used").size(), 1u)
        << damaged.output;
    EXPECT_TRUE(ScreenshotPixels(dir / "damaged.png") == expected);
    EXPECT_EQ(std::filesystem::file_size(atlas), size)
        << "the atlas is baked again and replaces the file";

    const auto blocked = dir.Write("blocked", "a file where the cache folder should be");
    const Result unwritable = run(blocked / "cache", "unwritable.png");
    ASSERT_EQ(unwritable.exitCode, 0) << unwritable.output;
    EXPECT_EQ(LinesWith(unwritable.output, "cannot be kept in the cache").size(), 1u)
        << unwritable.output;
    EXPECT_TRUE(ScreenshotPixels(dir / "unwritable.png") == expected);
}

// A machine without a sound card: one line says so, and neither ALSA nor OpenAL Soft add theirs.
TEST(WindowedProgram, StartsWithOneLineAboutSound) {
    if (!HaveXvfbRun())
        GTEST_SKIP() << "xvfb-run is not installed (package xvfb): windowed test skipped";
    ps::test::TempDir dir;
    const Result result =
        RunCommand(UnderXvfb(std::string(PROPSTORM_BINARY) +
                             " --scene Demo --frames 5 --data-dir " + dir.path().string()));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(LinesWith(result.output, "ALSA lib").empty()) << result.output;
    EXPECT_TRUE(LinesWith(result.output, "AL lib").empty()) << result.output;
    EXPECT_EQ(LinesWith(result.output, "audio:").size(), 1u) << result.output;
}

// A player's session driven through the X server: open the developer overlay, use it, jump
// straight to the stick and press (one motion and one press, as a pen or a quick hand gives),
// then quit with Esc.
TEST(WindowedProgram, PressAfterTheOverlayReachesTheGameAndEscQuits) {
    if (!HaveXvfbRun() || !HaveXdotool())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed (packages xvfb, xdotool): windowed "
                        "test skipped";
    ps::test::TempDir dir;
    const auto script = dir.path() / "session.sh";
    std::ofstream(script)
        << "set -e\n"
        << PROPSTORM_BINARY << " --scene Demo --log-level debug --data-dir " << dir.path().string()
        << " >" << (dir.path() / "game.log").string() << " 2>&1 &\n"
        << "game=$!\n"
        << "trap 'kill $game 2>/dev/null || true' EXIT\n"
        // the window's title is the game's name; wait until it is mapped
        << "window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Propstorm$' | head "
           "-1)\n"
        << "xdotool windowfocus \"$window\"; sleep 1\n"
        << "xdotool key F1; sleep 1\n"
        << "xdotool mousemove --window \"$window\" 100 300; sleep 1\n"  // over the overlay
        << "xdotool click 1; sleep 1\n"
        << "xdotool mousemove --window \"$window\" 270 800 mousedown 1; sleep 1\n"  // the stick
        << "xdotool mouseup 1; sleep 1\n"
        << "xdotool key Escape\n"
        << "timeout 60 tail --pid=$game -f /dev/null\n"
        << "wait $game\n";
    const Result result = RunCommand(UnderXvfb("bash " + script.string()));
    std::ifstream in(dir.path() / "game.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(result.exitCode, 0) << result.output << log;
    EXPECT_EQ(LinesWith(log, "mouse press at (100, 300) on the developer overlay").size(), 1u)
        << log;
    EXPECT_EQ(LinesWith(log, "mouse press at (270, 800) to the game").size(), 1u) << log;
}

}  // namespace
