# The fuzz targets, one per parser of outside input: a harness <name>.cpp in this folder and
# what it links. Read by the fuzz build (this folder's CMakeLists.txt) and by the unit tests,
# which replay every target's corpus through the same harness.
set(VEK_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VEK_FUZZ_TARGETS
    command_line start_mode profile registry feed_reply remote_config notice page_command login_address
    update_list delete_list zip_package update_answers http_reply)

pkg_check_modules(FUZZ_MINIZIP REQUIRED IMPORTED_TARGET minizip)

# Gives `target` the harness `name` and what it needs. The page command, notice and login
# address rules are compiled in from their window and browser folders: they are pure, and the
# fuzz build need not build those folders' Widgets and WebEngine code with sanitizers.
function(vek_fuzz_harness target name)
    target_sources(${target} PRIVATE ${VEK_FUZZ_DIR}/${name}.cpp ${VEK_FUZZ_DIR}/FuzzCheck.cpp
        ${VEK_FUZZ_DIR}/FuzzInput.cpp)
    target_include_directories(${target} PRIVATE ${VEK_FUZZ_DIR})
    if(name STREQUAL "command_line")
        target_link_libraries(${target} PRIVATE updater_core)
    elseif(name STREQUAL "start_mode" OR name STREQUAL "feed_reply" OR name STREQUAL "remote_config")
        target_link_libraries(${target} PRIVATE launcher_app)
    elseif(name STREQUAL "profile" OR name STREQUAL "registry")
        target_link_libraries(${target} PRIVATE platform)
    elseif(name STREQUAL "notice")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/launcher/windows/NoticeRules.cpp)
        target_link_libraries(${target} PRIVATE launcher_app)
    elseif(name STREQUAL "page_command")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/launcher/windows/PageCommand.cpp)
        target_link_libraries(${target} PRIVATE platform)
    elseif(name STREQUAL "login_address")
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/launcher/browser/LoginInterception.cpp)
        target_link_libraries(${target} PRIVATE launcher_http)
    elseif(name STREQUAL "update_list" OR name STREQUAL "delete_list" OR name STREQUAL "update_answers")
        target_link_libraries(${target} PRIVATE updater_core)
    elseif(name STREQUAL "zip_package")
        target_link_libraries(${target} PRIVATE updater_core PkgConfig::FUZZ_MINIZIP)
    elseif(name STREQUAL "http_reply")
        target_sources(${target} PRIVATE ${VEK_FUZZ_DIR}/LoopbackReplier.cpp)
        target_link_libraries(${target} PRIVATE launcher_http)
    else()
        message(FATAL_ERROR "no fuzz harness named ${name}")
    endif()
endfunction()
