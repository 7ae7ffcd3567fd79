# The browser build's libraries. The libraries Debian ships only for the desktop (Bullet, Recast
# and Detour, SQLite, pugixml, SDL2, Dear ImGui) are built from their Debian source packages by
# scripts/wasm-deps.sh into PROPSTORM_WASM_DEPS; the header-only ones come from the same Debian
# -dev packages as on the desktop, linked into that prefix so that emscripten never sees the
# desktop's own /usr/include. OpenGL ES (WebGL2), OpenAL and the file system are emscripten's.
# Same target names as cmake/Dependencies.cmake, so the rest of the build does not care.
set(PROPSTORM_WASM_DEPS "${CMAKE_SOURCE_DIR}/build/wasm-deps/prefix" CACHE PATH
    "Where scripts/wasm-deps.sh installed the browser build's libraries")
if(NOT EXISTS "${PROPSTORM_WASM_DEPS}/VERSIONS")
  message(FATAL_ERROR "No browser libraries in ${PROPSTORM_WASM_DEPS}: run scripts/wasm-deps.sh (scripts/web does)")
endif()

find_package(Threads REQUIRED)
set(WASM_LIB "${PROPSTORM_WASM_DEPS}/lib")

add_library(propstorm_deps INTERFACE)
add_library(propstorm::deps ALIAS propstorm_deps)
# libc++ 13 has no <coroutine> yet: a copy of the next version's header comes first.
target_include_directories(propstorm_deps SYSTEM INTERFACE
  "${PROPSTORM_WASM_DEPS}/include-cxx" "${PROPSTORM_WASM_DEPS}/include" "${PROPSTORM_WASM_DEPS}/include/bullet")
# fmt header-only; spdlog is then header-only on its own (its common.h says so), with the
# external fmt that Debian's tweakme.h selects.
target_compile_definitions(propstorm_deps INTERFACE FMT_HEADER_ONLY)
target_link_libraries(propstorm_deps INTERFACE
  "${WASM_LIB}/libBulletDynamics.a" "${WASM_LIB}/libBulletCollision.a" "${WASM_LIB}/libLinearMath.a"
  "${WASM_LIB}/libDetourCrowd.a" "${WASM_LIB}/libDetour.a" "${WASM_LIB}/libRecast.a"
  "${WASM_LIB}/libsqlite3.a" "${WASM_LIB}/libpugixml.a" "${WASM_LIB}/libxxhash.a" Threads::Threads)
target_link_options(propstorm_deps INTERFACE -lopenal)

# CLI11 is header-only: its headers are in the prefix already.
add_library(propstorm_cli11 INTERFACE)
add_library(CLI11::CLI11 ALIAS propstorm_cli11)

add_library(propstorm_frontend_deps INTERFACE)
add_library(propstorm::frontend_deps ALIAS propstorm_frontend_deps)
target_include_directories(propstorm_frontend_deps SYSTEM INTERFACE "${PROPSTORM_WASM_DEPS}/include/SDL2"
  "${PROPSTORM_WASM_DEPS}/include/imgui" "${PROPSTORM_WASM_DEPS}/include/stb")
target_link_libraries(propstorm_frontend_deps INTERFACE
  "${WASM_LIB}/libimgui.a" "${WASM_LIB}/libSDL2.a" "${WASM_LIB}/libstb.a")
target_link_options(propstorm_frontend_deps INTERFACE -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
