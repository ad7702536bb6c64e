# One static library per subsystem folder: every .cpp in the folder belongs to it.
# Logic libraries get a Core/Sql precompiled header; libraries with forms add Widgets.
function(qw_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_srcs} ${_hdrs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql ${ARG_DEPS})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Gui Qt6::Widgets)
    target_precompile_headers(${name} PRIVATE <QtCore> <QtSql> <QtGui> <QtWidgets>)
  else()
    target_precompile_headers(${name} PRIVATE <QtCore> <QtSql>)
  endif()
  target_compile_definitions(${name} PUBLIC QT_NO_KEYWORDS)
endfunction()

# One test executable per subsystem; every .cpp in the folder is part of it.
function(qw_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/tests/common/test_main.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qw_testsupport GTest::gtest)
  target_precompile_headers(${name} PRIVATE <QtCore> <QtSql> <gtest/gtest.h>)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
