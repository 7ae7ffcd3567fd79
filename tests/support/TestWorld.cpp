/*
 * Builds and tears down the temporary folder and the headless engine that tests run on. TestWorld
 * clears static state, starts the engine on the folder and advances it in fixed frames of kFrame.
 * LoadScene goes through a real file, so the scene has to be written before the engine is asked
 * for it.
 */
#include "support/TestWorld.h"

#include <random>

#include <gtest/gtest.h>

namespace ps::test {

TempDir::TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("propstorm-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

namespace {

// Gives the owner full access to `dir` and every folder below it, so that removal can go in.
void RestoreOwnerAccess(const std::filesystem::path& dir) {
    std::error_code ec;
    // Has to precede the listing, which needs read access to the folder.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Links are not followed, so permissions outside the tree stay untouched.
        if (it->is_directory(ec) && !it->is_symlink(ec)) RestoreOwnerAccess(it->path());
    }
}

}  // namespace

TempDir::~TempDir() {
    RestoreOwnerAccess(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& text) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

TestWorld::TestWorld() {
    StaticState::ResetAll();
    engine_ = std::make_unique<Engine>(Engine::Config{assets_.path()});
}

TestWorld::~TestWorld() {
    // The engine goes first, so that anything its teardown leaves in static state is cleared by
    // the reset after it.
    engine_.reset();
    StaticState::ResetAll();
}

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->Frame(kFrame);
}

void TestWorld::StepSeconds(double seconds) {
    // The small slack absorbs rounding: 0.5 s is 30 frames, and a sum just short of it would
    // otherwise run a 31st.
    const double end = engine_->time().realTime() + seconds - 1e-9;
    while (engine_->time().realTime() < end) engine_->Frame(kFrame);
}

void TestWorld::LoadScene(const std::string& name, const std::string& json) {
    assets_.Write("scenes/" + name + ".json", json);
    engine_->LoadScene(name);
    Step(1);
    ASSERT_FALSE(engine_->fatalError()) << *engine_->fatalError();
}

}  // namespace ps::test
