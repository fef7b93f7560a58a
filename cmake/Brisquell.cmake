# Unity build: each library's and test program's sources are compiled in batches, one
# translation unit a batch, which then parses the common headers and compiles the inline
# and template code they use once instead of once a file: that is most of a cold build.
# The batches include the sources by their path under the tree (the tree is on the include
# path), so the compiler cache still serves clones in other folders. A file that defines a
# name another file of its folder defines too (in an anonymous namespace, say) cannot
# share a batch with it: name it in the folder's UNITY_ALONE, and it is compiled alone.
# BRISQUELL_UNITY=OFF compiles every file alone.
option(BRISQUELL_UNITY "Compile each folder's sources in batches" ON)
set(BRISQUELL_UNITY_BATCH 8 CACHE STRING "Most sources in one batch of the unity build")

# Records the target's sources for the batches, made once the whole tree is configured
# (later folders may give single sources options of their own, which keep them alone).
function(_brisquell_unity name)
  if(NOT BRISQUELL_UNITY)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;ALONE" ${ARGN})
  foreach(_x ${ARG_ALONE})
    list(REMOVE_ITEM ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  set_target_properties(${name} PROPERTIES BRISQUELL_UNITY_SOURCES "${ARG_SOURCES}")
  set_property(GLOBAL APPEND PROPERTY BRISQUELL_UNITY_TARGETS ${name})
  get_property(_deferred GLOBAL PROPERTY BRISQUELL_UNITY_DEFERRED)
  if(NOT _deferred)
    set_property(GLOBAL PROPERTY BRISQUELL_UNITY_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _brisquell_unity_batches)
  endif()
endfunction()

function(_brisquell_unity_batches)
  get_property(_targets GLOBAL PROPERTY BRISQUELL_UNITY_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_src ${_t} BRISQUELL_UNITY_SOURCES)
    get_target_property(_dir ${_t} SOURCE_DIR)
    get_target_property(_bin ${_t} BINARY_DIR)
    # A source with options, definitions or include folders of its own stays alone.
    set(_batchable)
    foreach(_f ${_src})
      set(_own)
      foreach(_p COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                 SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(_v ${_f} DIRECTORY ${_dir} ${_p})
        if(_v)
          set(_own ON)
        endif()
      endforeach()
      if(NOT _own)
        list(APPEND _batchable ${_f})
      endif()
    endforeach()
    list(LENGTH _batchable _n)
    if(_n LESS 2)
      continue()
    endif()
    list(SORT _batchable)
    set(_batch 0)
    set(_count 0)
    set(_text "")
    set(_files)
    foreach(_f ${_batchable})
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_f})
      string(APPEND _text "#include \"${_rel}\"\n")
      math(EXPR _count "${_count} + 1")
      if(_count EQUAL BRISQUELL_UNITY_BATCH)
        list(APPEND _files ${_bin}/unity/${_t}_${_batch}.cpp)
        _brisquell_write_if_changed(${_bin}/unity/${_t}_${_batch}.cpp "${_text}")
        math(EXPR _batch "${_batch} + 1")
        set(_count 0)
        set(_text "")
      endif()
    endforeach()
    if(_count GREATER 0)
      list(APPEND _files ${_bin}/unity/${_t}_${_batch}.cpp)
      _brisquell_write_if_changed(${_bin}/unity/${_t}_${_batch}.cpp "${_text}")
    endif()
    set_source_files_properties(${_batchable} DIRECTORY ${_dir} PROPERTIES HEADER_FILE_ONLY ON)
    # Included, a source looks like a header to the compiler, which then warns about its
    # classes that use its own anonymous namespace; it is compiled only here.
    set_source_files_properties(${_files} DIRECTORY ${_dir} PROPERTIES
                                COMPILE_OPTIONS -Wno-subobject-linkage)
    target_sources(${_t} PRIVATE ${_files})
  endforeach()
endfunction()

