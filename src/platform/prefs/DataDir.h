// Where the game keeps the player's files (preferences, analytics log) and its cache: one
// directory of each per user.
// Resolved once at start-up, before the preferences store opens; the result is not created here.
// Reads the process environment: call it from the main thread before other threads start.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ps {

// Precedence, first non-empty wins:
//   1. the command line (`--data-dir PATH`), used as given;
//   2. $PROPSTORM_DATA_DIR, used as given;
//   3. $XDG_DATA_HOME/propstorm (ignored unless absolute, as the XDG rules say);
//   4. $HOME/.local/share/propstorm (the home directory from the user database if HOME is unset).
// Empty values count as unset, the command-line one included.
std::filesystem::path ResolveDataDir(const std::optional<std::string>& commandLineOverride);

// The same rule with the environment supplied by the caller (a lookup returning nullptr for an
// unset variable). Lets tests walk the precedence without touching the process environment.
using EnvLookup = std::function<const char*(const char* name)>;
std::filesystem::path ResolveDataDir(const std::optional<std::string>& commandLineOverride,
                                     const EnvLookup& env);

// Where the game keeps files it can make again (the baked font atlas), first non-empty wins:
//   1. the command line (`--cache-dir PATH`), used as given;
//   2. $XDG_CACHE_HOME/propstorm (ignored unless absolute);
//   3. $HOME/.cache/propstorm (the home directory from the user database if HOME is unset).
std::filesystem::path ResolveCacheDir(const std::optional<std::string>& commandLineOverride);
std::filesystem::path ResolveCacheDir(const std::optional<std::string>& commandLineOverride,
                                      const EnvLookup& env);

}  // namespace ps
