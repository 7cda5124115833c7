# Arc text, graduation scales and their labels.
brevix_add_test(textgeom_arcgrad_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/font_writers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arcgrad_arc_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arcgrad_graduation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arcgrad_graduation_label_test.cpp
  LIBS brevix_textgeom)
