/*
 * Checks how the data and cache folders are chosen from a command line value, environment
 * variables and finally the home folder. The table tests pass a lookup over a map, so the real
 * environment plays no part in them. One test leaves all variables unset, and the last one changes
 * the real process environment and puts it back.
 */
#include "platform/prefs/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace ps {
namespace {

TEST(DataDir, PrecedenceFromCommandLineToHome) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::optional<std::string> commandLine;
        Env env;
        std::filesystem::path expected;
    };
    // Each variable has a different path, so the result tells which one was used. "/env" is taken
    // as it stands, while "/xdg" gets "/propstorm" appended and HOME gets
    // ".local/share/propstorm".
    const Env all = {{"PROPSTORM_DATA_DIR", "/env"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}};
    // The rows go down the precedence order, taking away the winner of the rows before. A relative
    // path counts in PROPSTORM_DATA_DIR ("saves" stays "saves") but not in XDG_DATA_HOME, where
    // "rel" falls through to HOME.
    const Case cases[] = {
        {"command line wins", "/cli", all, "/cli"},
        {"then the variable", std::nullopt, all, "/env"},
        {"empty command line is unset", "", all, "/env"},
        {"variable may be relative", std::nullopt, {{"PROPSTORM_DATA_DIR", "saves"}}, "saves"},
        {"then XDG", std::nullopt, {{"PROPSTORM_DATA_DIR", ""}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}},
         "/xdg/propstorm"},
        {"empty XDG is unset", std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}},
         "/home/u/.local/share/propstorm"},
        {"relative XDG is ignored", std::nullopt, {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/u"}},
         "/home/u/.local/share/propstorm"},
        {"then HOME", std::nullopt, {{"HOME", "/home/u"}}, "/home/u/.local/share/propstorm"},
    };
    for (const Case& c : cases) {
        // Behaves like getenv: null for a missing name, "" for a variable set to nothing, so the
        // rows can tell the two apart. The returned pointer stays valid because the map lives in
        // the cases array.
        const EnvLookup lookup = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's
        // name says which one failed.
        EXPECT_EQ(ResolveDataDir(c.commandLine, lookup), c.expected) << c.name;
    }
}

TEST(DataDir, CacheFolderFromCommandLineThenXdgThenHome) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        std::optional<std::string> commandLine;
        Env env;
        std::filesystem::path expected;
    };
    // XDG_DATA_HOME is set here too, so a mix-up of the data and cache variables would give
    // "/xdg/propstorm".
    const Env all = {
        {"XDG_CACHE_HOME", "/xdg-cache"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}};
    const Case cases[] = {
        {"command line wins", "/cli", all, "/cli"},
        {"then XDG", std::nullopt, all, "/xdg-cache/propstorm"},
        {"empty command line is unset", "", all, "/xdg-cache/propstorm"},
        {"relative XDG is ignored",
         std::nullopt,
         {{"XDG_CACHE_HOME", "rel"}, {"HOME", "/home/u"}},
         "/home/u/.cache/propstorm"},
        {"the data folder's variables do not count",
         std::nullopt,
         {{"PROPSTORM_DATA_DIR", "/env"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}},
         "/home/u/.cache/propstorm"},
    };
    for (const Case& c : cases) {
        const EnvLookup lookup = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(ResolveCacheDir(c.commandLine, lookup), c.expected) << c.name;
    }
}

TEST(DataDir, WithoutHomeUsesTheUserDatabase) {
    // Even HOME is missing here. The folder then depends on the account running the test, so only
    // its last part and its being absolute are checked.
    const auto dir = ResolveDataDir(std::nullopt, [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(dir.filename(), "propstorm");
    EXPECT_TRUE(dir.is_absolute()) << dir;
}

TEST(DataDir, ReadsTheProcessEnvironment) {
    const char* old = std::getenv("PROPSTORM_DATA_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("PROPSTORM_DATA_DIR", "/tmp/from-env", 1);
    // With no lookup argument the real environment is read.
    EXPECT_EQ(ResolveDataDir(std::nullopt), "/tmp/from-env");
    EXPECT_EQ(ResolveDataDir("/tmp/from-cli"), "/tmp/from-cli");
    // An unset variable is removed again rather than left empty, so later tests in this process
    // see what they would have seen before.
    if (saved) setenv("PROPSTORM_DATA_DIR", saved->c_str(), 1); else unsetenv("PROPSTORM_DATA_DIR");
}

}  // namespace
}  // namespace ps
