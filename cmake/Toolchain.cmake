# Compiler settings shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

# ccache, set up by the build so that it works with the precompiled headers whatever the user's settings:
# the PCH needs the pch_defines/time_macros sloppiness, and a header made in the same build is "too new" for
# ccache without the include_file_* ones. Paths are rewritten relative to the common folder of source and
# build tree, so another build folder beside this one hits the same cache.
find_program(CCACHE_PROGRAM ccache)
option(VELICO_CCACHE "Compile through ccache when it is installed" ON)
if(CCACHE_PROGRAM AND VELICO_CCACHE)
  set(base ${CMAKE_SOURCE_DIR})
  cmake_path(IS_PREFIX base ${CMAKE_BINARY_DIR} NORMALIZE inside)
  while(NOT inside)
    cmake_path(GET base PARENT_PATH base)
    cmake_path(IS_PREFIX base ${CMAKE_BINARY_DIR} NORMALIZE inside)
  endwhile()
  set(launcher ${CMAKE_COMMAND} -E env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_BASEDIR=${base} CCACHE_NOHASHDIR=1
    ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
endif()

# Debug builds stay light: -Og keeps compile times low and the code debuggable; the debug sections are
# compressed (objects and binaries), which keeps a full build of every test program to a few gigabytes.
set(CMAKE_CXX_FLAGS_DEBUG "-Og -g1 -gz")
add_link_options("$<$<CONFIG:Debug>:-gz>")

# Sanitizers for hunting memory faults and undefined behaviour: -DVELICO_SANITIZE=address,undefined (a build folder
# of its own; see docs/DEVELOPING.md). Every target, the back end and the host included, is built with them; an
# undefined-behaviour report stops the program like a memory fault does.
set(VELICO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined (empty: none)")
if(VELICO_SANITIZE)
  add_compile_options(-fsanitize=${VELICO_SANITIZE} -fno-omit-frame-pointer)
  if(VELICO_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  add_link_options(-fsanitize=${VELICO_SANITIZE})
endif()

# lld links a test program in about a seventh of the time GNU ld takes (scripts/setup installs it).
find_program(VELICO_LLD ld.lld)
if(VELICO_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# moc needs only the sources: a target's moc step does not wait for the libraries it links (by default it
# does, which held every module and test back until the app core was built).
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# All shared objects land next to each other so the host finds libApp.so beside itself.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH "$ORIGIN")

# Precompiled headers: the class headers most files include, not the umbrella ones. Each list is compiled once
# by its carrier target (cmake/Pch.cmake) and reused by every target of that layer.
set(VELICO_PCH_STD <memory> <string> <vector> <functional> <optional> <map>)
set(VELICO_PCH_BASE_HEADERS
  <QString> <QStringList> <QList> <QHash> <QSet> <QByteArray> <QDateTime> <QDebug> <QObject> <QPointer>
  <QTimer> <QUuid> <QUrl> <QVariant>
  <qcoro/qcorotask.h> <nlohmann/json.hpp> <velico/Json.h>
  ${VELICO_PCH_STD})
set(VELICO_PCH_UI_HEADERS ${VELICO_PCH_BASE_HEADERS}
  <QWidget> <QFrame> <QLabel> <QPushButton> <QLineEdit> <QVBoxLayout> <QHBoxLayout> <QPainter> <QColor>
  <QApplication>)
set(VELICO_PCH_TEST_HEADERS ${VELICO_PCH_UI_HEADERS} <gtest/gtest.h> <QTest>)
set(VELICO_PCH_BACKEND_HEADERS
  <QString> <QStringList> <QList> <QByteArray> <QDateTime> <QDebug> <QObject> <QPointer> <QFile> <QDir>
  <nlohmann/json.hpp> <velico/Json.h> ${VELICO_PCH_STD})

include(${CMAKE_CURRENT_LIST_DIR}/Targets.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Checks.cmake)
