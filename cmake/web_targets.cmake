# The browser build's targets: the game as a page (build-web/web/), and the unit tests that need
# no window nor other processes, for Node.

# The assets the page reads: the game's data, and the fonts cut down to the characters the game's
# texts use (build-web/fonts, made by tools/web/subset_fonts.py).
set(web_out ${CMAKE_BINARY_DIR}/web)
set(web_fonts ${CMAKE_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${web_out} ${web_fonts})
file(GLOB_RECURSE web_text_sources CONFIGURE_DEPENDS ${PELMORA_ASSETS_DIR}/cfg/locales/* ${PELMORA_ASSETS_DIR}/UI/*.json)
add_custom_command(
  OUTPUT ${web_fonts}/stamp
  COMMAND ${PELMORA_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/subset_fonts.py --assets ${PELMORA_ASSETS_DIR} --out ${web_fonts}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_fonts}/stamp
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/subset_fonts.py ${web_text_sources}
  COMMENT "Cutting the fonts down to the game's characters")
add_custom_target(web_fonts DEPENDS ${web_fonts}/stamp)

add_executable(pelmora-web app/web_main.cpp app/web_probe.cpp ${CMAKE_SOURCE_DIR}/app/driver/ui_path.cpp
                           ${CMAKE_SOURCE_DIR}/app/driver/command_line.cpp)
add_dependencies(pelmora-web web_fonts)
target_include_directories(pelmora-web PRIVATE ${PELMORA_LAYER_app})
target_link_libraries(pelmora-web PRIVATE pel_game pel_platform)
set_target_properties(pelmora-web PROPERTIES OUTPUT_NAME pelmora SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${web_out})
target_link_options(pelmora-web PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=512MB -sTOTAL_STACK=1MB
  -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -sEXPORTED_FUNCTIONS=_main,_PelmoraBackKey,_PelmoraFrames,_PelmoraPageHidden,_PelmoraProbe,_PelmoraStart,_PelmoraSyncStorage
  -lidbfs.js -lGL --profiling-funcs
  # SDL's browser sound resumes the audio context on the first touch through this helper of emcc's.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  "SHELL:--preload-file ${PELMORA_ASSETS_DIR}@/assets"
  "SHELL:--preload-file ${web_fonts}@/fonts" "SHELL:--exclude-file ${web_fonts}/stamp")
set_property(TARGET pelmora-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library-funcs.json)
foreach(page index.html pelmora-page.js)
  add_custom_command(TARGET pelmora-web POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${page} ${web_out}/${page})
endforeach()

# The unit tests that run under Node (its file system is the machine's): the engine, the toolkit,
# the frame, the board's rules, the bot and the replay of seeds.
set(web_tests engine_test replay_test bot_test level_data_test config_table_test json_wrappers_test
    pool_test time_mgr_test toolkit_test store_test window_canvas_test)
set(web_test_sources)
foreach(t IN LISTS web_tests)
  list(APPEND web_test_sources ${CMAKE_SOURCE_DIR}/tests/${t}.cpp)
endforeach()
add_executable(pelmora-web-tests ${web_test_sources} ${CMAKE_SOURCE_DIR}/tests/test_support.cpp)
target_compile_definitions(pelmora-web-tests PRIVATE PELMORA_ASSETS_DIR="${PELMORA_ASSETS_DIR}"
                                                     PELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_include_directories(pelmora-web-tests PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(pelmora-web-tests PRIVATE pel_driver pel_bot GTest::gtest GTest::gmock GTest::gtest_main)
set_target_properties(pelmora-web-tests PROPERTIES SUFFIX .js)
target_link_options(pelmora-web-tests PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node
                    -sEXIT_RUNTIME=1 -sTOTAL_STACK=1MB --js-library ${CMAKE_SOURCE_DIR}/tests/web_node_fstat.js)
set_property(TARGET pelmora-web-tests APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web_node_fstat.js)
