// Writes the seed of the preferences fuzz target: a prefs.db as the game leaves it, with the
// game's own keys (levels, coins, settings) and a text value. Run by the build.
// Usage: propstorm_fuzz_prefs_seed <output file>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "persistence/GameKeys.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 1;
    }
    ps::log::SetLevel("warn");
    const fs::path dir =
        fs::temp_directory_path() / ("propstorm-prefs-seed-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    bool written = false;
    {
        auto store = ps::PrefsStore::Open(dir);
        using K = ps::GameKeys;
        written = store->persistent() && store->SetInt(K::CURRENT_LEVEL, 3) &&
                  store->SetInt(K::FAKE_CURRENT_LEVEL, 4) && store->SetFloat(K::COINS, 125.5f) &&
                  store->SetInt(K::SOUND_SETTINGS, 1) && store->SetInt(K::VIBRATION, 0) &&
                  store->SetInt(K::ADS_DISABLED, 0) && store->SetInt(K::FIRST_LOAD, 0) &&
                  store->SetString("player_name", "Smash");
    }  // closing folds the log into the file
    if (written) fs::copy_file(dir / "prefs.db", argv[1], fs::copy_options::overwrite_existing, ec);
    fs::remove_all(dir, ec);
    if (!written || ec) {
        std::fprintf(stderr, "%s: cannot write the seed %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
