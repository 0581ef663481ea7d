# Finds the libraries of the platform layer and the tests. scripts/install-deps installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
# X11 is optional: only the message box asks it whether a window manager runs.
pkg_check_modules(X11 IMPORTED_TARGET x11)
find_package(PNG REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)

# Only wxBase: the program uses wxWidgets for strings, file names, locale and the
# single-instance checker, never for windows, so no GTK is linked or initialised.
find_program(WX_CONFIG wx-config REQUIRED)
execute_process(COMMAND ${WX_CONFIG} --cxxflags base OUTPUT_VARIABLE WX_CXXFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${WX_CONFIG} --libs base OUTPUT_VARIABLE WX_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(WX_CXXFLAGS UNIX_COMMAND "${WX_CXXFLAGS}")
separate_arguments(WX_LIBS UNIX_COMMAND "${WX_LIBS}")
add_library(kx_wxbase INTERFACE)
target_compile_options(kx_wxbase INTERFACE ${WX_CXXFLAGS})
target_link_libraries(kx_wxbase INTERFACE ${WX_LIBS})

if(KX_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# niftilib (Debian's libnifti2-dev) reads the real CT volumes of data/ct. Its CMake package
# file insists on command-line tools Debian ships elsewhere, so the library is found directly.
# Without it the parts made from those volumes come from their phantoms.
find_path(NIFTI_INCLUDE_DIR nifti2_io.h PATH_SUFFIXES nifti)
find_library(NIFTI2_LIBRARY nifti2)
find_library(ZNZ_LIBRARY znz)
find_package(ZLIB)
if(NIFTI_INCLUDE_DIR AND NIFTI2_LIBRARY AND ZNZ_LIBRARY AND ZLIB_FOUND)
  set(KX_NIFTI_FOUND TRUE)
  add_library(kx_niftilib INTERFACE)
  target_include_directories(kx_niftilib INTERFACE ${NIFTI_INCLUDE_DIR})
  target_link_libraries(kx_niftilib INTERFACE ${NIFTI2_LIBRARY} ${ZNZ_LIBRARY} ZLIB::ZLIB m)
  # As the library was built, so that znzlib's file record reads the same on both sides.
  target_compile_definitions(kx_niftilib INTERFACE HAVE_ZLIB)
else()
  set(KX_NIFTI_FOUND FALSE)
  message(STATUS "niftilib not found: the parts of data/ct come from their phantoms")
endif()
