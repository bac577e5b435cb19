# cmake --install: the libraries, the public headers under include/velorinth/,
# the CMake package (find_package(velorinth)), velorinth.pc, velorinth-testing.pc
# for the test kit, and the demo.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(velorinth_public_headers ${PROJECT_SOURCE_DIR}/graphics/graphics.hpp)
set(velorinth_install_targets genv)
if(TARGET widgets)
  file(GLOB widget_headers ${PROJECT_SOURCE_DIR}/widgets/*.hpp)
  list(APPEND velorinth_public_headers ${widget_headers})
  list(APPEND velorinth_install_targets widgets)
endif()
if(TARGET testing)
  list(APPEND velorinth_install_targets testing)
endif()

# Shared libraries carry the version in their soname; releases of one minor
# version are compatible (see the package's version file below). Each finds
# the other beside it, wherever the prefix is.
foreach(t ${velorinth_install_targets})
  set_target_properties(${t} PROPERTIES OUTPUT_NAME velorinth_${t} EXPORT_NAME ${t}
                                        VERSION ${PROJECT_VERSION}
                                        SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
                                        INSTALL_RPATH "$ORIGIN")
  target_include_directories(${t} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endforeach()

# Programs linked against the shared libraries of a prefix outside the
# system's search path start without LD_LIBRARY_PATH: the .pc file and the
# CMake package add an rpath to the installed library directory.
if(BUILD_SHARED_LIBS)
  set(PC_RPATH " -Wl,-rpath,\${libdir}")
  set(VELORINTH_SHARED ON)
else()
  set(PC_RPATH "")
  set(VELORINTH_SHARED OFF)
endif()

install(TARGETS ${velorinth_install_targets} EXPORT velorinthTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libraries)
install(FILES ${velorinth_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velorinth)
if(TARGET testing)
  install(FILES ${PROJECT_SOURCE_DIR}/testing/testing.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velorinth)
endif()
if(TARGET velorinth_demo)
  # finds shared libraries installed beside it, wherever the prefix is
  set_target_properties(velorinth_demo PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS velorinth_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/velorinth)
install(EXPORT velorinthTargets NAMESPACE velorinth:: DESTINATION ${config_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/velorinthConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/velorinthConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/velorinthConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/velorinthConfig.cmake ${PROJECT_BINARY_DIR}/velorinthConfigVersion.cmake
              ${CMAKE_CURRENT_LIST_DIR}/velorinthSdl.cmake DESTINATION ${config_dir})

# On X11 systems the library talks to the X server itself.
if(WIN32)
  set(PC_REQUIRES "sdl SDL_ttf")
else()
  set(PC_REQUIRES "sdl SDL_ttf x11 xext")
endif()

# the way up from the .pc file to the installation prefix
file(RELATIVE_PATH PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" PC_UP "${PC_UP}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/velorinth.pc.in ${PROJECT_BINARY_DIR}/velorinth.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/velorinth.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(TARGET testing)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/velorinth-testing.pc.in ${PROJECT_BINARY_DIR}/velorinth-testing.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/velorinth-testing.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
