# Every library comes from Debian's packages (scripts/deps.sh installs them); nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(tl-expected REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(pugixml REQUIRED)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
find_path(PCG_INCLUDE_DIR pcg_random.hpp REQUIRED)
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)

add_library(propstorm_deps INTERFACE)
add_library(propstorm::deps ALIAS propstorm_deps)
target_include_directories(propstorm_deps INTERFACE ${PCG_INCLUDE_DIR} ${TWEENY_INCLUDE_DIR})
target_link_libraries(propstorm_deps INTERFACE
  glm::glm fmt::fmt spdlog::spdlog nlohmann_json::nlohmann_json SQLite::SQLite3 tl::expected pugixml::pugixml
  PkgConfig::XXHASH PkgConfig::BULLET PkgConfig::OPENAL Threads::Threads)

