# The Windows build's layout and packages (included from the top CMakeLists.txt
# in a build for Windows): everything in the one folder the user picks, as a zip
# (lumaplot-VERSION-win64.zip) and as an installer made by NSIS
# (lumaplot-VERSION-win64-setup.exe), with a Start menu shortcut and an
# uninstaller. No man pages, desktop entry or share/ tree.

# The icon as a Windows .ico, written at build time by lumaplot-icon (which a
# cross build runs through CMAKE_CROSSCOMPILING_EMULATOR, wine).
set(LUMAPLOT_ICO ${CMAKE_BINARY_DIR}/lumaplot.ico)
add_custom_command(OUTPUT ${LUMAPLOT_ICO}
  COMMAND lumaplot-icon ${LUMAPLOT_ICO} ico
  DEPENDS lumaplot-icon
  COMMENT "Icon lumaplot.ico")
add_custom_target(lumaplot-ico ALL DEPENDS ${LUMAPLOT_ICO})

# Each program carries a manifest (the UTF-8 code page, so names of files in any
# language reach the C library); the window's program also the icon.
enable_language(RC)
set(LUMAPLOT_MANIFEST ${PROJECT_SOURCE_DIR}/data/windows/lumaplot.manifest)
configure_file(data/windows/tool.rc.in ${CMAKE_BINARY_DIR}/tool.rc @ONLY)
foreach(program lumaplot-expr lumaplot-headless)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/tool.rc)
endforeach()
set_source_files_properties(${CMAKE_BINARY_DIR}/tool.rc PROPERTIES OBJECT_DEPENDS ${LUMAPLOT_MANIFEST})
if(LUMAPLOT_WINDOW)
  configure_file(data/windows/lumaplot.rc.in ${CMAKE_BINARY_DIR}/lumaplot.rc @ONLY)
  target_sources(lumaplot PRIVATE ${CMAKE_BINARY_DIR}/lumaplot.rc)
  set_source_files_properties(${CMAKE_BINARY_DIR}/lumaplot.rc PROPERTIES OBJECT_DEPENDS "${LUMAPLOT_ICO};${LUMAPLOT_MANIFEST}")
  add_dependencies(lumaplot lumaplot-ico)
endif()

set(LUMAPLOT_PROGRAMS lumaplot-expr lumaplot-headless)
if(LUMAPLOT_WINDOW)
  list(PREPEND LUMAPLOT_PROGRAMS lumaplot)
endif()
install(TARGETS ${LUMAPLOT_PROGRAMS} RUNTIME DESTINATION .)
install(FILES data/lumaplot.CFG data/Lumaplot.hlp DESTINATION .)
install(FILES README.md DESTINATION . RENAME README.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME lumaplot)
set(CPACK_PACKAGE_VENDOR "The Lumaplot developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive function plotter with symbolic derivatives")
set(CPACK_PACKAGE_FILE_NAME lumaplot-${PROJECT_VERSION}-win64)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "ZIP;NSIS64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Lumaplot)
set(CPACK_PACKAGE_EXECUTABLES lumaplot Lumaplot)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_DISPLAY_NAME Lumaplot)
set(CPACK_NSIS_PACKAGE_NAME "Lumaplot ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON ${LUMAPLOT_ICO})
set(CPACK_NSIS_MUI_UNIICON ${LUMAPLOT_ICO})
set(CPACK_NSIS_INSTALLED_ICON_NAME lumaplot.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer and uninstaller of their own (NSIS makes 32-bit ones
# unless told), for the 64-bit program.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# The installer's own name says what it is; the zip keeps the package's name.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/WindowsPackageNames.cmake)
include(CPack)