# Rewritten only when the batch changed, so that configuring again rebuilds nothing.
function(_brisquell_write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} _old)
    if(_old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

# One static library per folder: every .cpp of the folder, the repository root on the
# include path.
function(brisquell_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE;UNITY_ALONE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(_x ${ARG_EXCLUDE})
    list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_x})
  endforeach()
  if(NOT _src)
    # A folder laid out before its first unit: it links its layers all the same.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  _brisquell_unity(${name} SOURCES ${_src} ALONE ${ARG_UNITY_ALONE})
endfunction()

# One GoogleTest program per folder under tests/.
function(brisquell_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;UNITY_ALONE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  # No absolute path is compiled in (tests/support/binary_dir.h finds the build folder), so the
  # compiler cache serves clones in other folders.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # The test's own code compiles with BRISQUELL_TEST_OPT (why: the top CMakeLists.txt).
  if(BRISQUELL_TEST_OPT)
    target_compile_options(${name} PRIVATE ${BRISQUELL_TEST_OPT})
  endif()
  _brisquell_unity(${name} SOURCES ${_src} ALONE ${ARG_UNITY_ALONE})
  # Labelled with the program, so that a run can choose programs (ctest -L).
  if(BRISQUELL_SANITIZE)
    # Under the sanitizers a process's start alone costs up to a second and a half of CPU
    # (the shadow memory, the checked start of the libraries), more than most tests take:
    # one process a test made the sanitizer half of the test command three times as long.
    # There each program runs in a few processes, each a shard of its tests.
    foreach(_i RANGE 1 ${BRISQUELL_TEST_SHARDS})
      math(EXPR _index "${_i} - 1")
      add_test(NAME ${name}.${_i}/${BRISQUELL_TEST_SHARDS}
               COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/test_share.sh $<TARGET_FILE:${name}> ${_index}
                       ${BRISQUELL_TEST_SHARDS}
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      # The bound is for a share on a machine at a load of 40: the contact book's kills at
      # each moment of a write alone take seven minutes here when idle, 22 at that load.
      set_tests_properties(${name}.${_i}/${BRISQUELL_TEST_SHARDS} PROPERTIES TIMEOUT 1800 LABELS ${name})
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT 120 LABELS ${name})
  endif()
endfunction()

# A test on an X server: one of its own, started and ended by cmake/xvfb_run.sh (which says
# how it takes its display), never resetting when a test closes its last connection
# (-noreset, named in the command CTest shows; the next test's connection met the reset
# on a busy machine), with no TCP, SERVER's arguments
# and a screen of 1280x1024 at 24 bits unless they give a -screen of their own; or, with
# OWN_SERVERS, the servers the test starts itself (TXvfb, tools/xwatch/xvfb.h). Labelled x11
# beside LABELS, so that a run can choose the X suites (scripts/contention.sh). Where Xvfb
# is not installed the test is left out; scripts/deps.sh installs it.
find_program(BRISQUELL_XVFB Xvfb)
function(brisquell_xvfb_test name)
  cmake_parse_arguments(ARG "OWN_SERVERS" "TIMEOUT" "SERVER;COMMAND;LABELS;PROPERTIES" ${ARGN})
  if(NOT BRISQUELL_XVFB)
    return()
  endif()
  if(ARG_OWN_SERVERS)
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  else()
    set(_server -noreset -screen 0 1280x1024x24 -nolisten tcp)
    if("-screen" IN_LIST ARG_SERVER)
      set(_server -noreset -nolisten tcp)
    endif()
    # Named once, whether or not a test's own arguments name it too.
    list(REMOVE_ITEM ARG_SERVER -noreset)
    add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/xvfb_run.sh ${_server} ${ARG_SERVER} -- ${ARG_COMMAND})
  endif()
  set(_labels x11 ${ARG_LABELS})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${_labels}" ${ARG_PROPERTIES})
endfunction()

