find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The browser program: the same sources as the desktop's, linked by emscripten into
# build/wasm/propstorm.{js,wasm,worker.js,data} beside the page (web/index.html). The same
# propstorm.js runs headless under node (node propstorm.js --headless ...), for the parity check.
add_executable(propstorm ${APP_SOURCES})
target_link_libraries(propstorm PRIVATE propstorm_game CLI11::CLI11 propstorm::frontend_deps)
target_compile_definitions(propstorm PRIVATE PROPSTORM_NO_CRASH_HANDLER)  # no signals to catch
target_precompile_headers(propstorm REUSE_FROM propstorm_platform)

# The fonts, cut down to the glyphs the texts use (the browser has no fontconfig).
set(WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
set(WEB_FONT_TEXTS ${CMAKE_SOURCE_DIR}/assets/Localization.xml ${CMAKE_SOURCE_DIR}/src/app/UiSample.cpp)
add_custom_command(
  OUTPUT ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/WenQuanYiMicroHei.ttf
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/subset-fonts.sh ${WEB_FONTS} ${WEB_FONT_TEXTS}
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/subset-fonts.sh ${WEB_FONT_TEXTS}
  COMMENT "Cutting the UI fonts down to the game's glyphs")
add_custom_target(propstorm_web_fonts DEPENDS ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/WenQuanYiMicroHei.ttf)
add_dependencies(propstorm propstorm_web_fonts)

# The asset bundle (propstorm.data, mounted at /assets) and its loader, made by emscripten's
# file packager; the loader runs after web/pre.js, which tells it where the bundle is.
file(GLOB_RECURSE WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
find_program(EMSCRIPTEN_FILE_PACKAGER file_packager.py PATHS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/propstorm.data ${CMAKE_BINARY_DIR}/propstorm-data.js
  COMMAND ${Python3_EXECUTABLE} ${EMSCRIPTEN_FILE_PACKAGER} propstorm.data
          --preload ${CMAKE_SOURCE_DIR}/assets@/assets
                    ${WEB_FONTS}/DejaVuSans.ttf@/assets/fonts/DejaVuSans.ttf
                    ${WEB_FONTS}/WenQuanYiMicroHei.ttf@/assets/fonts/WenQuanYiMicroHei.ttf
          --js-output=propstorm-data.js
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${WEB_ASSETS} ${WEB_FONTS}/DejaVuSans.ttf ${WEB_FONTS}/WenQuanYiMicroHei.ttf
  COMMENT "Packing the assets for the browser")
add_custom_target(propstorm_web_assets DEPENDS ${CMAKE_BINARY_DIR}/propstorm.data ${CMAKE_BINARY_DIR}/propstorm-data.js)
add_dependencies(propstorm propstorm_web_assets)
set_property(TARGET propstorm APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_BINARY_DIR}/propstorm-data.js)

set(PROPSTORM_WEB_MEMORY_MB 256 CACHE STRING "The browser build's memory [MB], fixed (growth is slow with threads)")
target_link_options(propstorm PRIVATE
  # Threads: a fixed pool made before main, enough for every long-lived thread the game starts
  # (the shared workers, the preferences' checkpointer, analytics, the social SDK, the ad
  # service); strict, so one more fails loudly instead of waiting for a thread that never comes.
  -sPTHREAD_POOL_SIZE=8 -sPTHREAD_POOL_SIZE_STRICT=2
  -sINITIAL_MEMORY=${PROPSTORM_WEB_MEMORY_MB}MB
  -sENVIRONMENT=web,worker,node
  -sEXIT_RUNTIME=0
  -lidbfs.js
  -sFORCE_FILESYSTEM=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--pre-js ${CMAKE_BINARY_DIR}/propstorm-data.js")
set_target_properties(propstorm PROPERTIES SUFFIX ".js")

# The page beside the program.
add_custom_command(TARGET propstorm POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/index.html)
