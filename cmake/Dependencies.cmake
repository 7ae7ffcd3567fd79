# Every library comes from Debian's packages (scripts/deps.sh installs them); nothing is vendored.
if(EMSCRIPTEN)
  include(cmake/WasmDependencies.cmake)
  return()
endif()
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
# Recast/Detour ship no pkg-config or CMake file: the headers sit in the default include path
# under recastnavigation/ (included as <recastnavigation/...>), the libraries are found by name.
# DetourTileCache is not used: tiles under a broken prop are rebuilt by our own builder.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(propstorm_recast INTERFACE)
add_library(propstorm::recast ALIAS propstorm_recast)
target_link_libraries(propstorm_recast INTERFACE
  ${RECAST_DetourCrowd_LIBRARY} ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})

add_library(propstorm_deps INTERFACE)
add_library(propstorm::deps ALIAS propstorm_deps)
target_include_directories(propstorm_deps SYSTEM INTERFACE ${PCG_INCLUDE_DIR} ${TWEENY_INCLUDE_DIR})
target_link_libraries(propstorm_deps INTERFACE
  glm::glm fmt::fmt spdlog::spdlog nlohmann_json::nlohmann_json SQLite::SQLite3 tl::expected pugixml::pugixml
  PkgConfig::XXHASH PkgConfig::BULLET PkgConfig::OPENAL propstorm::recast Threads::Threads)


# The windowed front end (window, GL, ImGui, fonts). Only the propstorm executable links these;
# propstorm_platform, the game library and the tests stay headless.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui stb)  # libimgui.a needs stb's stbtt_*
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# sdl2.pc adds -D_REENTRANT (meaningless with glibc and -pthread, which Threads gives us); it would
# stop the executable from reusing the platform's precompiled header.
set_property(TARGET PkgConfig::SDL2 PROPERTY INTERFACE_COMPILE_OPTIONS "")

add_library(propstorm_frontend_deps INTERFACE)
add_library(propstorm::frontend_deps ALIAS propstorm_frontend_deps)
target_link_libraries(propstorm_frontend_deps INTERFACE
  PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::IMGUI PkgConfig::FONTCONFIG)
