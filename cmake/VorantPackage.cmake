# Installation and the Debian package.
#   <prefix>/lib/vorant/       the program folder: the programs and every file they read beside them
#   <prefix>/bin/vorant        a link into the program folder, so the terminal starts from anywhere
#   <prefix>/share/applications/vorant.desktop and the hicolor icon for desktop menus
include(GNUInstallDirs)

set(VORANT_PROGRAM_DIR lib/vorant CACHE STRING "Program folder, relative to the install prefix")

install(TARGETS vorant vorant-dealer vorant-formula RUNTIME DESTINATION ${VORANT_PROGRAM_DIR})

# What the programs read from their own folder; the language files are built into it.
set(shipped_files Chart.ind FuncHelp.txt zor.ico zor_RptCustSingle_cs.dat zor_RptCustTrade_cs.dat)
list(TRANSFORM shipped_files PREPEND ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/)
file(GLOB language_tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/lang/*.txt)
foreach(table ${language_tables})
  get_filename_component(language ${table} NAME_WE)
  list(APPEND shipped_files ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${language}.lng)
endforeach()
install(FILES ${shipped_files} DESTINATION ${VORANT_PROGRAM_DIR})

# The program folder is found through /proc/self/exe, which resolves this link.
file(RELATIVE_PATH launcher_target /${CMAKE_INSTALL_BINDIR} /${VORANT_PROGRAM_DIR}/vorant)
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vorant\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(REMOVE \"\${link}\")
  file(CREATE_LINK \"${launcher_target}\" \"\${link}\" SYMBOLIC)
  message(STATUS \"Installing: \${link} -> ${launcher_target}\")")

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/vorant.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/vorant.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorant)
set(CPACK_PACKAGE_VENDOR "Vorant")
set(CPACK_PACKAGE_CONTACT "Vorant developers <dev@vorant.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop trading terminal with a local dealer simulator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Dependencies come from the shared libraries the programs link (needs dpkg-shlibdeps and file).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows' Chinese texts need a CJK font; the linker cannot know that.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
include(CPack)
