# Arc text, graduation scales and their labels.
target_sources(brevix_textgeom PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/arc_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graduation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graduation_label.cpp)
