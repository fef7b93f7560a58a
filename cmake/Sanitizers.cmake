# The sanitizer build: every program carries the default options and the leak
# suppressions of cmake/sanitizers, whoever starts it (CTest, a shell, the fuzzer).
file(READ ${CMAKE_CURRENT_LIST_DIR}/sanitizers/lsan.supp LSAN_SUPPRESSIONS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/sanitizers/lsan.supp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitizers/defaults.cpp.in
               ${PROJECT_BINARY_DIR}/sanitizer_defaults.cpp @ONLY)

function(_brisquell_add_sanitizer_defaults dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type STREQUAL "EXECUTABLE")
      target_sources(${_t} PRIVATE ${PROJECT_BINARY_DIR}/sanitizer_defaults.cpp)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    _brisquell_add_sanitizer_defaults(${_d})
  endforeach()
endfunction()
