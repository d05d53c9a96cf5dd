# The Debian package (`cmake --build build --target package`, or cpack -G DEB in build/): the four
# programs in one program folder, /usr/lib/vek, with `vek` on PATH, the desktop entry that takes
# vekvantor: addresses and the icon in the hicolor theme. Depends are read off the programs'
# shared libraries; what they start rather than link is named by hand.
set(VEK_PACKAGE_FOLDER lib/vek)

install(TARGETS vek Update vek-crash-helper RUNTIME DESTINATION ${VEK_PACKAGE_FOLDER})
install(TARGETS Ostrel LIBRARY DESTINATION ${VEK_PACKAGE_FOLDER})
# The program folder is found from /proc/self/exe, so the command is a link to the real program.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../${VEK_PACKAGE_FOLDER}/vek ${CMAKE_BINARY_DIR}/packaging/vek SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/vek DESTINATION bin)

# The desktop file has the ID the launcher gives its own per-user entry for the protocol, so
# that entry takes its place once the player has started the launcher: one menu item, one
# handler, before and after.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/vekvantor.desktop DESTINATION share/applications)
foreach(size 16 32 48 256)
    if(size EQUAL 256)
        set(art ${CMAKE_SOURCE_DIR}/resources/skin/launcher/128.png)
    else()
        set(art ${CMAKE_SOURCE_DIR}/resources/skin/launcher/128-${size}.png)
    endif()
    install(FILES ${art} DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vekvantor.png)
endforeach()

set(VEK_PACKAGE_PROGRAM_FOLDER /usr/${VEK_PACKAGE_FOLDER})
foreach(script postinst postrm)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${script}.in ${CMAKE_BINARY_DIR}/packaging/${script} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vek)
set(CPACK_PACKAGE_VENDOR Vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vektra launcher: log in to Vantor's Vektra and play each account in a tab")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Shipped stripped; crash dumps name each module by its build ID, which stripping keeps.
set(CPACK_STRIP_FILES ON)
# Started, not linked: xdg-open for pages shown in the player's browser. (The engine's page
# process comes with the engine library's own dependencies.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# The launcher's own texts are Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/postinst ${CMAKE_BINARY_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
