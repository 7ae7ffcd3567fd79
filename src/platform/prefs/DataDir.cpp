/*
 * Works out the per-user data and cache directories as paths only, without creating or checking
 * them. The one-argument overloads supply std::getenv as the lookup and forward to the
 * two-argument ones, which return an explicit path unchanged or else fall through to UserFolder.
 */
#include "platform/prefs/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ps {
namespace {

constexpr const char* kAppFolder = "propstorm";

std::optional<std::string> NonEmpty(const char* value) {
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// The home directory from the user database, for processes started without HOME.
std::optional<std::string> HomeFromPasswd();

// $XDG_<kind>_HOME/propstorm when absolute, else $HOME/<fallback>/propstorm.
std::filesystem::path UserFolder(const EnvLookup& env, const char* xdgVariable,
                                 const std::filesystem::path& underHome) {
    if (auto xdg = NonEmpty(env(xdgVariable))) {
        const std::filesystem::path base(*xdg);
        // A relative value falls through to the home directory: XDG_DATA_HOME=share with
        // HOME=/home/a gives /home/a/.local/share/propstorm.
        if (base.is_absolute()) return base / kAppFolder;
    }
    std::optional<std::string> home = NonEmpty(env("HOME"));
    if (!home) home = HomeFromPasswd();
    // Without any home directory the working directory is the only place left.
    const std::filesystem::path base = home ? std::filesystem::path(*home) : ".";
    return base / underHome / kAppFolder;
}

std::optional<std::string> HomeFromPasswd() {
    // sysconf returns -1 when the system states no size, hence the fallback of 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user id without an entry is no error: the call returns 0 and leaves result null, so both
    // are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result) {
        return std::nullopt;
    }
    // pw_dir points into buffer, so the text must be copied out before this function returns.
    return NonEmpty(result->pw_dir);
}

}  // namespace

std::filesystem::path ResolveDataDir(const std::optional<std::string>& commandLineOverride,
                                     const EnvLookup& env) {
    if (commandLineOverride && !commandLineOverride->empty()) return *commandLineOverride;
    if (auto dir = NonEmpty(env("PROPSTORM_DATA_DIR"))) return *dir;
    return UserFolder(env, "XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::filesystem::path ResolveCacheDir(const std::optional<std::string>& commandLineOverride,
                                      const EnvLookup& env) {
    if (commandLineOverride && !commandLineOverride->empty()) return *commandLineOverride;
    // PROPSTORM_DATA_DIR is not consulted here, so setting it leaves the cache where it was.
    return UserFolder(env, "XDG_CACHE_HOME", ".cache");
}

std::filesystem::path ResolveCacheDir(const std::optional<std::string>& commandLineOverride) {
    return ResolveCacheDir(commandLineOverride, [](const char* name) { return std::getenv(name); });
}

std::filesystem::path ResolveDataDir(const std::optional<std::string>& commandLineOverride) {
    // The second argument selects the two-argument overload, so this does not call itself.
    return ResolveDataDir(commandLineOverride, [](const char* name) { return std::getenv(name); });
}

}  // namespace ps
