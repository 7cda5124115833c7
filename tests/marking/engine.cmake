# The pen and marking engine's tests.
if(TARGET brevix_hwtrace)
  brevix_add_test(marking_engine_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/engine_direct.cpp
      ${CMAKE_CURRENT_LIST_DIR}/engine_geometry.cpp
      ${CMAKE_CURRENT_LIST_DIR}/engine_pens.cpp
      ${CMAKE_CURRENT_LIST_DIR}/engine_red_light.cpp
      ${CMAKE_CURRENT_LIST_DIR}/engine_step_lists.cpp
    LIBS brevix_marking brevix_hwtrace)
endif()