# The bounds of the tests a folder registers by hand (X server sessions, scripts) are
# written for an idle machine and the optimised build. Their waits inside stretch with the
# load and the sanitizers (tests/support/build_kind.h), and so do their bounds: twice as
# long in the optimised build, eight times under the sanitizers. A suite that passes ends
# as soon as it is done. Called at the end of the folder's CMakeLists.txt.
function(brisquell_bound_tests)
  if(BRISQUELL_SANITIZE)
    set(_scale 8)
  else()
    set(_scale 2)
  endif()
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_t ${_tests})
    get_test_property(${_t} TIMEOUT _timeout)
    # The shares of a test program are bounded for the sanitizer build already.
    if(_timeout AND NOT _t MATCHES "\\.[0-9]+/[0-9]+$")
      math(EXPR _timeout "${_timeout} * ${_scale}")
      set_tests_properties(${_t} PROPERTIES TIMEOUT ${_timeout})
    endif()
  endforeach()
endfunction()

# Embeds the files of a folder as resources of one kind, named by their base names, in
# an object library (object files keep their registrations when linked). Each file
# becomes a fragment of data, and one unit a kind includes them all: a unit a file
# parsed the registry's header sixty-seven times and cost a twentieth of a cold build.
function(brisquell_resources target kind)
  set(_gen)
  set(_text "// Generated: every ${kind} resource of ${target}.\n#include \"platform/core/formres.h\"\n\n")
  foreach(_f ${ARGN})
    get_filename_component(_name "${_f}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${kind}_${_name}" _sym)
    set(_out "${CMAKE_CURRENT_BINARY_DIR}/res_${_sym}.inc")
    add_custom_command(OUTPUT "${_out}"
      COMMAND ${CMAKE_COMMAND} -DIN=${_f} -DOUT=${_out} -DKIND=${kind} -DNAME=${_name} -DSYMBOL=${_sym}
              -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
      DEPENDS "${_f}" ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
      VERBATIM)
    list(APPEND _gen "${_out}")
    string(APPEND _text "#include \"res_${_sym}.inc\"\n")
  endforeach()
  if(NOT _gen)
    return()
  endif()
  set(_unit "${CMAKE_CURRENT_BINARY_DIR}/res_${kind}.cpp")
  _brisquell_write_if_changed(${_unit} "${_text}")
  # The fragments are made before the unit compiles; the compiler's dependency list then
  # follows each of them.
  set_source_files_properties(${_gen} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${_gen} ${_unit})
endfunction()

# Links libraries whose units register themselves from static objects (platform/core/
# units.h) so that the linker keeps every registration: their object files go into the
# program itself, as the resources' objects do, and the libraries follow for what
# they link. A program that links them runs their units without naming them.
function(brisquell_link_units target)
  foreach(_lib ${ARGN})
    get_target_property(_type ${_lib} TYPE)
    if(_type STREQUAL "STATIC_LIBRARY")
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:${_lib}>)
    endif()
    target_link_libraries(${target} PRIVATE ${_lib})
  endforeach()
endfunction()

# The second control library, every folder of it: what a program links to run its units.
set(BRISQUELL_CX_LIBRARIES cx_base cx_data cx_editors_text cx_editors_db cx_editors_popup cx_gridviews_filter
    cx_gridviews)

# The contact book's own programs, whose start the user waits for: the C++ runtime linked
# in. Its type descriptions, which every class's type information points at, are then the
# program's own and no longer looked up by name at the start, and one shared library fewer
# is loaded. The programs stay position-independent: linked at a fixed place they started
# about 6 ms sooner (80,000 fewer addresses written by the loader), but a program that
# opens workbooks from anywhere keeps its addresses random. Those addresses are kept packed
# where GNU ld can pack them (the lld of this system cannot): a table of 12 kB instead of
# 2 MB read by the loader at every start, which then started 1.5-2 ms sooner. The
# sanitizer build keeps its own link (its runtime replaces the allocator).
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd -Wl,-z,pack-relative-relocs -Wl,--fatal-warnings)
check_cxx_source_compiles("int main() { return 0; }" BRISQUELL_PACKED_RELOCATIONS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
function(brisquell_quick_start target)
  if(NOT BRISQUELL_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    if(BRISQUELL_PACKED_RELOCATIONS)
      # After the directory's choice of linker, so that this one is taken.
      target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
    endif()
  endif()
endfunction()
