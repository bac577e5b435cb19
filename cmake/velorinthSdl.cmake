# SDL 1.2 and SDL_ttf through pkg-config, as the libraries and the programs
# built on them link them; read by the build and by the installed package.
#
# On Windows SDL's flags rename a program's main to SDL_main and link SDL's
# own main (SDLmain), which sets SDL up and then calls the program's. The
# environment starts SDL itself, so there the renaming and SDLmain are taken
# out, and a program keeps its own main, of either form. (-mwindows stays:
# programs open no console window of their own.)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_TTF REQUIRED IMPORTED_TARGET SDL_ttf)
if(WIN32)
  foreach(target PkgConfig::SDL PkgConfig::SDL_TTF)
    foreach(property INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_LIBRARIES
                     INTERFACE_LINK_OPTIONS)
      get_target_property(value ${target} ${property})
      if(value)
        list(FILTER value EXCLUDE REGEX "^(-D)?main=SDL_main$|SDLmain")
        set_target_properties(${target} PROPERTIES ${property} "${value}")
      endif()
    endforeach()
  endforeach()
endif()
