# One static library per folder: every .cpp of the folder, the repository root on the
# include path.
function(brisquell_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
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
endfunction()

# One GoogleTest program per folder under tests/.
function(brisquell_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  # No absolute path is compiled in (tests/support/binary_dir.h finds the build folder), so the
  # compiler cache serves clones in other folders.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Labelled with the program, so that a run can choose programs (ctest -L).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT 120 LABELS ${name})
endfunction()

# Embeds the files of a folder as resources of one kind, named by their base names, in
# an object library (object files keep their registrations when linked).
function(brisquell_resources target kind)
  set(_gen)
  foreach(_f ${ARGN})
    get_filename_component(_name "${_f}" NAME_WE)
    string(MAKE_C_IDENTIFIER "${kind}_${_name}" _sym)
    set(_out "${CMAKE_CURRENT_BINARY_DIR}/res_${_sym}.cpp")
    add_custom_command(OUTPUT "${_out}"
      COMMAND ${CMAKE_COMMAND} -DIN=${_f} -DOUT=${_out} -DKIND=${kind} -DNAME=${_name}
              -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
      DEPENDS "${_f}" ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
      VERBATIM)
    list(APPEND _gen "${_out}")
  endforeach()
  target_sources(${target} PRIVATE ${_gen})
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
