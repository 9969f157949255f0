# vosk_library(NAME <target> DEPS <targets...>): a static library of every .cpp in the current folder.
function(vosk_library)
  cmake_parse_arguments(V "" "NAME" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${V_NAME} STATIC ${_sources})
  target_include_directories(${V_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${V_NAME} PUBLIC ${V_DEPS})
endfunction()

# vosk_test(NAME <exe> DEPS <targets...>): one GoogleTest executable of every .cpp in the folder.
function(vosk_test)
  cmake_parse_arguments(V "" "NAME" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${V_NAME} ${_sources})
  target_link_libraries(${V_NAME} PRIVATE ${V_DEPS} vosk_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${V_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()
