# The pen and marking engine: pens, field correction, interpolation, direct marking,
# step lists, marking from step lists, preview drawing and the red-light box.
target_sources(brevix_marking PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/continuous_motion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/direct_marking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_internal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_correction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpolation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layer_mark.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mark_seg_vector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/red_light.cpp
  ${CMAKE_CURRENT_LIST_DIR}/segment_marking.cpp)
