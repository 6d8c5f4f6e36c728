include(GoogleTest)

# orvika_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [GUI] [CUSTOM_MAIN]
#                  [RESOURCE_LOCK name])
# One executable per subsystem and layer; every case becomes its own CTest. GUI gives the
# widget tests' main (with the QApplication) and the modal-window helper of tests/support;
# CUSTOM_MAIN means the sources bring their own main; otherwise GoogleTest's main is used.
# RESOURCE_LOCK keeps the cases that share one outside resource (a print queue whose output
# folder they watch, one X display) from running at the same time under ctest -j.
function(orvika_add_gtest name)
  cmake_parse_arguments(T "CUSTOM_MAIN;GUI" "RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} orvika_test_support GTest::gtest GTest::gmock)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE orvika_test_support_gui)
  elseif(NOT T_CUSTOM_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  set(_appdata "${CMAKE_BINARY_DIR}/test-appdata/${name}")
  set(_lock)
  if(T_RESOURCE_LOCK)
    set(_lock RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  # NO_PRETTY_VALUES: a case is named by its suite's name generator (tests/support/casename.h)
  # or its position, never by the bytes GoogleTest prints for a struct.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${T_LABELS}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=Europe/Oslo;APPDATA=${_appdata};ORVIKA_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
      ${_lock}
  )
endfunction()
