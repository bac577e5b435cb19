# Windows: `cmake --build build --target package` makes a zip that a MinGW
# user unpacks and builds on, or runs the demo from, with nothing else
# installed: the headers, the CMake package and the .pc files, the static
# libraries and the shared ones (DLLs with their import libraries), SDL's,
# FreeType's, SDL_ttf's and the compiler's DLLs, the demo, the examples, a
# font beside them and a short README.
#
# One tree builds one kind of library, so a tree of static libraries builds
# the shared ones in a tree of its own inside it, and the zip takes their
# files from there.
if(NOT BUILD_SHARED_LIBS)
  include(ProcessorCount)
  ProcessorCount(velorinth_jobs)
  if(velorinth_jobs EQUAL 0)
    set(velorinth_jobs 2)
  endif()
  set(velorinth_shared_tree ${PROJECT_BINARY_DIR}/shared-libraries)
  add_custom_target(velorinth_shared_libraries ALL
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${velorinth_shared_tree} -G ${CMAKE_GENERATOR}
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DVELORINTH_WINDOWS_PREFIX=${VELORINTH_WINDOWS_PREFIX}
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_SHARED_LIBS=ON -DVELORINTH_BUILD_TESTS=OFF
            -DVELORINTH_BUILD_EXAMPLES=OFF
    COMMAND ${CMAKE_COMMAND} --build ${velorinth_shared_tree} --target genv widgets testing -j ${velorinth_jobs}
    COMMENT "Building the shared libraries for the package"
    VERBATIM)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};velorinth;ALL;/"
                                   "${velorinth_shared_tree};velorinth;libraries;/")
endif()

if(VELORINTH_BUILD_EXAMPLES)
  foreach(example hello checkbox_form big_list drawing todo converter keyboard_form settings_dialog log_viewer)
    if(TARGET ${example})
      install(TARGETS ${example} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endif()

# What the programs load at run time, from the prefix that scripts/windows-deps made.
if(VELORINTH_WINDOWS_PREFIX)
  file(GLOB velorinth_runtime_dlls ${VELORINTH_WINDOWS_PREFIX}/bin/*.dll)
  install(FILES ${velorinth_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EXISTS ${VELORINTH_WINDOWS_PREFIX}/share/fonts/DejaVuSans.ttf)
    install(FILES ${VELORINTH_WINDOWS_PREFIX}/share/fonts/DejaVuSans.ttf DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/docs/windows-package.txt DESTINATION . RENAME README.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME velorinth)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_PACKAGE_FILE_NAME velorinth-${PROJECT_VERSION}-windows-x86_64)
include(CPack)
