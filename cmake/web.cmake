# The browser build's libraries: what scripts/build-web-deps.sh built with emcc into its cache
# folder (PELMORA_WEB_DEPS), as the same imported targets the native build finds on the system.
if(DEFINED ENV{PELMORA_WEB_DEPS})
  set(web_deps_default "$ENV{PELMORA_WEB_DEPS}")
else()
  set(web_deps_default "$ENV{HOME}/.cache/pelmora-web")
endif()
set(PELMORA_WEB_DEPS "${web_deps_default}" CACHE PATH "where scripts/build-web-deps.sh built the libraries")
set(web_prefix ${PELMORA_WEB_DEPS}/prefix)
if(NOT EXISTS ${web_prefix}/lib/libSDL2.a)
  message(FATAL_ERROR "no browser libraries in ${web_prefix}: run scripts/build-web-deps.sh")
endif()

# C++ exceptions are caught (emcc only ignores them by default); the whole page runs on one thread.
# Code is built for WebAssembly's 128-bit SIMD, which every browser the page supports runs; the
# drawing's SSE2 rows (what `__SSE2__` guards) compile onto it through emcc's SSE2 headers.
add_compile_options(-fexceptions -msimd128 -msse2)
add_link_options(-fexceptions)

function(web_library target)
  cmake_parse_arguments(L "" "" "FILES;LINKS;INCLUDES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(files)
  foreach(f IN LISTS L_FILES)
    list(APPEND files ${web_prefix}/lib/${f})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${files};${L_LINKS}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}")
endfunction()

web_library(SQLite::SQLite3 FILES libsqlite3.a INCLUDES ${web_prefix}/include)
web_library(nlohmann_json::nlohmann_json INCLUDES ${web_prefix}/include)
web_library(web_zlib FILES libz.a)
web_library(web_freetype FILES libfreetype.a LINKS web_zlib INCLUDES ${web_prefix}/include/freetype2)
web_library(web_harfbuzz FILES libharfbuzz.a LINKS web_freetype INCLUDES ${web_prefix}/include/harfbuzz)
web_library(ICU::uc FILES libicuuc.a libicudata.a INCLUDES ${web_prefix}/include)
web_library(SDL2::SDL2 FILES libSDL2.a INCLUDES ${web_prefix}/include/SDL2)
web_library(SDL2_ttf::SDL2_ttf FILES libSDL2_ttf.a LINKS web_harfbuzz web_freetype SDL2::SDL2)
web_library(SDL2_image::SDL2_image FILES libSDL2_image.a libpng16.a LINKS web_zlib SDL2::SDL2)
web_library(SDL2_mixer::SDL2_mixer FILES libSDL2_mixer.a LINKS SDL2::SDL2)
web_library(GTest::gtest FILES libgtest.a INCLUDES ${web_prefix}/include)
web_library(GTest::gmock FILES libgmock.a LINKS GTest::gtest)
web_library(GTest::gtest_main FILES libgtest_main.a LINKS GTest::gtest)
