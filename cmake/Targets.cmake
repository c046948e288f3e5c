# Helpers that give every target the same shape: sources globbed per folder, warnings, the shared precompiled
# header, and moc only where a source declares Q_OBJECT.

# Adds all sources below the given folders (recursively) to a target.
function(velico_glob_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(velico_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# Runs moc on a target only when one of its sources declares a meta-object (no empty moc units).
# A source that gains its first Q_OBJECT needs a re-run of cmake (scripts/build does it when sources change).
function(velico_automoc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(needed OFF)
  foreach(src ${sources})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${dir}/${src})
    endif()
    if(src MATCHES "\\.(h|cpp)$" AND EXISTS ${src})
      file(STRINGS ${src} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(hits)
        set(needed ON)
        break()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needed})
endfunction()

# Test code compiles without optimisation in Debug builds: -Og costs test sources (large functions of many
# checks) about a third more time and gains them nothing. The test layer's precompiled header is made the same way.
function(velico_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# The usual settings of a C++ target of this project; `pch` names the precompiled header it reuses:
# base (no widgets), ui, test, backend, or none.
function(velico_target target pch)
  velico_warnings(${target})
  velico_automoc(${target})
  if(NOT pch STREQUAL "none")
    target_precompile_headers(${target} REUSE_FROM velico_pch_${pch})
  endif()
  if(pch STREQUAL "test")
    velico_test_code(${target})
  endif()
  # Sources include the moc output of their own header, so moc's collective unit is empty: loading the
  # precompiled header for it would cost more than the rest of its compile.
  get_target_property(bin ${target} BINARY_DIR)
  set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Compiles a target's sources in batches (one compile per batch: shared headers and templates are handled
# once), of eight files unless a size is given. Names in anonymous namespaces must then be unique across the
# target's files. The batch files name their sources relative to the source tree, so the same commit in another
# folder compiles the same text (ccache hits there too); they are made once the folder's targets are complete.
function(velico_unity target)
  set(size 8)
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  # a fixture or helper type in an anonymous namespace is fine inside its batch
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(dir ${target} SOURCE_DIR)
  # (arguments of a deferred call are read when it runs: write the values in)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${dir}]] CALL _velico_batches [[${target}]] ${size})")
endfunction()

function(_velico_batches target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  set(batches "")
  set(batched "")
  set(content "")
  set(count 0)
  set(index 0)
  foreach(src ${sources})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${srcdir}/${src})
    endif()
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${src} NORMALIZE inside)
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    if(NOT inside OR skip OR defs)
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    string(APPEND content "#include \"${rel}\"\n")
    list(APPEND batched ${src})
    math(EXPR count "${count} + 1")
    if(count EQUAL size)
      set(file ${bindir}/${target}_batches/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: one compile for these sources.\n${content}")
      list(APPEND batches ${file})
      set(content "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(file ${bindir}/${target}_batches/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: one compile for these sources.\n${content}")
    list(APPEND batches ${file})
  endif()
  if(batched)
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# A module of the application: app/src/modules/<name>/CMakeLists.txt holds
#   velico_module(<name> [DEPENDS <module> ...])
# It becomes velico_module_<name> (its folder's sources, linking the app core and the modules it calls), and
# its `app::<name>::registerModule(ModuleRegistry &)` is called by registerAllModules().
function(velico_module name)
  cmake_parse_arguments(M "" "" "DEPENDS" ${ARGN})
  velico_glob_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})
  add_library(velico_module_${name} STATIC ${sources})
  target_link_libraries(velico_module_${name} PUBLIC velico_appcore)
  foreach(dep ${M_DEPENDS})
    target_link_libraries(velico_module_${name} PUBLIC velico_module_${dep})
  endforeach()
  velico_target(velico_module_${name} ui)
  velico_unity(velico_module_${name} 16)
  set_property(GLOBAL APPEND PROPERTY VELICO_MODULES ${name})
  set_property(GLOBAL PROPERTY VELICO_MODULE_DEPENDS_${name} "${M_DEPENDS}")
endfunction()
